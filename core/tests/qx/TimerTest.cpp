/*
 * Checks how qx::Timer turns clock readings into steps, using a subclass whose clock is set by
 * hand. The tests assign now, call Tick, which reads it through GetTime, and then compare the
 * stored step or its value in seconds.
 */
#include "qx/Timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A timer over a scripted clock in tenths of a unit.
class ScriptedTimer : public qx::Timer {
public:
    explicit ScriptedTimer(float unitsPerSecond) : m_UnitsPerSecond(unitsPerSecond) {}
    int64_t GetTime() override { return now; }
    float GetUnitsPerSecond() override { return m_UnitsPerSecond; }
    int64_t now = 0;

private:
    float m_UnitsPerSecond;
};

TEST(TimerTest, TickTakesTheDifferenceOnTheLow32Bits)
{
    struct Case {
        int64_t from;
        int64_t to;
        int32_t step;
    };
    const int64_t k32 = int64_t(1) << 32;
    // Across the wrap the low halves are 4294967286 and 30, which differ by 40 modulo 2^32. A
    // difference of 2147483648 is negative as an int32_t, so the step is 0.
    const Case cases[] = {
        {1000, 1040, 40},
        {1040, 1000, 0},                       // backwards
        {0, 0, 0},
        {k32 - 10, k32 + 30, 40},              // across the 32-bit wrap
        {5 * k32 + 7, 9 * k32 + 7, 0},         // same low bits
        {0, 2147483647, 2147483647},           // the largest step
        {0, 2147483648LL, 0},                  // reads as negative
    };
    for (const Case& c : cases) {
        // A new timer for each row keeps steps independent; the first Tick only sets the starting
        // point.
        ScriptedTimer timer(1000.0f);
        timer.now = c.from;
        timer.Tick();
        timer.now = c.to;
        EXPECT_EQ(timer.Tick(), c.step) << c.from << " -> " << c.to;
        EXPECT_EQ(timer.GetStep(), c.step);
    }
}

TEST(TimerTest, StepInSecondsUsesTheTimersUnits)
{
    ScriptedTimer timer(1000.0f);
    EXPECT_EQ(timer.GetTimestepSeconds(), 0.0f);
    // With no earlier Tick the step counts from zero, so 16 / 1000 gives 0.016.
    timer.now = 16;
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.GetTimestepSeconds(), 0.016f);

    ScriptedTimer ticks(60.0f);
    ticks.now = 30;
    ticks.Tick();
    EXPECT_FLOAT_EQ(ticks.GetTimestepSeconds(), 0.5f);
}

TEST(TimerTest, LimitsAreFixed)
{
    ScriptedTimer timer(1.0f);
    EXPECT_EQ(timer.GetMinStep(), 0);
    EXPECT_EQ(timer.GetMaxStep(), std::numeric_limits<int32_t>::max());
}

}  // namespace
