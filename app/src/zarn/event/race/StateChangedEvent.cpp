#include "zarn/event/race/StateChangedEvent.h"

#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"

namespace zarn {
namespace event {

bool IsInRaceState(const qx::componentsold::component_ptr<RaceStateComponent>& state)
{
    return state && state->GetType()->IsOfType(state::InRaceStateComponent::Type());
}

}  // namespace event
}  // namespace zarn
