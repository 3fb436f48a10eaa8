#pragma once
// What the race layer asks of the race component of the event's mode: its
// frame and fixed-step hooks, its event handler, its state (intro, in-race,
// completed), the start and the reset of the race. The modes' race
// component answers through an adapter, so the layer stays apart from the
// modes' own classes.
//
// Game thread only, from the race layer's update, fixed update and events;
// GetType and the flags may also be read on the event loader's task before
// the layer runs.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "zarn/layers/scene/IRaceUsageSource.h"

namespace qx {
class Event;
}  // namespace qx

namespace zarn {
namespace car {
class Driver;
}  // namespace car

namespace layers {

class IRaceComponent {
public:
    virtual ~IRaceComponent() = default;

    virtual void FrameUpdate(const qx::Timestep& step) = 0;
    virtual void FixedUpdate(const qx::Timestep& step) = 0;
    // True when the race component consumed the event.
    virtual bool Event(const qx::Event& event) = 0;
    // True once the race has completed.
    virtual bool Completed() const = 0;
    // The current state is the intro state.
    virtual bool IsInIntro() const = 0;
    // The current state is the mode's in-race state.
    virtual bool IsInRaceState() const = 0;
    // Enters the first race state.
    virtual void StartRace() = 0;
    // Returns the race to its start.
    virtual void Reset() = 0;

    virtual bool IsMultiplayer() const = 0;
    virtual bool IsQuickRace() const = 0;
    // The mode's component type object (the HUD kind and the usage records
    // are chosen by it); null when the mode has none.
    virtual const qx::componentsold::ComponentType* GetType() const = 0;
    // The side of the local player's driver.
    virtual IRaceUsageSource::PlayerSide GetPlayerSide() const = 0;
    // The race's drivers (racers and police, not the traffic).
    virtual orvostl::vector<boost::shared_ptr<car::Driver>> GetDrivers() const = 0;

    // What the HUD asks of the race: the local player's driver (whose
    // warnings it shows), whether that driver goes the wrong way and
    // whether the race is the tutorial. A race that knows none of these
    // has no driver, no wrong way and no tutorial.
    virtual boost::shared_ptr<car::Driver> GetLocalPlayerDriver() const { return boost::shared_ptr<car::Driver>(); }
    virtual bool IsLocalDriverGoingWrongWay() const { return false; }
    virtual bool IsInTutorial() const { return false; }
    // Whether the HUD is drawn (in-race or tutorial state), and whether an
    // outro keeps the message banners; no and no for a race that knows
    // neither.
    virtual bool ShouldDrawHUD() const { return false; }
    virtual bool ShouldDrawHUDMessagesInOutro() const { return false; }
    // The race-complete flag (set as the race ends, before its outro).
    virtual bool RaceCompleteFlagSet() const { return false; }
    // The string id of the event's time of day ("UI_DUSK", "UI_NIGHT" ...).
    virtual qx::String GetTimeOfDayStringID() const { return qx::String(); }
    // A driver's race position, 0 first; -1 for a race that ranks none.
    virtual int32_t GetRanking(const boost::shared_ptr<car::Driver>& driver) const
    {
        (void)driver;
        return -1;
    }
    // The race timer's seconds; false, leaving seconds alone, without one.
    virtual bool GetRaceTimerSeconds(float& seconds) const
    {
        (void)seconds;
        return false;
    }
    // The time left of the current state when it is a cinematic one (the
    // intro's start countdown shows it), seconds; false, leaving seconds
    // alone, in any other state.
    virtual bool GetCinematicTimeLeftSeconds(float& seconds) const
    {
        (void)seconds;
        return false;
    }
};

}  // namespace layers
}  // namespace zarn
