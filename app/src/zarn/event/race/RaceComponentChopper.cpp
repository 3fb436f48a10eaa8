#include "zarn/event/race/RaceComponent.h"

namespace zarn {
namespace event {

// Not a chase: the chase base (event/chase) answers for every chase mode.
bool RaceComponent::IsChase() const
{
    return false;
}

// The chases answer for themselves; no other race lets the helicopter go.
bool RaceComponent::ChopperShouldLeavePatrol() const
{
    return false;
}

bool RaceComponent::IsInChaseRaceState() const
{
    return GetCurrentState() == GetInRaceState();
}

}  // namespace event
}  // namespace zarn
