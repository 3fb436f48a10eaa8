#pragma once
// What a car's wheels found under it in the last fixed step. The raycast
// car posts one of the two to its actor's events component every step (not
// only on a change), so the driver actions can time jumps and landings.

#include "qx/BaseEvent.h"
#include "zarn/driveractions/events/EventIds.h"

namespace zarn {
namespace driveractions {

inline constexpr wchar_t _DriverGroundEventName[] = L"";

// No wheel touched the ground.
class DriverInAirEvent : public qx::BaseEvent<kDriverInAirEventId, &_DriverGroundEventName> {};
// At least one wheel touched the ground.
class DriverOnGroundEvent : public qx::BaseEvent<kDriverOnGroundEventId, &_DriverGroundEventName> {};

}  // namespace driveractions
}  // namespace zarn
