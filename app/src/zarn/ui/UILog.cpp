#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

qx::log::LogBuffer g_UIWarn("UI/warn", &qx::log::warn, true, false);

}  // namespace ui
}  // namespace zarn
