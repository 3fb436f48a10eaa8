#pragma once
// The comparison and account services' own numbers for the game's events
// and cars. 0 is no row (every lookup's miss).

#include <cstdint>

namespace general {
namespace http {
namespace duelnet {

enum DuelnetEventID : int32_t { DUELNET_EVENT_NONE = 0 };
enum DuelnetVehicleID : int32_t { DUELNET_VEHICLE_NONE = 0 };

}  // namespace duelnet
}  // namespace http
}  // namespace general
