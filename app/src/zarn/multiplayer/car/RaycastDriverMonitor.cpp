/*
 * Looks up the parts of a driver's car once, in the constructor, and later copies their state into
 * one record stamped with the caller's clock. PrepareUpdate gathers the inputs, leaves the body to
 * PreparePhysicsUpdate, then asks the engine, the health and the power-up manager to fill their
 * own sections. A part that was not found is skipped, so its section keeps the values a new record
 * starts with.
 */
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/damage/IDriverHealth.h"
#include "zarn/car/damage/IMultiplayerHealth.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

RaycastDriverMonitor::RaycastDriverMonitor(const boost::shared_ptr<RaycastDriver>& driver) : m_Driver(driver)
{
    if (!driver)
        return;
    // The cast gives null when the driver's health does not implement IMultiplayerHealth;
    // PrepareUpdate then leaves the scoring section alone unless SetHealth supplies one.
    m_Health = boost::dynamic_pointer_cast<IMultiplayerHealth>(driver->GetHealthComponent());
    const Driver::ActorPtr actor = driver->GetCarActor();
    if (!actor)
        return;
    m_RigidBody = cs::component_ptr_cast<physics::RigidBodyComponent>(
        actor->GetComponent(physics::RigidBodyComponent::Type()));
    m_Transform = cs::component_ptr_cast<cs::transforms::TransformComponent>(
        actor->GetComponent(cs::transforms::TransformComponent::Type()));
    m_Engine = cs::component_ptr_cast<EngineComponent>(actor->GetComponent(EngineComponent::Type()));
    m_InputState = cs::component_ptr_cast<VehicleInputStateComponent>(
        actor->GetComponent(VehicleInputStateComponent::Type()));
}

multiplayer::RaycastCarUpdate RaycastDriverMonitor::PrepareUpdate(int32_t raceClock) const
{
    multiplayer::RaycastCarUpdate record;
    record.timeStamp = raceClock;
    // The controller is asked for anew at each record rather than kept from the constructor,
    // because it can be absent for a while and then be back.
    if (m_Driver && m_Driver->GetController()) {
        m_Driver->GetController()->PrepareUpdate(record.input);
    } else if (m_InputState) {
        // Between controllers the car keeps the inputs it was last given.
        record.input = m_InputState->GetInputs();
    }
    PreparePhysicsUpdate(record.physics);
    if (m_Engine)
        m_Engine->PrepareUpdate(record.engine);
    if (m_Health)
        m_Health->PrepareUpdate(record.scoring);
    if (m_Driver && m_Driver->GetPowerUpManager())
        m_Driver->GetPowerUpManager()->PrepareUpdate(record.powerups);
    return record;
}

void RaycastDriverMonitor::PreparePhysicsUpdate(multiplayer::PhysicsState& state) const
{
    if (m_Transform) {
        // The position is the world one while the rotation is the local one, so the two describe
        // the same frame only as long as no parent of the car's actor is rotated.
        const Vectormath::Aos::Vector3 position = m_Transform->GetWorldTransform().getTranslation();
        const Vectormath::Aos::Quat& rotation = m_Transform->GetLocalRotation();
        for (int i = 0; i < 3; ++i)
            state.position[i] = position.getElem(i);
        for (int i = 0; i < 4; ++i)
            state.rotation[i] = rotation.getElem(i);
    }
    if (!m_RigidBody)
        return;
    const Vectormath::Aos::Vector3 linear = m_RigidBody->GetLinearVelocity();
    const Vectormath::Aos::Vector3 angular = m_RigidBody->GetAngularVelocity();
    const btRigidBody* body = m_RigidBody->GetBody();
    // The library hands out the gravity as an acceleration; the record
    // carries the force.
    const btVector3 gravity = body->getGravity() * m_RigidBody->GetMass();
    for (int i = 0; i < 3; ++i) {
        state.linearVelocity[i] = linear.getElem(i);
        state.angularVelocity[i] = angular.getElem(i);
        // A body of 1200 kg under an acceleration of -10 on y is recorded as -12000 on that axis.
        state.gravityForce[i] = static_cast<float>(gravity[i]);
    }
    state.angularDamping = static_cast<float>(body->getAngularDamping());
}

}  // namespace car
}  // namespace zarn
