#pragma once
// A car's performance figures, taken once from its actor: the engine and
// the raycast car, the body's vertical gravity, its mass and the engine's
// scaled top speed at that moment. The raycast car holds one (shared) made
// when it enters the scene; each steering assist embeds one to judge how
// fast its car goes relative to what it can.
//
// The figures are never refreshed: a later nitro, overdrive or EMP does not
// reach them. An actor without a rigid body or without an engine gives
// zeros for the figures it lacks (null actor: all zeros, empty handles).
//
// Game thread; made when the car enters the scene or an assist takes it.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace car {

class EngineComponent;
class RaycastCarComponent;

class CarStatsCalculator {
public:
    // Empty figures, no actor.
    CarStatsCalculator();
    explicit CarStatsCalculator(const boost::shared_ptr<qx::componentsold::Actor>& carActor);

    boost::shared_ptr<qx::componentsold::Actor> carActor;
    qx::componentsold::component_ptr<EngineComponent> engine;
    qx::componentsold::component_ptr<RaycastCarComponent> raycastCar;
    // m/s^2: the Y component of the body's gravity, -10 in a race world; 0
    // for a body not yet in a world.
    float gravity;
    // kg.
    float mass;
    // m/s.
    float topSpeed;
};

}  // namespace car
}  // namespace zarn
