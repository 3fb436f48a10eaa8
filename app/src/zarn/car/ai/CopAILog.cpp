#include "zarn/car/ai/CopAILog.h"

namespace zarn {
namespace car {

qx::log::LogBuffer g_CopAIWarn("AI/Cop/warn", &qx::log::warn, true, false);

}  // namespace car
}  // namespace zarn
