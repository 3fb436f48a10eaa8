#pragma once
// What a raycast driver's collision reactions need of the running game:
// the device tier and physics level, the race scene of the moment with its
// drivers and race state, the player's camera shake and fire-and-forget
// sounds. The game's answer reads the simulation host (track::
// ISimulationHost) of the scene the driver's car is in; tests give a
// recording one so that a collision can be played without a race.
//
// Game thread only, inside the physics step's collision dispatch.

#include <memory>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "vectormath/Vectormath.h"

namespace zarn {
namespace car {

class Driver;

class ICollisionServices {
public:
    virtual ~ICollisionServices() = default;

    // 0 (the weakest devices) to 3.
    virtual int GetTier() const = 0;
    virtual bool UseReducedPhysics() const = 0;
    // True while the application holds a race scene.
    virtual bool HasRaceScene() const = 0;
    // The race is in its in-race state, or is a tutorial.
    virtual bool IsRaceRunning() const = 0;
    // The race's drivers (racers and police); empty outside a race. A
    // reference, so that a collision copies no list.
    virtual const orvostl::vector<boost::shared_ptr<Driver>>& GetRaceDrivers() const = 0;
    // Through the race scene's camera controller manager; nothing without
    // one.
    virtual void ApplyScreenShake(float strength, float seconds) = 0;
    // A one-shot sound event ("effects/collisions/cone") at a world place.
    virtual void PlaySound(const qx::String& id, const Vectormath::Aos::Vector3& position) = 0;
};

// The game's services for the driver, read at every call from the
// simulation host of the scene its car is in; without one, the weakest tier
// outside a race. The driver outlives them.
std::unique_ptr<ICollisionServices> MakeGameCollisionServices(const Driver& driver);

}  // namespace car
}  // namespace zarn
