#pragma once
// Presents a scene node for an actor and carries two visibility flags that
// pass down the actor tree: the component's own, and whether the chain of
// node components above it is shown. The renderer draws a mesh component
// only while both are set. The node's own rendering switch is left alone.
//
// Every node component needs a transform on its actor: the node is bound to
// that transform when the actor enters a scene.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Node.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
namespace m3g {

class NodeComponent : public Component {
public:
    NodeComponent();
    explicit NodeComponent(const midp::ReferenceCountedPointer<::m3g::Node>& node);
    ~NodeComponent() override;

    static const ComponentType* Type();
    const ComponentType* GetType() const override;
    static component_ptr<Component> Create();
    // Node components carry no data of their own.
    static void Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                            SceneDeserializer& deserializer);

    // Adds a transform when the actor has none.
    void AddRequiredComponents(Actor* actor) override;
    // Binds the node to the actor's transform.
    void OnActorAddedToScene(Scene* scene) override;

    // Stores the own flag and passes the shown state on to the node
    // components of the child actors.
    virtual void SetVisible(bool visible);
    // Called by the node component of the parent actor.
    void SetParentVisibility(bool parentVisible);

    const midp::ReferenceCountedPointer<::m3g::Node>& GetNode() const { return m_Node; }
    bool IsVisible() const { return m_Visible; }
    bool IsParentVisible() const { return m_ParentVisible; }

protected:
    void SetNode(const midp::ReferenceCountedPointer<::m3g::Node>& node) { m_Node = node; }

private:
    // Hands (parent visible and visible) to the node component of each
    // child actor; the walk stops at a child without one.
    void PropagateVisibility();

    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
    bool m_Visible;
    bool m_ParentVisible;
};

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
