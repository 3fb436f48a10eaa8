#include "zarn/gamedata/EventRecords.h"

#include "qx/serialization/Array.h"
#include "qx/serialization/TypeConversion.h"

namespace zarn {
namespace gamedata {

namespace sb = qx::serialization;

namespace {

const qx::String kEventsKey = L"Events";
const qx::String kEventIDKey = L"EventID";
const qx::String kEventResultKey = L"EventResult";

}  // namespace

qx::String GetEventRatingAchievedID(int rating)
{
    switch (rating) {
    case event::Rating::Gold:
        return L"EventGoldRatingAchieved";
    case event::Rating::Silver:
        return L"EventSilverRatingAchieved";
    case event::Rating::Bronze:
        return L"EventBronzeRatingAchieved";
    default:
        return qx::String();
    }
}

sb::Object CreateNewEventObject(sb::Database& database, const qx::String& eventID)
{
    sb::Object record = database.CreateObject();
    record.Set(kEventIDKey, eventID);
    for (int rating = event::Rating::Gold; rating <= event::Rating::Bronze; ++rating)
        record.Set(GetEventRatingAchievedID(rating), false);
    record.Set(kEventResultKey, 0.0f);
    return record;
}

sb::Object FindOrAddEventObject(sb::Database& database, const qx::String& eventID)
{
    sb::Object root = database.GetRoot();
    sb::Array events = root.Get<sb::Array>(kEventsKey);
    // A field of another kind under "Events" is replaced: its records
    // cannot be read as events.
    const sb::FieldType refs(sb::FieldType::ObjectRef, 0);
    if (events.IsNull() || events.GetElementType().m_Kind != refs.m_Kind) {
        events = database.CreateArray(refs, 0);
        if (events.IsNull() || !root.Set(kEventsKey, events))
            return sb::Object();
    }
    const int count = events.Size();
    for (int i = 0; i < count; ++i) {
        const sb::Object record = events.Get<sb::Object>(i);
        if (!record.IsNull() && record.Get<qx::String>(kEventIDKey, qx::String()) == eventID)
            return record;
    }
    sb::Object record = CreateNewEventObject(database, eventID);
    if (!events.Resize(count + 1))
        return sb::Object();
    if (!sb::internal::TypeConversion::Write(&database, events.GetDataForWrite(count, refs), refs, record))
        return sb::Object();
    return record;
}

bool IsEventRatingAchieved(const sb::Object& record, int rating)
{
    const qx::String key = GetEventRatingAchievedID(rating);
    if (key.empty() || record.IsNull())
        return false;
    return record.Get<bool>(key, false);
}

event::Rating::Rating GetEventRating(const sb::Object& record)
{
    for (int rating = event::Rating::Gold; rating <= event::Rating::Bronze; ++rating) {
        if (IsEventRatingAchieved(record, rating))
            return static_cast<event::Rating::Rating>(rating);
    }
    return event::Rating::None;
}

void SetEventRating(const sb::Object& record, int rating, RatingPairList& newRatings)
{
    if (record.IsNull())
        return;
    const event::Rating::Rating previous = GetEventRating(record);
    for (int level = event::Rating::Gold; level <= event::Rating::Bronze; ++level) {
        if (rating >= 0 && rating <= level && !IsEventRatingAchieved(record, level)) {
            record.Set(GetEventRatingAchievedID(level), true);
            newRatings.push_back(RatingPair(previous, static_cast<event::Rating::Rating>(level)));
        }
    }
}

}  // namespace gamedata
}  // namespace zarn
