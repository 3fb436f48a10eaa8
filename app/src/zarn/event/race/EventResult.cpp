#include "zarn/event/race/EventResult.h"

namespace zarn {
namespace event {

// Out of line, so the records' type information lives in one object file.
EventResult::~EventResult() {}

RatedEventResult::~RatedEventResult() {}

}  // namespace event
}  // namespace zarn
