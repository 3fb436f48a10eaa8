#pragma once
// The two-player car state's log channel "Multiplayer/RaycastCar/warn":
// refused records (wrong size, values the remote copy cannot take), shared
// by the record, the monitor, the simulator and the remote controller; and
// the race records' channel "Multiplayer/Race/warn": race updates and host
// results refused for their size or a value no race can take; and the
// two-player flow's "Multiplayer/Flow/warn": moves it refuses and what it
// has no one to hand to (a packet without a connection).

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace multiplayer {

extern qx::log::LogBuffer g_RaycastCarSyncWarn;
extern qx::log::LogBuffer g_RaceSyncWarn;
extern qx::log::LogBuffer g_FlowWarn;

}  // namespace multiplayer
}  // namespace zarn
