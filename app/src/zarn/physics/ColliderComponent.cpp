/*
 * Keeps the link between a collider and the rigid body that holds it, and breaks it when the
 * collider is destroyed or taken off its actor. Both ways out run through the same detach, which
 * does nothing once the link is gone.
 */
#include "zarn/physics/ColliderComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace physics {

using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;

ColliderComponent::ColliderComponent() : m_RigidBody(nullptr) {}

ColliderComponent::~ColliderComponent()
{
    // Derived destructors have already run and GetCollisionShape is pure virtual again, so a
    // derived class with a shape must have detached before this; the call then finds no body.
    InternalDetachFromRigidBody();
}

const ComponentType* ColliderComponent::Type()
{
    return qx::componentsold::DefineComponentType<ColliderComponent>(L"Collider", Component::Type(), nullptr,
                                                                     nullptr);
}

const ComponentType* ColliderComponent::GetType() const
{
    return Type();
}

void ColliderComponent::AddRequiredComponents(qx::componentsold::Actor* actor)
{
    Component::AddRequiredComponents(actor);
    if (actor && !actor->GetTransformComponent())
        actor->AddComponent(qx::componentsold::transforms::TransformComponent::Create());
}

void ColliderComponent::OnRemovedFromActor()
{
    InternalDetachFromRigidBody();
    Component::OnRemovedFromActor();
}

void ColliderComponent::InternalDetachFromRigidBody()
{
    if (m_RigidBody)
        m_RigidBody->RemoveCollider(component_ptr<ColliderComponent>(this));
    // Cleared here as well, so a repeated call, such as the base destructor's after a derived
    // one's, does nothing.
    m_RigidBody = nullptr;
}

}  // namespace physics
}  // namespace zarn
