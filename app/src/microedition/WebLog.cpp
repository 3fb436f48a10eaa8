#include "microedition/WebLog.h"

namespace midp {

qx::log::LogBuffer g_WebWarn("Web/warn", &qx::log::warn, true, false);

}  // namespace midp
