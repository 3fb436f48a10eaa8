#pragma once
// What a gadget asks of the race it runs in: the race component's drivers,
// local driver, road-race rankings and wrong-way checks, the race scene's
// player, the race layer's HUD and the race scene's cameras. (Gadget models
// join the race world through the car effects' stage, CarEffectStage.h.)
// Every question goes to the race of the simulation host the gadget's car
// finds in its scene (an answer of "nothing" without one); a test hands its
// race in through the host it gives the car's scene.
//
// Game thread only; the race is swapped only between races.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"

namespace qx {
class Event;
}  // namespace qx

namespace zarn {
namespace car {
class Driver;
}  // namespace car
namespace track {
class ISimulationHost;
}  // namespace track

namespace powerups {

class IPowerUpRace {
public:
    typedef boost::shared_ptr<car::Driver> DriverPtr;
    typedef orvostl::vector<DriverPtr> DriverList;

    virtual ~IPowerUpRace() = default;

    // The race component's drivers, in its order; empty outside a race.
    virtual DriverList GetDrivers() const = 0;
    // The race component's local driver; null when none.
    virtual const car::Driver* GetLocalDriver() const = 0;
    // The race scene's player driver; null when none.
    virtual const car::Driver* GetPlayerDriver() const = 0;
    // Whether the race component is a road race; only then do the three
    // questions below answer anything but false and 0.
    virtual bool IsRoadRace() const = 0;
    virtual bool DriverCompletedRace(car::Driver* driver) const = 0;
    virtual bool DriverGoingWrongWay(car::Driver* driver) const = 0;
    // Lower is better.
    virtual uint32_t GetRanking(car::Driver* driver) const = 0;
    // The race layer's HUD layer; dropped without one.
    virtual void PostToHUD(const qx::Event& event) = 0;
    // The race scene's camera controller manager; dropped without one.
    virtual void PostToCameras(const qx::Event& event) = 0;
    virtual void ApplyScreenShake(float strength, float seconds) = 0;
};

// The host's race, else (null: no host) one of no race.
IPowerUpRace& GetPowerUpRace(track::ISimulationHost* host);

}  // namespace powerups
}  // namespace zarn
