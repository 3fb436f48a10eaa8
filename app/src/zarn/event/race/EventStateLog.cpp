#include "zarn/event/race/EventStateLog.h"

namespace zarn {
namespace event {
namespace state {

qx::log::LogBuffer trace("EventState/trace", &qx::log::trace, true, false);
qx::log::LogBuffer warn("EventState/warn", &qx::log::warn, true, false);

}  // namespace state
}  // namespace event
}  // namespace zarn
