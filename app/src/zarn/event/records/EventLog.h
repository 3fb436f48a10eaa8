#pragma once
// The log channel of the race framework (the event loader and what it
// builds).

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace event {

// "event/warn", on: content an event load cannot use.
extern qx::log::LogBuffer g_EventWarn;

}  // namespace event
}  // namespace zarn
