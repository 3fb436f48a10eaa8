#pragma once
// Values of the two-player records as the client takes them from the host:
// everything comes from the other device, so each value is checked before it
// is used and a line on the event log says what was changed. The mode names
// itself in those lines. Stateless; game thread.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/log/Guard.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/records/Rating.h"

namespace zarn {
namespace event {
namespace peer {

// 0 or 1; anything else reads as not completed.
inline EventResultType::EventResultType ResultType(const char* mode, int32_t type)
{
    if (type == EventResultType::Completed)
        return EventResultType::Completed;
    if (type != EventResultType::NotCompleted)
        QX_LOG(g_EventWarn) << mode << ": the host's result type " << type << " read as "
                            << EventResultType::NotCompleted << "\n";
    return EventResultType::NotCompleted;
}

// Gold to none; outside, the nearer end.
inline Rating::Rating RatingOf(const char* mode, int32_t rating)
{
    if (rating >= Rating::Gold && rating <= Rating::None)
        return static_cast<Rating::Rating>(rating);
    const Rating::Rating clamped = rating < Rating::Gold ? Rating::Gold : Rating::None;
    QX_LOG(g_EventWarn) << mode << ": the host's rating " << rating << " clamped to " << clamped << "\n";
    return clamped;
}

// Seconds clamped to [0, limit]; false, keeping the old value, when they are
// not a number.
inline bool ClampedSeconds(const char* mode, const char* clock, float seconds, float limit, float& out)
{
    if (!std::isfinite(seconds)) {
        QX_LOG(g_EventWarn) << mode << ": the host's " << clock << " seconds are not a number; kept\n";
        return false;
    }
    out = std::min(std::max(seconds, 0.0f), std::max(limit, 0.0f));
    return true;
}

// The result a driver has, as the results record carries it.
inline void ResultWords(const boost::shared_ptr<EventResult>& result, int32_t& type, int32_t& rating)
{
    type = result ? result->GetResultType() : EventResultType::NotCompleted;
    const RatedEventResult* rated = dynamic_cast<const RatedEventResult*>(result.get());
    rating = rated ? rated->GetRating() : Rating::None;
}

}  // namespace peer
}  // namespace event
}  // namespace zarn
