#pragma once
// The database's log channels.

#include "qx/log/LogBuffer.h"

namespace qx {
namespace serialization {

extern log::LogBuffer g_LogTrace;    // "serialization/trace", off by default
extern log::LogBuffer g_LogWarning;  // "serialization/warning"
extern log::LogBuffer g_LogError;    // "serialization/error"

}  // namespace serialization
}  // namespace qx
