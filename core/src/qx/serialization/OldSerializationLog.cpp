/*
 * Defines the three log buffers that the older format's code shares, each tied to one severity
 * function of the logger.
 */
#include "qx/serialization/OldSerializationLog.h"

namespace qx {
namespace serialization_old {

log::LogBuffer g_LogInfo("serialization_old/info", &log::info, true, false);
log::LogBuffer g_LogWarning("serialization_old/warn", &log::warn, true, false);
log::LogBuffer g_LogError("serialization_old/error", &log::error, true, false);

}  // namespace serialization_old
}  // namespace qx
