/*
 * Exercises the functions that keep event ratings as records in a save database. A record is found
 * or added by event ID in the root's "Events" array, then ratings are set and read on that record
 * object. The tests cover the pairs reported for new medals, the order and reuse of records, a
 * damaged field, a null record and a round trip through saved bytes.
 */
#include "zarn/gamedata/EventRecords.h"

#include <gtest/gtest.h>

#include "qx/MemoryBufferStream.h"
#include "qx/serialization/Array.h"

namespace {

namespace sb = qx::serialization;
using zarn::gamedata::FindOrAddEventObject;
using zarn::gamedata::GetEventRating;
using zarn::gamedata::IsEventRatingAchieved;
using zarn::gamedata::RatingPair;
using zarn::gamedata::RatingPairList;
using zarn::gamedata::SetEventRating;
namespace Rating = zarn::event::Rating;

const qx::String kEvent = L"event_c1_t1_e1";

struct RatingCase {
    const char* name;
    int before;  // rating recorded first, None for an unplayed event
    int rating;
    // Expected pairs of the best rating before the call and the level gained, highest level first;
    // empty when nothing new is earned.
    RatingPairList pairs;
    Rating::Rating best;
};

// GoldOnSilver gives a single pair because Silver already includes Bronze. A lower rating, such as
// Silver on Gold, neither reports a pair nor lowers the best.
const RatingCase kRatingCases[] = {
    {"GoldOnUnplayed", Rating::None, Rating::Gold,
     {{Rating::None, Rating::Gold}, {Rating::None, Rating::Silver}, {Rating::None, Rating::Bronze}}, Rating::Gold},
    {"GoldOnSilver", Rating::Silver, Rating::Gold, {{Rating::Silver, Rating::Gold}}, Rating::Gold},
    {"SilverOnBronze", Rating::Bronze, Rating::Silver, {{Rating::Bronze, Rating::Silver}}, Rating::Silver},
    {"SilverOnGold", Rating::Gold, Rating::Silver, {}, Rating::Gold},
    {"NoneSetsNothing", Rating::None, Rating::None, {}, Rating::None},
    {"OutOfRangeSetsNothing", Rating::None, 9, {}, Rating::None},
    {"NegativeSetsNothing", Rating::Bronze, -1, {}, Rating::Bronze},
};

TEST(EventRecordsTest, NewRatingsComeInPairsOfPreviousBestAndNewLevel) {
    for (const RatingCase& c : kRatingCases) {
        // A new database for each row keeps medals of one row out of the next.
        sb::Database database;
        const sb::Object record = FindOrAddEventObject(database, kEvent);
        ASSERT_FALSE(record.IsNull()) << c.name;
        // The first rating reports into its own list, so that pairs holds just what the second
        // call adds.
        RatingPairList earlier;
        SetEventRating(record, c.before, earlier);

        RatingPairList pairs;
        SetEventRating(record, c.rating, pairs);
        EXPECT_EQ(c.pairs, pairs) << c.name;
        EXPECT_EQ(c.best, GetEventRating(record)) << c.name;
    }
}

TEST(EventRecordsTest, RecordsAreFoundAgainByIdInFirstAskedOrder) {
    sb::Database database;
    const qx::String other = L"event_c1_t1_e2";
    RatingPairList pairs;
    SetEventRating(FindOrAddEventObject(database, kEvent), Rating::Silver, pairs);
    // Called for its side effect: it adds the second record, still without a rating.
    FindOrAddEventObject(database, other);

    // Asked again: the same records, nothing appended.
    EXPECT_EQ(Rating::Silver, GetEventRating(FindOrAddEventObject(database, kEvent)));
    EXPECT_EQ(Rating::None, GetEventRating(FindOrAddEventObject(database, other)));
    const sb::Array events = database.GetRoot().Get<sb::Array>(L"Events");
    ASSERT_EQ(2, events.Size());
    EXPECT_EQ(kEvent, events.Get<sb::Object>(0).Get<qx::String>(L"EventID"));
    EXPECT_EQ(other, events.Get<sb::Object>(1).Get<qx::String>(L"EventID"));
    // The default of -1 tells a stored 0 from a field that was never written.
    EXPECT_EQ(0.0f, events.Get<sb::Object>(1).Get<float>(L"EventResult", -1.0f));
}

TEST(EventRecordsTest, ForeignEventsFieldIsReplacedAndUnknownIdsReadUnplayed) {
    sb::Database database;
    // A number where the array belongs. The lookup must replace it, or the new record would have
    // nowhere to go.
    database.GetRoot().Set(qx::String(L"Events"), 17);
    const sb::Object record = FindOrAddEventObject(database, L"no_such_event");
    ASSERT_FALSE(record.IsNull());
    EXPECT_EQ(Rating::None, GetEventRating(record));
    // None is not an achievement either, so it answers false like the numbers outside the range.
    for (int rating : {int(Rating::Gold), int(Rating::None), 7, -3})
        EXPECT_FALSE(IsEventRatingAchieved(record, rating)) << rating;
    EXPECT_EQ(1, database.GetRoot().Get<sb::Array>(L"Events").Size());
}

TEST(EventRecordsTest, SavedRatingsReloadTheSame) {
    const qx::String events[] = {L"event_c1_t1_e1", L"event_c1_t1_e2", L"event_c2_t1_e1"};
    const int ratings[] = {Rating::Gold, Rating::Bronze, Rating::None};
    // Declared outside the block so that the bytes outlive the first database; the reload has
    // nothing else to draw on.
    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    {
        sb::Database database;
        RatingPairList pairs;
        for (int i = 0; i < 3; ++i)
            SetEventRating(FindOrAddEventObject(database, events[i]), ratings[i], pairs);
        qx::MemoryBufferStream out(buffer);
        ASSERT_TRUE(database.Save(out));
    }
    sb::Database reloaded;
    ASSERT_TRUE(reloaded.LoadFromMemory(buffer.GetData(), static_cast<size_t>(buffer.GetSize())));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ratings[i], GetEventRating(FindOrAddEventObject(reloaded, events[i]))) << i;
    // The unrated third event would read None even if its record had been lost and added again.
    // Three records after the lookups, together with the two medals read back, show that nothing
    // was duplicated.
    EXPECT_EQ(3, reloaded.GetRoot().Get<sb::Array>(L"Events").Size());
}

TEST(EventRecordsTest, NullRecordReadsUnplayedAndTakesNoRating) {
    RatingPairList pairs;
    SetEventRating(sb::Object(), Rating::Gold, pairs);
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(Rating::None, GetEventRating(sb::Object()));
}

}  // namespace
