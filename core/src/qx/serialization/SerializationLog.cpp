/*
 * Defines the log buffers for the database code; the trace buffer differs from the other two in
 * its first flag.
 */
#include "qx/serialization/SerializationLog.h"

namespace qx {
namespace serialization {

log::LogBuffer g_LogTrace("serialization/trace", &log::trace, false, false);
log::LogBuffer g_LogWarning("serialization/warning", &log::warn, true, false);
log::LogBuffer g_LogError("serialization/error", &log::error, true, false);

}  // namespace serialization
}  // namespace qx
