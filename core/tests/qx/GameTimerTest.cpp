/*
 * Checks that the frame timer turns clock readings into steps, with a clock given to it, with the
 * engine's clock and with the real one. Each Tick returns the time since the previous Tick, or
 * since construction for the first, so the order of clock changes and ticks in these tests
 * matters.
 */
#include "qx/GameTimer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "qx/EngineClock.h"
#include "support/FakeEngineClock.h"

namespace {

struct FakeClock {
    int64_t Now() const { return now; }
    int64_t now = 0;
};

TEST(GameTimerTest, StepsAreWholeMillisecondsOfItsClock)
{
    FakeClock clock;
    clock.now = 5000;
    // The clock is captured by reference, so the assignments below reach the timer. The clock has
    // to outlive the timer.
    qx::GameTimer timer([&clock] { return clock.Now(); });
    clock.now = 5016;
    EXPECT_EQ(timer.Tick(), 16) << "the first step counts from construction";
    EXPECT_FLOAT_EQ(timer.GetTimestepSeconds(), 0.016f);
    clock.now = 5056;
    EXPECT_EQ(timer.Tick(), 40);
    clock.now = 5050;
    EXPECT_EQ(timer.Tick(), 0) << "a clock going backwards gives no step";
    // The backward reading became the new starting point: 5083 - 5050 is 33, where counting from
    // the highest reading, 5056, would give 27.
    clock.now = 5083;
    EXPECT_EQ(timer.Tick(), 33);
    EXPECT_EQ(timer.GetUnitsPerSecond(), 1000.0f);
}

// A clock far from any wall-clock reading: the steps show that the timer
// read nothing else.
TEST(GameTimerTest, DefaultClockIsTheEngineClockInstalledAtEachRead)
{
    qx::testsupport::FakeEngineClock clock(5000);
    qx::GameTimer timer;
    EXPECT_EQ(timer.GetTime(), 5000);
    clock.Set(5016);
    EXPECT_EQ(timer.Tick(), 16) << "the first step counts from construction";
    clock.Set(5049);
    EXPECT_EQ(timer.Tick(), 33);

    // A clock installed after the timer was made is the one it reads.
    qx::EngineClock::SetClock([]() -> int64_t { return 5099; });
    EXPECT_EQ(timer.GetTime(), 5099);
    // Counted from the last Tick at 5049. The GetTime call just before read 5099 but did not move
    // the starting point, or this step would be 0.
    EXPECT_EQ(timer.Tick(), 50);
}

TEST(GameTimerTest, MonotonicClockServesWhenNoneOrAnEmptyOneIsGiven)
{
    qx::GameTimer timers[] = {qx::GameTimer(), qx::GameTimer(qx::GameTimer::TimeSource())};
    for (qx::GameTimer& timer : timers) {
        const int64_t before = qx::GameTimer::GetMonotonicMilliseconds();
        const int64_t read = timer.GetTime();
        EXPECT_GE(read, before);
        // Two readings of the real clock can fall within the same millisecond, so a step of 0 is
        // valid.
        EXPECT_GE(timer.Tick(), 0);
    }
}

}  // namespace
