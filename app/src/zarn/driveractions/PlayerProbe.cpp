/*
 * Reads the player's car, and its relation to another car, from the race scene for the driver
 * actions. Both methods lock the weakly held scene on each call and return false once it has gone,
 * so a probe does not keep a scene alive. Sample reads the driver and its components directly,
 * whereas SamplePair takes its numbers from a proximity query.
 */
#include "zarn/driveractions/PlayerProbe.h"

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/queries/TrackObjectQuery.h"
#include "zarn/queries/TrackObjectQueryManager.h"
#include "zarn/track/IRaceScene.h"

namespace zarn {
namespace driveractions {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

bool ScenePlayerProbe::Sample(PlayerSample& out) const
{
    const boost::shared_ptr<track::IRaceScene> scene = m_Scene.lock();
    if (!scene)
        return false;
    const boost::shared_ptr<car::RaycastDriver>& player = scene->GetPlayer();
    if (!player || !player->GetActor())
        return false;

    // Filled from fresh defaults and copied out at the end, so a missing body, transform or car
    // component leaves no value of an earlier frame in the caller's struct.
    PlayerSample sample;
    sample.speed = player->GetSpeed();
    if (const car::Driver::RigidBodyPtr& body = player->GetRigidBody()) {
        sample.linearVelocity = body->GetLinearVelocity();
        sample.angularVelocity = body->GetAngularVelocity();
    }
    if (auto transform = player->GetActor()->FindComponent<qx::componentsold::transforms::TransformComponent>()) {
        const Matrix4& world = transform->GetWorldTransform();
        // An identity transform gives forward (0, 0, -1) and up (0, 1, 0), the same as the
        // defaults of PlayerSample.
        sample.forward = -world.getCol(2).getXYZ();
        sample.up = world.getCol(1).getXYZ();
    }
    if (const auto& carComponent = player->GetCar()) {
        sample.rearSlideAngle = carComponent->GetRearSlipAngle();
        if (const auto& input = carComponent->GetInputState())
            sample.handbrake = input->GetInput(car::VehicleInputStateComponent::kHandbrake) > 0.0f;
    }
    out = sample;
    return true;
}

bool ScenePlayerProbe::SamplePair(const boost::shared_ptr<qx::componentsold::Actor>& other,
                                  const boost::shared_ptr<queries::TrackObjectQuery>& held, PairSample& out) const
{
    const boost::shared_ptr<track::IRaceScene> scene = m_Scene.lock();
    if (!scene || !scene->GetPlayer() || !scene->GetTrackObjectQueryManager() || !other)
        return false;
    boost::shared_ptr<queries::TrackObjectQuery> query = held;
    if (!query)
        scene->GetTrackObjectQueryManager()->FindQuery(query, scene->GetPlayer()->GetActor(), other);
    if (!query || !query->IsMeasurable())
        return false;
    // The query's first object is read as the player's side, so a held query must have been made
    // with the player first, as in the lookup above.
    out.squaredDistance = query->GetSquaredDistance();
    out.relativeVelocity = query->GetFirst()->GetRelativeVelocity();
    out.relativeForwardSpeed = query->GetFirst()->GetRelativeVelocityLocalForward();
    return true;
}

}  // namespace driveractions
}  // namespace zarn
