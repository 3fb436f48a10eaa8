/*
 * Defines the module's two log channels, one for warnings, one for traces.
 */
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

qx::log::LogBuffer g_PELIOWarn("PELIO/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_PELIOTrace("PELIO/trace", &qx::log::trace, false, false);

}  // namespace pelio
}  // namespace qx
