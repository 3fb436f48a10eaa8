#pragma once
// The log channels of the race states, built at start-up. Kept beside the
// race component, which logs its state changes on them too.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace event {
namespace state {

// "EventState/trace", on to the engine's trace channel.
extern qx::log::LogBuffer trace;
// "EventState/warn", on to the engine's warn channel.
extern qx::log::LogBuffer warn;

}  // namespace state
}  // namespace event
}  // namespace zarn
