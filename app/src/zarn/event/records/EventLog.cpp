#include "zarn/event/records/EventLog.h"

namespace zarn {
namespace event {

qx::log::LogBuffer g_EventWarn("event/warn", &qx::log::warn, true, false);

}  // namespace event
}  // namespace zarn
