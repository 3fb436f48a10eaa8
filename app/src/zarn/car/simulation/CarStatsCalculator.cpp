#include "zarn/car/simulation/CarStatsCalculator.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "qx/componentsold/Actor.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace car {

CarStatsCalculator::CarStatsCalculator() : gravity(0.0f), mass(0.0f), topSpeed(0.0f) {}

CarStatsCalculator::CarStatsCalculator(const boost::shared_ptr<qx::componentsold::Actor>& actor)
    : carActor(actor), gravity(0.0f), mass(0.0f), topSpeed(0.0f)
{
    if (!actor)
        return;
    engine = qx::componentsold::component_ptr_cast<EngineComponent>(actor->GetComponent(EngineComponent::Type()));
    raycastCar =
        qx::componentsold::component_ptr_cast<RaycastCarComponent>(actor->GetComponent(RaycastCarComponent::Type()));
    // A car put together without a body or an engine (a menu model, a
    // half-built test car) keeps zeros rather than reading through null.
    if (const qx::componentsold::component_ptr<physics::RigidBodyComponent> body =
            qx::componentsold::component_ptr_cast<physics::RigidBodyComponent>(
                actor->GetComponent(physics::RigidBodyComponent::Type()))) {
        mass = body->GetMass();
        if (body->GetBody())
            gravity = static_cast<float>(body->GetBody()->getGravity().y());
    }
    if (engine)
        topSpeed = engine->GetScaledMaxSpeed();
}

}  // namespace car
}  // namespace zarn
