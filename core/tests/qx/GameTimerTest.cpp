#include "qx/GameTimer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct FakeClock {
    int64_t Now() const { return now; }
    int64_t now = 0;
};

TEST(GameTimerTest, StepsAreWholeMillisecondsOfItsClock)
{
    FakeClock clock;
    clock.now = 5000;
    qx::GameTimer timer([&clock] { return clock.Now(); });
    clock.now = 5016;
    EXPECT_EQ(timer.Tick(), 16) << "the first step counts from construction";
    EXPECT_FLOAT_EQ(timer.GetTimestepSeconds(), 0.016f);
    clock.now = 5056;
    EXPECT_EQ(timer.Tick(), 40);
    clock.now = 5050;
    EXPECT_EQ(timer.Tick(), 0) << "a clock going backwards gives no step";
    clock.now = 5083;
    EXPECT_EQ(timer.Tick(), 33);
    EXPECT_EQ(timer.GetUnitsPerSecond(), 1000.0f);
}

TEST(GameTimerTest, MonotonicClockServesWhenNoneOrAnEmptyOneIsGiven)
{
    qx::GameTimer timers[] = {qx::GameTimer(), qx::GameTimer(qx::GameTimer::TimeSource())};
    for (qx::GameTimer& timer : timers) {
        const int64_t before = qx::GameTimer::GetMonotonicMilliseconds();
        const int64_t read = timer.GetTime();
        EXPECT_GE(read, before);
        EXPECT_GE(timer.Tick(), 0);
    }
}

}  // namespace
