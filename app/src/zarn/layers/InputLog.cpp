#include "zarn/layers/InputLog.h"

namespace zarn {
namespace layers {

qx::log::LogBuffer g_InputWarn("input/warn", &qx::log::warn, true, false);

}  // namespace layers
}  // namespace zarn
