#include "qx/componentsold/m3g/GroupComponent.h"

#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/Transformable.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Object.h"

namespace qx {
namespace componentsold {
namespace m3g {

GroupComponent::GroupComponent() {}

GroupComponent::~GroupComponent() {}

const ComponentType* GroupComponent::Type()
{
    return DefineComponentType<GroupComponent>(L"GroupComponent", NodeComponent::Type(), &Create, &Deserialize);
}

const ComponentType* GroupComponent::GetType() const
{
    return Type();
}

component_ptr<Component> GroupComponent::Create()
{
    return component_ptr<Component>(new GroupComponent());
}

void GroupComponent::Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                                 SceneDeserializer& deserializer)
{
    component_ptr<GroupComponent> group = component_ptr_cast<GroupComponent>(component);
    if (group)
        group->LoadGroup(deserializer.GetAssetCollection(), record);
}

void GroupComponent::LoadGroup(AssetCollection& assets, const serialization::Object& record)
{
    const String groupName = record.Get<String>(L"GroupName");
    const String fileName = record.Get<String>(L"FileName");
    if (groupName.empty() || fileName.empty())
        return;

    // A FileName of "car.m3g" is requested as "/car.m3g".
    const AssetCollection::ObjectPtr found = assets.GetM3GObject(L"/" + fileName, groupName);
    // The cast gives null both for a missing object and for one that is not transformable, so one
    // test covers both.
    const ::m3g::Transformable* source = dynamic_cast<const ::m3g::Transformable*>(found.get());
    if (!source)
        return;

    // The animator component takes this pointer when it binds its target. A group created by a
    // later load is therefore not animated until the animator binds again.
    m_Group = new ::m3g::Group();
    ::m3g::Transform composite;
    // The composite covers only the node's own transform; those of its parents in the file are not
    // included.
    source->GetCompositeTransform(&composite);
    m_Group->SetTransformTo(composite);

    // The tracks and their sequences stay shared with the file's node, so
    // the looping applies there too.
    for (int i = 0; i < source->GetAnimationTrackCount(); ++i) {
        ::m3g::AnimationTrack* track = source->GetAnimationTrack(i);
        m_Group->AddAnimationTrack(track);
        if (track && track->GetKeyframeSequence())
            track->GetKeyframeSequence()->SetRepeatMode(::m3g::KeyframeSequence::LOOP);
    }
}

// The animator copies translation, rotation and scale back together, even when only one of them
// has a track. With a translation track alone, the rotation and scale written here are what the
// actor gets back.
void GroupComponent::OnActorAddedToScene(Scene*)
{
    if (!m_Group)
        return;
    Actor* actor = GetActorPointer();
    transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (!transform)
        return;
    const Vectormath::Aos::Vector3 position = transform->GetLocalPosition();
    const Vectormath::Aos::Quat& rotation = transform->GetLocalRotation();
    const Vectormath::Aos::Vector3& scale = transform->GetLocalScale();
    m_Group->SetTranslation(position.getX(), position.getY(), position.getZ());
    m_Group->SetOrientationQuat(rotation.getX(), rotation.getY(), rotation.getZ(), rotation.getW());
    m_Group->SetScale(scale.getX(), scale.getY(), scale.getZ());
}

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
