#include "qx/IFFLog.h"

namespace qx {
namespace iff {

log::LogBuffer g_LogTrace("IFF/trace", &log::trace, false, false);
log::LogBuffer g_LogWarning("IFF/warn", &log::warn, true, false);
log::LogBuffer g_LogError("IFF/error", &log::error, true, false);

}  // namespace iff
}  // namespace qx
