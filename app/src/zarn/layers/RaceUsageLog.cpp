#include "zarn/layers/RaceUsageLog.h"

namespace zarn {
namespace layers {

qx::log::LogBuffer g_RaceUsageWarn("RaceUsage/warn", &qx::log::warn, true, false);

}  // namespace layers
}  // namespace zarn
