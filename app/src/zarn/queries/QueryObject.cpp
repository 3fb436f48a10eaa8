/*
 * Looks up an actor's transform, raycast car and rigid body once, at construction, for one end of
 * a pair measurement. TrackObjectQuery later reads positions and velocities through these handles,
 * so a component the actor gains afterwards is not picked up.
 */
#include "zarn/queries/QueryObject.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace queries {

using qx::componentsold::component_ptr_cast;

QueryObject::QueryObject(const boost::shared_ptr<qx::componentsold::Actor>& actor)
    : m_Actor(actor),
      m_RelativeVelocity(0.0f),
      m_LocalRelativeVelocity(0.0f),
      m_LocalRelativePosition(0.0f)
{
    // With no actor the handles stay empty, IsMeasurable answers false and UpdateQuery leaves the
    // zeros above in place.
    if (!actor)
        return;
    m_Transform = component_ptr_cast<qx::componentsold::transforms::TransformComponent>(
        actor->GetComponent(qx::componentsold::transforms::TransformComponent::Type()));
    m_Car = component_ptr_cast<car::RaycastCarComponent>(actor->GetComponent(car::RaycastCarComponent::Type()));
    m_Body = component_ptr_cast<physics::RigidBodyComponent>(actor->GetComponent(physics::RigidBodyComponent::Type()));
}

}  // namespace queries
}  // namespace zarn
