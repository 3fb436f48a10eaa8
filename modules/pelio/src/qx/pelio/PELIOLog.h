#pragma once
// The service module's log channel: records it could not keep, set-up it
// refused.

#include "qx/log/LogBuffer.h"

namespace qx {
namespace pelio {

extern qx::log::LogBuffer g_PELIOWarn;

}  // namespace pelio
}  // namespace qx
