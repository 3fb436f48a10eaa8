#pragma once
// The traffic's log channels: "Traffic/TrafficDriver/trace" (off by
// default) and "Traffic/TrafficManager/warn" (prefabs that do not load,
// refused values).

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace traffic {

extern qx::log::LogBuffer g_TrafficDriverTrace;
extern qx::log::LogBuffer g_TrafficWarn;

}  // namespace traffic
}  // namespace zarn
