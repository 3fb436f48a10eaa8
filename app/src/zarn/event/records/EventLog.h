#pragma once
// The log channel of the race framework (the event loader and what it
// builds).

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace event {

// "event/warn", on: content an event load cannot use.
extern qx::log::LogBuffer g_EventWarn;
// "event/info", on: the race's outcome as the player had it.
extern qx::log::LogBuffer g_EventInfo;

}  // namespace event
}  // namespace zarn
