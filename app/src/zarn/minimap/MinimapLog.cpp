#include "zarn/minimap/MinimapLog.h"

namespace zarn {
namespace minimap {

qx::log::LogBuffer g_MinimapWarn("minimap/warn", &qx::log::warn, true, false);

}  // namespace minimap
}  // namespace zarn
