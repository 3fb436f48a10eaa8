#pragma once
// A shape of a rigid body. Colliders sit on the body's actor or on any of
// its descendants; the body collects them when it enters the physics world
// and places each collider's shape, by the collider actor's transform
// relative to the body's actor, in its compound shape. A collider owns its
// library shape; the compound shape only refers to it, so a collider that
// goes while attached first takes its shape out of its body.
//
// Game thread (or the loader's thread, before the scene is handed over).

#include "qx/componentsold/Component.h"

class btCollisionShape;

namespace zarn {
namespace physics {

class RigidBodyComponent;

class ColliderComponent : public qx::componentsold::Component {
public:
    ColliderComponent();
    ~ColliderComponent() override;

    // "Collider": abstract, never made from scene data.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    // Adds a transform to the actor when it has none. A collider does not
    // add a body: the body finds its colliders.
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;
    // A collider taken off its actor leaves its body as well.
    void OnRemovedFromActor() override;

    // The shape the body adds to its compound shape; null when the collider
    // has none (bad or missing data), and then no body takes it.
    virtual btCollisionShape* GetCollisionShape() = 0;

    // Called by the body that attaches or detaches this collider.
    void OnAddedToRigidBody(RigidBodyComponent& body) { m_RigidBody = &body; }
    void OnRemovedFromRigidBody() { m_RigidBody = nullptr; }
    RigidBodyComponent* GetRigidBody() const { return m_RigidBody; }

protected:
    // Detaches from the body while the shape still exists; derived classes
    // call it from their destructors before they delete their shapes.
    void InternalDetachFromRigidBody();

private:
    RigidBodyComponent* m_RigidBody;
};

}  // namespace physics
}  // namespace zarn
