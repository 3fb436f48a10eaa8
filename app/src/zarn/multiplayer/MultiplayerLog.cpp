/*
 * Defines the warning channels declared in the header, one object each, so that the code using
 * them shares the same buffers.
 */
#include "zarn/multiplayer/MultiplayerLog.h"

namespace zarn {
namespace multiplayer {

qx::log::LogBuffer g_RaycastCarSyncWarn("Multiplayer/RaycastCar/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_RaceSyncWarn("Multiplayer/Race/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_FlowWarn("Multiplayer/Flow/warn", &qx::log::warn, true, false);

}  // namespace multiplayer
}  // namespace zarn
