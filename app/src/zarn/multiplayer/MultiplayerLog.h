#pragma once
// The two-player car state's log channel "Multiplayer/RaycastCar/warn":
// refused records (wrong size, values the remote copy cannot take), shared
// by the record, the monitor, the simulator and the remote controller; and
// the race records' channel "Multiplayer/Race/warn": race updates and host
// results refused for their size or a value no race can take.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace multiplayer {

extern qx::log::LogBuffer g_RaycastCarSyncWarn;
extern qx::log::LogBuffer g_RaceSyncWarn;

}  // namespace multiplayer
}  // namespace zarn
