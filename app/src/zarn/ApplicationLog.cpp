#include "zarn/ApplicationLog.h"

namespace qx {
namespace app {

log::LogBuffer g_ApplicationWarn("Application/warn", &log::warn, true, false);

}  // namespace app
}  // namespace qx
