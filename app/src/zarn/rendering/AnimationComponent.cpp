/*
 * Plays the animation of a node named by scene data in a loop, by passing a running millisecond
 * clock to the node. Deserialize comes first: it finds the node by its path and sets the update
 * layer. Update then advances m_Elapsed and applies it; without a node it returns at once and the
 * clock stands still.
 */
#include "zarn/rendering/AnimationComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace rendering {

namespace cs = qx::componentsold;

namespace {

qx::log::LogBuffer g_Warn("AnimationComponent/warn", &qx::log::warn, true, false);

}  // namespace

AnimationComponent::AnimationComponent() : general::components::UpdateComponent(qx::String()) {}

AnimationComponent::~AnimationComponent() {}

const cs::ComponentType* AnimationComponent::Type()
{
    return cs::DefineComponentType<AnimationComponent>(L"AnimationComponent",
                                                       general::components::UpdateComponent::Type(), &Create,
                                                       &Deserialize);
}

const cs::ComponentType* AnimationComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> AnimationComponent::Create()
{
    return cs::component_ptr<cs::Component>(new AnimationComponent());
}

void AnimationComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                     const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    AnimationComponent* self = dynamic_cast<AnimationComponent*>(component.get());
    if (!self)
        return;
    const qx::serialization::Object reference = record.Get<qx::serialization::Object>(L"AnimatedNode");
    const qx::String path = reference.IsNull() ? qx::String() : reference.Get<qx::String>(L"path", qx::String());
    const cs::component_ptr<cs::m3g::NodeComponent> node = cs::component_ptr_cast<cs::m3g::NodeComponent>(
        deserializer.FindComponent(path, cs::m3g::NodeComponent::Type()));
    // A component that is found but holds no node counts as a miss too. A miss does not return, so
    // the layer name below is set either way.
    if (node && node->GetNode())
        self->m_AnimatedNode = node->GetNode().get();
    else
        QX_LOG(g_Warn) << "Deserialize: no node at \"" << path << "\" for " << self->GetDebugID()
                       << ": it stays still\n";
    // Unlike the base, an empty or missing name is taken as it is: the
    // data names the layer of every animation it places.
    self->SetLayerName(record.Get<qx::String>(L"LayerName", qx::String()));
}

void AnimationComponent::Update(const qx::Timestep& step)
{
    if (!m_AnimatedNode)
        return;
    // Refused before the clock is touched, so a negative step cannot run the animation backwards.
    QX_FAIL_COND(step.GetMilliseconds() < 0, g_Warn, "step " << step.GetMilliseconds() << " ms");
    // In 64 bits: a huge step must wrap the clock, not overflow it.
    const int64_t elapsed = static_cast<int64_t>(m_Elapsed) + step.GetMilliseconds();
    // The end of the loop is itself played: with 40 ms left, a step of 40 lands on
    // kLoopMilliseconds and is kept, while a step of 41 restarts at 0 and drops the excess. The
    // narrowing cast sees only sums up to kLoopMilliseconds.
    m_Elapsed = elapsed > kLoopMilliseconds ? 0 : static_cast<int32_t>(elapsed);
    // M3G's animate takes an absolute time, so the node gets the clock's value and not the step.
    m_AnimatedNode->Animate(m_Elapsed);
}

}  // namespace rendering
}  // namespace zarn
