/*
 * Defines the two log channels that the traffic code shares, one for each level.
 */
#include "zarn/traffic/TrafficLog.h"

namespace zarn {
namespace traffic {

qx::log::LogBuffer g_TrafficDriverTrace("Traffic/TrafficDriver/trace", &qx::log::trace, false, false);
qx::log::LogBuffer g_TrafficWarn("Traffic/TrafficManager/warn", &qx::log::warn, true, false);

}  // namespace traffic
}  // namespace zarn
