/*
 * Defines the log buffer through which the driver actions write warnings.
 */
#include "zarn/driveractions/DriverActionsLog.h"

namespace zarn {
namespace driveractions {

qx::log::LogBuffer g_DriverActionsWarn("driveractions/DriverAction/warn", &qx::log::warn, true, false);

}  // namespace driveractions
}  // namespace zarn
