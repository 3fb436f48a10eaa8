#include "zarn/layers/LayersLog.h"

namespace zarn {
namespace layers {

qx::log::LogBuffer g_LayersWarn("layers/warn", &qx::log::warn, true, false);

}  // namespace layers
}  // namespace zarn
