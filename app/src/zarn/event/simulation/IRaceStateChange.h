#pragma once
// What the simulation reads of a change of the race's state (the race state
// changed event, StateChangedEvent.h): whether the state now current is the
// race proper, the in-race state or one derived from it. The driver actions
// score only then.

namespace zarn {
namespace event {

class IRaceStateChange {
public:
    // False when the sequence has ended (no state is current).
    virtual bool IsNowInRace() const = 0;

protected:
    ~IRaceStateChange() = default;
};

}  // namespace event
}  // namespace zarn
