/*
 * Binds a scene node to its actor's transform on scene entry and pushes visibility down the actor
 * tree whenever a flag is set. Each component stores what its parent last told it, so a reader
 * needs only the two flags here and no walk upwards. Both setters end in the same propagation,
 * which calls the children's setter and so recurses.
 */
#include "qx/componentsold/m3g/NodeComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"

namespace qx {
namespace componentsold {
namespace m3g {

NodeComponent::NodeComponent() : m_Visible(true), m_ParentVisible(true) {}

NodeComponent::NodeComponent(const midp::ReferenceCountedPointer<::m3g::Node>& node)
    : m_Node(node), m_Visible(true), m_ParentVisible(true)
{
}

NodeComponent::~NodeComponent() {}

const ComponentType* NodeComponent::Type()
{
    return DefineComponentType<NodeComponent>(L"NodeComponent", Component::Type(), &Create, &Deserialize);
}

const ComponentType* NodeComponent::GetType() const
{
    return Type();
}

component_ptr<Component> NodeComponent::Create()
{
    return component_ptr<Component>(new NodeComponent());
}

void NodeComponent::Deserialize(const component_ptr<Component>&, const serialization::Object&, SceneDeserializer&) {}

void NodeComponent::AddRequiredComponents(Actor* actor)
{
    if (!actor)
        return;
    // Checked first so that a transform already on the actor, with its placement, is kept.
    if (!actor->GetComponent(transforms::TransformComponent::Type()))
        actor->AddComponent(transforms::TransformComponent::Create());
}

void NodeComponent::OnActorAddedToScene(Scene*)
{
    Actor* actor = GetActorPointer();
    // A transform removed after the component was added leaves nothing to
    // bind to; the node is then simply not placed by the actor.
    transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (transform)
        transform->OverrideNode(m_Node);
}

void NodeComponent::SetVisible(bool visible)
{
    m_Visible = visible;
    PropagateVisibility();
}

void NodeComponent::SetParentVisibility(bool parentVisible)
{
    m_ParentVisible = parentVisible;
    PropagateVisibility();
}

void NodeComponent::PropagateVisibility()
{
    Actor* actor = GetActorPointer();
    if (!actor)
        return;
    // A child's own flag still counts: if the parent is shown again while the child is hidden by
    // its own flag, the child passes false on and the grandchildren stay hidden.
    const bool shown = m_ParentVisible && m_Visible;
    for (const Actor::ActorPtr& child : actor->GetChildren()) {
        if (NodeComponent* node = child->GetNodeComponent())
            node->SetParentVisibility(shown);
    }
}

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
