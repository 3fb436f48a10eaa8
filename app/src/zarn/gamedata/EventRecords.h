#pragma once
// The saved record of each career event: one unstructured object per event
// ever asked about, referenced from the save root's "Events" array in the
// order the events were first asked about. The achieved flags are
// cumulative (gold sets all three), so the best rating is the best level
// whose flag is set.
//
// Threads: whoever owns the save database at the time (the event
// progression's caller); no locks.

#include <utility>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "zarn/event/records/Rating.h"

namespace zarn {
namespace gamedata {

// (best rating before the change, rating newly achieved)
using RatingPair = std::pair<event::Rating::Rating, event::Rating::Rating>;
using RatingPairList = orvostl::vector<RatingPair>;

// The record key of a rating's flag; empty for any rating but gold, silver
// and bronze.
qx::String GetEventRatingAchievedID(int rating);

// A new record for the event ("EventID", the three flags false,
// "EventResult" 0); not yet in the "Events" array.
qx::serialization::Object CreateNewEventObject(qx::serialization::Database& database, const qx::String& eventID);

// The first record in "Events" whose "EventID" is the event's; otherwise a
// new one appended there (the array is made when absent). Null only when
// the database cannot grow.
qx::serialization::Object FindOrAddEventObject(qx::serialization::Database& database, const qx::String& eventID);

// The record's flag of that rating; false when absent and for None.
bool IsEventRatingAchieved(const qx::serialization::Object& record, int rating);
// Gold, silver, bronze by the flags, None when no flag is set.
event::Rating::Rating GetEventRating(const qx::serialization::Object& record);
// Sets every flag the rating earns that was not yet set, appending one
// pair per flag to newRatings (gold first). None and out-of-range ratings
// set nothing.
void SetEventRating(const qx::serialization::Object& record, int rating, RatingPairList& newRatings);

}  // namespace gamedata
}  // namespace zarn
