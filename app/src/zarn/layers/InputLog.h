#pragma once
// The log channel of the driving input and swipe layers.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace layers {

// "input/warn", on: refused registrations, listeners and tuning values.
extern qx::log::LogBuffer g_InputWarn;

}  // namespace layers
}  // namespace zarn
