/*
 * Checks how a link is graded from the times of the last data and the last acknowledgement. The
 * level is 0 while data is recent, 1 when only an acknowledgement is, and 2 when neither is.
 * Initialise starts both times; after that, received messages can improve the level at once, while
 * ticks lower it as time passes. Both report whether the level changed.
 */
#include "multiplayer/data/Status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace multiplayer {
namespace data {
namespace {

constexpr uint64_t kT = 1000000;
constexpr int32_t kTimeout = 2000;

// One step of a status's life: data ('d'), an acknowledgement ('a') or a
// tick ('t') at a time after T, and what it gives.
struct Step {
    char what;
    uint64_t after;
    int32_t level;
    bool changed;
};

void RunSteps(const char* name, std::initializer_list<Step> steps)
{
    SCOPED_TRACE(name);
    Status status;
    status.Initialise(kT);
    for (const Step& s : steps) {
        bool changed = false;
        // Data and acknowledgements share one call and are told apart by its first argument; only
        // ticks take the timeout.
        if (s.what == 't')
            changed = status.OnTicked(kT + s.after, kTimeout);
        else
            changed = status.OnDataReceived(s.what == 'a', kT + s.after);
        EXPECT_EQ(s.level, status.GetLevel()) << s.what << " at T+" << s.after;
        EXPECT_EQ(s.changed, changed) << s.what << " at T+" << s.after;
    }
}

TEST(StatusTest, GradesTheLinkByWhatWasHeardWithinTheTimeout)
{
    // The timeout is inclusive: an age of 2000 is still good and 2001 is lost. Later ticks at the
    // same level report no change.
    RunSteps("silence", {{'t', 2000, 0, false}, {'t', 2001, 2, true}, {'t', 2002, 2, false}, {'t', 9000, 2, false}});
    // At T+2001 the data is too old but the acknowledgement is only 501 old, giving 1. At T+3501
    // it is 2001 old, giving 2.
    RunSteps("acknowledgement only", {{'a', 1500, 0, false}, {'t', 2001, 1, true}, {'t', 3500, 1, false},
                                 {'t', 3501, 2, true}});
    RunSteps("data at lost", {{'t', 2001, 2, true}, {'d', 2100, 0, true}, {'d', 2200, 0, false}, {'t', 4200, 0, false},
                         {'t', 4201, 2, true}});
    // An acknowledgement lifts a lost link only to 1; it takes data to reach 0, as the run above
    // shows.
    RunSteps("acknowledgement at lost", {{'t', 2001, 2, true}, {'a', 2100, 1, true}, {'a', 2200, 1, false},
                                    {'t', 4000, 1, false}, {'t', 4201, 2, true}});
    RunSteps("data at weak", {{'a', 1900, 0, false}, {'t', 2001, 1, true}, {'d', 2500, 0, true}});
    RunSteps("data keeps it good", {{'d', 1900, 0, false}, {'t', 3900, 0, false}, {'a', 3950, 0, false}});
}

TEST(StatusTest, AClockSetBackCountsAsSilence)
{
    Status status;
    status.Initialise(kT);
    // The time given lies before the last one heard. In unsigned arithmetic that difference wraps
    // to a huge age, which agrees with the lost level expected.
    EXPECT_TRUE(status.OnTicked(kT - 1, kTimeout));
    EXPECT_EQ(Status::kLost, status.GetLevel());
}

TEST(StatusTest, ConstructionInitialiseAndSetKeepTheirFields)
{
    Status fresh;
    EXPECT_EQ(0, fresh.GetLevel());
    EXPECT_EQ(0u, fresh.GetLastDataTime());
    EXPECT_FALSE(fresh.IsReady());

    Status lost;
    lost.Initialise(5);
    lost.OnTicked(5000, kTimeout);
    ASSERT_EQ(2, lost.GetLevel());
    lost.SetReady(true);
    lost.Initialise(6000);
    EXPECT_EQ(0, lost.GetLevel());
    EXPECT_EQ(6000u, lost.GetLastDataTime());
    EXPECT_EQ(6000u, lost.GetLastAcknowledgementTime());
    EXPECT_TRUE(lost.IsReady()) << "the ready mark is the manager's";

    // The record starts at level 0 with time 100, so the check can tell the copied level from the
    // times that must stay.
    Status record;
    record.Initialise(100);
    Status reported;
    reported.Initialise(1);
    reported.OnTicked(9000, kTimeout);
    record.Set(reported);
    EXPECT_EQ(2, record.GetLevel());
    EXPECT_EQ(100u, record.GetLastDataTime()) << "only the level is taken";
    EXPECT_FALSE(record.IsReady());
}

}  // namespace
}  // namespace data
}  // namespace multiplayer
