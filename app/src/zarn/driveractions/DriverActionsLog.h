#pragma once
// The log channel of the driver actions.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace driveractions {

// "driveractions/DriverAction/warn", on: refused actors and actions.
extern qx::log::LogBuffer g_DriverActionsWarn;

}  // namespace driveractions
}  // namespace zarn
