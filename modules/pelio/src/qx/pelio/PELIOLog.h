#pragma once
// The service module's log channels: records it could not keep, set-up it
// refused (warn), and the service library's debug lines (trace, off unless
// the library's debug switch or the debug menu turns it on).

#include "qx/log/LogBuffer.h"

namespace qx {
namespace pelio {

extern qx::log::LogBuffer g_PELIOWarn;
extern qx::log::LogBuffer g_PELIOTrace;

}  // namespace pelio
}  // namespace qx
