/*
 * Defines the reader's channels; the first flag leaves trace off at the start.
 */
#include "qx/IFFLog.h"

namespace qx {
namespace iff {

log::LogBuffer g_LogTrace("qx::IFF", &log::trace, false, false);
log::LogBuffer g_LogWarning("qx::IFF", &log::warn, true, false);
log::LogBuffer g_LogError("qx::IFF", &log::error, true, false);

}  // namespace iff
}  // namespace qx
