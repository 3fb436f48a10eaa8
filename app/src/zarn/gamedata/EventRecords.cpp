/*
 * Makes, finds and rates the saved records of events. FindOrAddEventObject looks a record up in
 * the root's array and appends a new one on a miss; the rating functions then work on the record
 * alone, with GetEventRatingAchievedID naming the flag of each medal. Medals are numbered with the
 * best lowest, from Gold up to Bronze, and the loops rely on that.
 */
#include "zarn/gamedata/EventRecords.h"

#include "zarn/gamedata/SaveRecords.h"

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
    const sb::Object found = FindSaveRecord(database, kEventsKey, kEventIDKey, eventID);
    if (!found.IsNull())
        return found;
    const sb::Object record = CreateNewEventObject(database, eventID);
    // The record is returned only once it is in the array; one outside it would take medals that
    // no later search finds.
    return AppendSaveRecord(database, kEventsKey, record) ? record : sb::Object();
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
    // Read before the loop sets a flag, so each pair carries the old best: gold on an empty record
    // adds (None, Gold), (None, Silver) and (None, Bronze).
    const event::Rating::Rating previous = GetEventRating(record);
    for (int level = event::Rating::Gold; level <= event::Rating::Bronze; ++level) {
        // Silver on a record that has bronze skips Gold, sets Silver and finds Bronze already set,
        // so one pair is added.
        if (rating >= 0 && rating <= level && !IsEventRatingAchieved(record, level)) {
            record.Set(GetEventRatingAchievedID(level), true);
            newRatings.push_back(RatingPair(previous, static_cast<event::Rating::Rating>(level)));
        }
    }
}

}  // namespace gamedata
}  // namespace zarn
