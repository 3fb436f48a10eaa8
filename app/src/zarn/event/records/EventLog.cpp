/*
 * Defines the two log buffers, each tied to its own qx::log sink.
 */
#include "zarn/event/records/EventLog.h"

namespace zarn {
namespace event {

qx::log::LogBuffer g_EventWarn("event/warn", &qx::log::warn, true, false);
qx::log::LogBuffer g_EventInfo("event/info", &qx::log::info, true, false);

}  // namespace event
}  // namespace zarn
