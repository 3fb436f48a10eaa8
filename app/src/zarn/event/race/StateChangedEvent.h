#pragma once
// Posted through the race layer whenever the race component switches its
// race state (and once at every restart): the state that was current and
// the one that is current now, either empty. Built on the stack and handed
// on by reference; it names the two states only for its own lifetime.

#include "qx/BaseEvent.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/simulation/IRaceStateChange.h"

namespace zarn {
namespace event {

class RaceStateComponent;

// Whether the state is the in-race state or one derived from it; false for
// an empty handle.
bool IsInRaceState(const qx::componentsold::component_ptr<RaceStateComponent>& state);

inline constexpr wchar_t _RaceStateChanged[] = L"_RaceStateChanged";

template <int N, auto Name>
class StateChangedEvent : public qx::BaseEvent<N, Name>, public IRaceStateChange {
public:
    typedef qx::componentsold::component_ptr<RaceStateComponent> StatePtr;

    StateChangedEvent(const StatePtr& previous, const StatePtr& current) : m_Previous(previous), m_Current(current) {}

    // Empty when there was none.
    const StatePtr& GetPreviousState() const { return m_Previous; }
    // Empty once the sequence has ended.
    const StatePtr& GetNewState() const { return m_Current; }

    bool IsNowInRace() const override { return IsInRaceState(m_Current); }

private:
    StatePtr m_Previous;
    StatePtr m_Current;
};

typedef StateChangedEvent<kRaceStateChangedEventId, &_RaceStateChanged> RaceStateChangedEvent;

}  // namespace event
}  // namespace zarn
