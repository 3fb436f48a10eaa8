#pragma once
// Log channels of the older read-only serialized format (particle effects,
// animation clip tables). Rejected files and out-of-range reads are
// reported on the warning channel.

#include "qx/log/LogBuffer.h"

namespace qx {
namespace serialization_old {

extern log::LogBuffer g_LogInfo;     // "serialization_old/info"
extern log::LogBuffer g_LogWarning;  // "serialization_old/warn"
extern log::LogBuffer g_LogError;    // "serialization_old/error"

}  // namespace serialization_old
}  // namespace qx
