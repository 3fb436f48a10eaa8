#pragma once
// The effects a race adds to each racing car as its driver is loaded,
// beyond those in the car's prefab: wheel smoke at every "wheelsmoke" actor
// (the smoke prefab of the local player's car or of the others, each with
// a WheelEffectsComponent), the gear-change flare on a new child actor
// "GearChangeFlare" of every car, and the overdrive on a new child actor
// "Overdrive" of every racer car (not the police); actor names are kept
// lower case, as everywhere.
//
// Call before the car enters its scene: the components find their wheels,
// cars and particle systems when it does, and the scene's update manager
// lists them then. A smoke prefab that gives no actor leaves that wheel
// without smoke (the prefab loader says why).
//
// Game thread (the race loader's driver step).

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class Actor;
}
namespace m3g {
class ObjectCache;
}
}  // namespace qx

namespace zarn {
namespace car {

class GearChangeFlareComponent;
class OverdriveComponent;
class WheelEffectsComponent;

struct RaceCarEffects {
    orvostl::vector<qx::componentsold::component_ptr<WheelEffectsComponent>> wheelEffects;
    qx::componentsold::component_ptr<GearChangeFlareComponent> gearChangeFlare;
    // Null for a police car.
    qx::componentsold::component_ptr<OverdriveComponent> overdrive;

    // Adds them to the car; a null car gets nothing.
    static RaceCarEffects Add(const boost::shared_ptr<qx::componentsold::Actor>& car, bool isLocalPlayer,
                              bool isRacer, qx::m3g::ObjectCache& cache);
};

}  // namespace car
}  // namespace zarn
