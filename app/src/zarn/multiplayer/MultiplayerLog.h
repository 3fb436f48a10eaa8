#pragma once
// The two-player car state's log channel "Multiplayer/RaycastCar/warn":
// refused records (wrong size, values the remote copy cannot take), shared
// by the record, the monitor, the simulator and the remote controller.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace multiplayer {

extern qx::log::LogBuffer g_RaycastCarSyncWarn;

}  // namespace multiplayer
}  // namespace zarn
