/*
 * Checks which clock and seed the engine uses by default, while a fake is installed, and after the
 * fake has gone out of scope. The clock and seed are process-wide, so each test relies on the
 * defaults being back when it starts.
 */
#include "qx/EngineClock.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/FakeEngineClock.h"

namespace {

using qx::EngineClock;
using qx::testsupport::FakeEngineClock;

TEST(EngineClockTest, WithoutAHostTheClockIsMonotonicAndTheSeedFixed)
{
    EXPECT_EQ(EngineClock::GetClock(), &EngineClock::GetMonotonicMilliseconds);
    // The engine's reading is taken between two monotonic ones, which bounds it without knowing
    // the actual time.
    const int64_t before = EngineClock::GetMonotonicMilliseconds();
    const int64_t read = EngineClock::GetTime();
    EXPECT_GE(read, before);
    EXPECT_LE(read, EngineClock::GetMonotonicMilliseconds());
    EXPECT_EQ(EngineClock::GetSeed(), EngineClock::kDefaultSeed);
}

TEST(EngineClockTest, InstalledClockAndSeedServeUntilTakenOff)
{
    {
        FakeEngineClock clock(1234, 77);
        EXPECT_EQ(EngineClock::GetClock(), FakeEngineClock::GetClock());
        EXPECT_EQ(EngineClock::GetTime(), 1234);
        clock.Set(1250);
        EXPECT_EQ(EngineClock::GetTime(), 1250) << "each read asks the installed clock";
        EXPECT_EQ(EngineClock::GetSeed(), 77);

        EngineClock::SetClock(nullptr);
        EXPECT_EQ(EngineClock::GetClock(), &EngineClock::GetMonotonicMilliseconds) << "null is the monotonic clock";
        // The fake goes back in so that the end of its scope, and not the null above, is what
        // brings back the monotonic clock checked below.
        EngineClock::SetClock(FakeEngineClock::GetClock());
    }
    EXPECT_EQ(EngineClock::GetClock(), &EngineClock::GetMonotonicMilliseconds);
    EXPECT_EQ(EngineClock::GetSeed(), EngineClock::kDefaultSeed);
}

}  // namespace
