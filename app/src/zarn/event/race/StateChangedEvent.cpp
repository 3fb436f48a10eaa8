/*
 * Answers whether a state counts as racing, here because the header only forward-declares
 * RaceStateComponent.
 */
#include "zarn/event/race/StateChangedEvent.h"

#include "zarn/event/race/RaceStateComponent.h"

namespace zarn {
namespace event {

bool IsInRaceState(const qx::componentsold::component_ptr<RaceStateComponent>& state)
{
    return state && state->IsRacingState();
}

}  // namespace event
}  // namespace zarn
