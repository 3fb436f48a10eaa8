/*
 * Defines the link's three log buffers; trace passes false for its first flag where info and warn
 * pass true.
 */
#include "multiplayer/wifi/WifiLog.h"

namespace multiplayer {
namespace wifi {

qx::log::LogBuffer g_LogTrace("multiplayer/wifi/trace", &qx::log::trace, false, false);
qx::log::LogBuffer g_LogInfo("multiplayer/wifi/info", &qx::log::info, true, false);
qx::log::LogBuffer g_LogWarn("multiplayer/wifi/warn", &qx::log::warn, true, false);

}  // namespace wifi
}  // namespace multiplayer
