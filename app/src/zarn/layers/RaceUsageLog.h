#pragma once
// The race usage records' log channel: records left out, texts that could
// not be made from the race.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace layers {

extern qx::log::LogBuffer g_RaceUsageWarn;

}  // namespace layers
}  // namespace zarn
