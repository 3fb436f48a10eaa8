/*
 * Ties a model's clip player to the scene's update tick and copies one node's pose onto the owning
 * actor. The constructor looks the node up once; Play and Update each change the player first and
 * then call InternalPose, so the actor gets the pose that results from that change. Null models,
 * players, nodes and actors are tolerated along this path.
 */
#include "zarn/AnimatedModelComponent.h"

#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"

namespace zarn {

namespace {

namespace cs = qx::componentsold;

qx::log::LogBuffer g_Warn("AnimatedModelComponent/warn", &qx::log::warn, true, false);

}  // namespace

const wchar_t* const AnimatedModelComponent::kLayerName = L"AnimationComponent";

AnimatedModelComponent::AnimatedModelComponent() : general::components::UpdateComponent(kLayerName) {}

AnimatedModelComponent::AnimatedModelComponent(const boost::shared_ptr<Model>& model, const qx::String& followedNode)
    : general::components::UpdateComponent(kLayerName), m_Model(model)
{
    // This is the one place m_Followed is set, so the model must have its tree before it is passed
    // in; a tree loaded later is not followed.
    m3g::Node* tree = m_Model ? m_Model->rootGroup.get() : nullptr;
    if (tree && !followedNode.empty())
        m_Followed = dynamic_cast<m3g::Transformable*>(Model::FindLocatorNode(followedNode, *tree, true));
}

AnimatedModelComponent::~AnimatedModelComponent() {}

const cs::ComponentType* AnimatedModelComponent::Type()
{
    return cs::DefineComponentType<AnimatedModelComponent>(
        L"AnimatedModelComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* AnimatedModelComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> AnimatedModelComponent::Create()
{
    // An instance made this way keeps a null model, as nothing sets one later: Play returns false
    // and Update returns early.
    return cs::component_ptr<cs::Component>(new AnimatedModelComponent());
}

void AnimatedModelComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                         const qx::serialization::Object& record,
                                         cs::SceneDeserializer& deserializer)
{
    general::components::UpdateComponent::Deserialize(component, record, deserializer);
}

bool AnimatedModelComponent::Play(const qx::String& clip)
{
    AnimPlayer3D* player = m_Model ? m_Model->animPlayer.get() : nullptr;
    // Must precede the clip check below, which dereferences both the player and its data.
    QX_FAIL_COND_V(!player || !player->GetAnimData(), g_Warn, false,
                   "no clips to play " << clip << " from");
    QX_FAIL_COND_V(!player->GetAnimData()->GetChannelIsValid(clip), g_Warn, false,
                   "the model's clip table has no clip " << clip);
    player->SetAnim(clip, AnimPlayer3D::kPlayLoop);
    InternalPose();
    return true;
}

void AnimatedModelComponent::Update(const qx::Timestep& step)
{
    AnimPlayer3D* player = m_Model ? m_Model->animPlayer.get() : nullptr;
    if (!player)
        return;
    player->UpdateAnim(static_cast<float>(step.GetMilliseconds()));
    InternalPose();
}

void AnimatedModelComponent::InternalPose()
{
    cs::Actor* actor = GetActorPointer();
    cs::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    // Play may run before the component is on an actor: the clip starts, and the pose waits for a
    // later tick.
    if (!m_Followed || !transform)
        return;
    float t[3], s[3], q[4];
    m_Followed->GetTranslation(t);
    m_Followed->GetScale(s);
    m_Followed->GetOrientationQuat(q);
    // These are the node's own values, without its ancestors' motion, and they overwrite whatever
    // else set the actor's local transform.
    transform->SetLocalPosition(Vectormath::Aos::Vector3(t[0], t[1], t[2]));
    transform->SetLocalScale(Vectormath::Aos::Vector3(s[0], s[1], s[2]));
    transform->SetLocalRotation(Vectormath::Aos::Quat(q[0], q[1], q[2], q[3]));
}

}  // namespace zarn
