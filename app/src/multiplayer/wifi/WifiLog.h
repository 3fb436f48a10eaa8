#pragma once
// The Wi-Fi link's log channels: "multiplayer/wifi/trace" (declared and
// kept silent: nothing writes to it), "multiplayer/wifi/info" and
// "multiplayer/wifi/warn", for refused input and failures of the system's
// calls.

#include "qx/log/LogBuffer.h"

namespace multiplayer {
namespace wifi {

extern qx::log::LogBuffer g_LogTrace;
extern qx::log::LogBuffer g_LogInfo;
extern qx::log::LogBuffer g_LogWarn;

}  // namespace wifi
}  // namespace multiplayer
