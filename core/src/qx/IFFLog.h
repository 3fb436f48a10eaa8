#pragma once
// The IFF reader's log channels, all named "qx::IFF": trace (off by
// default), warning and error, passing to the standard channels of their
// level. Rejected files are reported on the warning channel.

#include "qx/log/LogBuffer.h"

namespace qx {
namespace iff {

extern log::LogBuffer g_LogTrace;
extern log::LogBuffer g_LogWarning;
extern log::LogBuffer g_LogError;

}  // namespace iff
}  // namespace qx
