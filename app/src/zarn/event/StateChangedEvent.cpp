/*
 * Answers whether a race state's runtime type counts as the in-race state, with a null pointer
 * giving false.
 */
#include "zarn/event/StateChangedEvent.h"

#include "zarn/event/RaceStateComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"

namespace zarn {
namespace event {

bool IsInRaceState(const qx::componentsold::component_ptr<RaceStateComponent>& state)
{
    return state && state->GetType()->IsOfType(state::InRaceStateComponent::Type());
}

}  // namespace event
}  // namespace zarn
