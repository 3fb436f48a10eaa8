#include "zarn/event/race/RaceComponent.h"

#include "zarn/event/chase/InterceptorBaseComponent.h"

namespace zarn {
namespace event {

bool RaceComponent::IsChase() const
{
    return dynamic_cast<const InterceptorBaseComponent*>(this) != nullptr;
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
