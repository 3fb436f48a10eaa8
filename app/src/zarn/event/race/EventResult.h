#pragma once
// What a race mode records for each driver when the race is decided: how
// the driver came out (the result type) and, for the modes that give
// medals, the rating. The race component keeps one per driver, at the
// driver's index, empty until the mode sets it; the race end reads the
// local driver's to pay the rating, bounty and career points.

#include <cstdint>

#include "zarn/event/records/Rating.h"

namespace zarn {
namespace event {
namespace EventResultType {

// 32-bit on the wire (the two-player result record). Only Completed has a
// meaning here; every other value is a race mode's own way of not winning.
enum EventResultType : int32_t {
    Completed = 0,
    // What the race end counts any result type other than Completed as,
    // when it comes from the other device.
    NotCompleted = 1,
};

}  // namespace EventResultType

class EventResult {
public:
    explicit EventResult(EventResultType::EventResultType type = EventResultType::Completed) : m_ResultType(type) {}
    virtual ~EventResult();

    EventResultType::EventResultType GetResultType() const { return m_ResultType; }
    void SetResultType(EventResultType::EventResultType type) { m_ResultType = type; }
    // The driver completed (won) the event.
    bool IsCompleted() const { return m_ResultType == EventResultType::Completed; }

private:
    EventResultType::EventResultType m_ResultType;
};

class RatedEventResult : public EventResult {
public:
    explicit RatedEventResult(EventResultType::EventResultType type = EventResultType::Completed,
                              Rating::Rating rating = Rating::None)
        : EventResult(type), m_Rating(rating)
    {
    }
    ~RatedEventResult() override;

    Rating::Rating GetRating() const { return m_Rating; }
    void SetRating(Rating::Rating rating) { m_Rating = rating; }

private:
    Rating::Rating m_Rating;
};

}  // namespace event
}  // namespace zarn
