/*
 * Gives an actor its own copy of a mesh, keeps it at the actor's world transform and plays clips
 * on it. LoadData fills the group m_Mesh and binds the player to the copied node.
 * InternalJoinRaceWorld attaches the group to the race world, tried on entering a scene and again
 * in each update of an enabled actor, and Update then places it and advances the clips.
 * m_AddedToWorld stops a second join, and LoadData clears it so that a reloaded group can join in
 * turn.
 */
#include "zarn/rendering/AnimatedMeshComponent.h"

#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/World.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/rendering/IRaceWorldSource.h"

namespace zarn {
namespace rendering {

namespace cs = qx::componentsold;

namespace {

qx::log::LogBuffer g_Warn("AnimatedMeshComponent/warn", &qx::log::warn, true, false);

}  // namespace

const wchar_t* const AnimatedMeshComponent::kLayerName = L"AnimationComponent";

// The player exists from construction, so GetAnimPlayer has one to return before any load, but it
// has no node until LoadData binds one.
AnimatedMeshComponent::AnimatedMeshComponent()
    : general::components::UpdateComponent(kLayerName), m_Player(new AnimPlayer3D())
{
}

AnimatedMeshComponent::~AnimatedMeshComponent() {}

const cs::ComponentType* AnimatedMeshComponent::Type()
{
    return cs::DefineComponentType<AnimatedMeshComponent>(
        L"AnimatedMeshComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* AnimatedMeshComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> AnimatedMeshComponent::Create()
{
    return cs::component_ptr<cs::Component>(new AnimatedMeshComponent());
}

void AnimatedMeshComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                        const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    AnimatedMeshComponent* self = dynamic_cast<AnimatedMeshComponent*>(component.get());
    if (!self)
        return;
    self->LoadData(deserializer, record);
}

void AnimatedMeshComponent::AddRequiredComponents(cs::Actor* actor)
{
    general::components::UpdateComponent::AddRequiredComponents(actor);
    if (actor && !actor->GetComponent(cs::transforms::TransformComponent::Type()))
        actor->AddComponent(cs::transforms::TransformComponent::Create());
}

void AnimatedMeshComponent::OnActorAddedToScene(cs::Scene* /*scene*/)
{
    InternalJoinRaceWorld();
}

void AnimatedMeshComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    m_AnimationFile = record.Get<qx::String>(L"AnimationFile", qx::String());
    m_MeshFile = record.Get<qx::String>(L"MeshFile", qx::String());
    // A copy left behind in the world would go on drawing where the actor
    // last stood, with nothing to move or hide it.
    if (m_Mesh && m_AddedToWorld) {
        // The world that was joined is not stored, so the old group is taken out through its
        // current parent.
        m3g::Group* parent = dynamic_cast<m3g::Group*>(m_Mesh->GetParent());
        if (parent)
            parent->RemoveChild(m_Mesh.get());
    }
    m_AddedToWorld = false;
    // The new group is made before the file is looked up: the failures below leave an empty group
    // that can still join and be placed, not a null one.
    m_Mesh = new m3g::Group();

    const cs::AssetCollection::ObjectPtr root = lookup.GetAssetCollection().GetM3GObject(m_MeshFile, qx::String());
    QX_FAIL_COND(!root, g_Warn, "no root object in \"" << m_MeshFile << "\": " << GetDebugID() << " stays empty");
    midp::ReferenceCountedPointer<m3g::Object3D> copy(root->Duplicate(nullptr));
    const midp::ReferenceCountedPointer<m3g::Node> node(dynamic_cast<m3g::Node*>(copy.get()));
    QX_FAIL_COND(!node, g_Warn, "the root object of \"" << m_MeshFile << "\" is no node");
    // An M3G duplicate copies the scene graph nodes but still refers to the original's animation
    // tracks, so the copy needs tracks of its own before a player drives it.
    Model::DuplicateAnimationTracks(*node);
    m_Mesh->AddChild(node.get());

    if (m_AnimationFile.empty())
        return;
    boost::shared_ptr<AnimData3D> clips(new AnimData3D());
    QX_FAIL_COND(!clips->Load(m_AnimationFile), g_Warn,
                 "\"" << m_AnimationFile << "\" is no clip table: " << GetDebugID() << " plays no clips");
    // Reached only when both the copied node and the clip table have loaded. On the earlier
    // returns for clips, the mesh is already in the group and can be drawn without them.
    m_Player->SetNode(node, clips);
}

void AnimatedMeshComponent::Update(const qx::Timestep& step)
{
    QX_FAIL_COND(step.GetMilliseconds() < 0, g_Warn, "step " << step.GetMilliseconds() << " ms");
    const cs::Actor* actor = GetActorPointer();
    QX_FAIL_COND(!actor, g_Warn, "no actor");
    if (!m_Mesh)
        return;
    // Joining comes before placing, so a group whose race world appeared late is also placed in
    // the same update.
    if (actor->IsEnabled()) {
        InternalJoinRaceWorld();
        InternalPlace();
        m_Player->UpdateAnim(static_cast<float>(step.GetMilliseconds()));
    } else {
        // The group still follows a disabled actor, so it is already in the right place when
        // someone switches its rendering back on. The clips are not advanced meanwhile and go on
        // from where they stopped.
        m_Mesh->SetRenderingEnable(false);
        InternalPlace();
    }
}

void AnimatedMeshComponent::InternalJoinRaceWorld()
{
    if (m_AddedToWorld || !m_Mesh)
        return;
    m3g::World* world = GetRaceWorld(GetActorPointer());
    if (!world)
        return;
    // Set only once a world is found; a null world leaves it false and the next update of an
    // enabled actor tries again.
    m_AddedToWorld = true;
    world->AddChild(m_Mesh.get());
}

void AnimatedMeshComponent::InternalPlace()
{
    // The actor pointer is used unchecked because Update has already refused a missing actor; a
    // new caller must do the same.
    cs::transforms::TransformComponent* transform = GetActorPointer()->GetTransformComponent();
    QX_FAIL_COND(!transform, g_Warn, GetDebugID() << " has no transform");
    const Vectormath::Aos::Matrix4& world = transform->GetWorldTransform();
    // One NaN or infinity among the 16 values is enough to skip the placement, which keeps it out
    // of the scene graph.
    QX_FAIL_COND(!qx::IsFinite(world.data(), 16), g_Warn,
                 "the world transform of " << GetDebugID() << " is not finite: the mesh stays where it was");
    m_Mesh->SetTransformTo(world);
}

}  // namespace rendering
}  // namespace zarn
