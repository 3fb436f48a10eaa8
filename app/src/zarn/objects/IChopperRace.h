#pragma once
// What the police helicopter asks of the race it flies in: whether the race
// is a police chase, and of a chase whether it lets the helicopter leave its
// patrol and whether it is in its in-race state. The modes' race component
// answers (event::RaceComponent, the chases through their own rules), so
// that the helicopter needs nothing of the modes' classes.
//
// Game thread only, like the race component itself.

namespace zarn {
namespace objects {

class IChopperRace {
public:
    virtual ~IChopperRace() = default;

    virtual bool IsChase() const = 0;
    // Only a chase says yes, once it has a target for the helicopter.
    virtual bool ChopperShouldLeavePatrol() const = 0;
    // The current race state is the mode's in-race state.
    virtual bool IsInChaseRaceState() const = 0;
};

}  // namespace objects
}  // namespace zarn
