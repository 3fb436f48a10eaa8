#include "multiplayer/data/LogLimiter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using multiplayer::data::LogLimiter;

TEST(LogLimiterTest, AFloodIsCutToAFewLinesAWindowAndTheNextLineCountsTheRest)
{
    LogLimiter limiter(3, 1000);
    struct Row {
        uint64_t now;
        bool allowed;
        uint64_t suppressed;  // as the line let through reports it
    };
    const Row rows[] = {
        {0, true, 0},    {1, true, 0},    {2, true, 0},     // the window's three lines
        {3, false, 0},   {500, false, 0}, {999, false, 0},  // counted, not written
        {1000, true, 3},                                    // a new window: the three left out
        {1001, true, 0}, {1002, true, 0}, {1003, false, 0},
        {400, true, 1},  // a clock that goes back starts a window too
    };
    for (const Row& row : rows) {
        uint64_t suppressed = 99;
        EXPECT_EQ(row.allowed, limiter.Allow(row.now, suppressed)) << "at " << row.now;
        if (row.allowed)
            EXPECT_EQ(row.suppressed, suppressed) << "at " << row.now;
    }
    EXPECT_EQ(0u, limiter.GetSuppressed());
}

TEST(LogLimiterTest, TheCountReadsAsTextOnlyWhenLinesWereLeftOut)
{
    EXPECT_EQ("", LogLimiter::Suppressed(0));
    EXPECT_EQ(" (1 more left out)", LogLimiter::Suppressed(1));
    EXPECT_EQ(" (12345 more left out)", LogLimiter::Suppressed(12345));
}
