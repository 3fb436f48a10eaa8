/*
 * Checks a timer that adds or subtracts each update's time while it runs and keeps its seconds
 * while stopped. The tests set the public flags and the seconds directly, step the timer by hand
 * and read the seconds back.
 */
#include "zarn/event/race/TimerComponent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "qx/componentsold/ComponentType.h"
#include "support/Captured.h"

namespace zarn {
namespace event {
namespace {

TEST(TimerComponentTest, AFreshTimerStandsStillAtZeroInTheRuleCheckerLayer)
{
    TimerComponent timer;
    EXPECT_EQ(timer.GetLayerName(), L"RaceRuleChecker");
    EXPECT_EQ(timer.GetSeconds(), 0.0f);
    EXPECT_FALSE(timer.m_Running);
    EXPECT_FALSE(timer.m_CountingDown);
    const qx::componentsold::ComponentType* type = TimerComponent::Type();
    EXPECT_EQ(type->GetName(), qx::String(L"TimerComponent"));
    EXPECT_EQ(type->GetParent(), general::components::UpdateComponent::Type());
    EXPECT_EQ(timer.GetType(), type);
}

TEST(TimerComponentTest, ARunningTimerCountsEveryStepAndAStoppedOneKeepsItsSeconds)
{
    // 250 steps of 40 ms make exactly 10 s, and one more gives -0.04, so counting down does not
    // stop at zero. Counting up, 30 steps of 33 ms add 0.99 to 1.
    const struct {
        const char* name;
        bool running;
        bool down;
        float start;
        int steps;
        int milliseconds;
        float expected;
    } cases[] = {
        {"down from 10 s to 0", true, true, 10.0f, 250, 40, 0.0f},
        {"down past 0", true, true, 10.0f, 251, 40, -0.04f},
        {"up", true, false, 1.0f, 30, 33, 1.99f},
        {"stopped", false, true, 7.5f, 100, 40, 7.5f},
        {"stopped counting up", false, false, 7.5f, 100, 40, 7.5f},
        {"zero steps", true, false, 3.0f, 10, 0, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimerComponent timer;
        timer.SetSeconds(c.start);
        timer.m_Running = c.running;
        timer.m_CountingDown = c.down;
        for (int i = 0; i < c.steps; ++i)
            timer.Update(qx::Timestep(c.milliseconds));
        // The tolerance absorbs the rounding that builds up over as many as 251 float additions.
        EXPECT_NEAR(timer.GetSeconds(), c.expected, 1e-4f);
    }
}

TEST(TimerComponentTest, SecondsThatAreNotFiniteAreRefused)
{
    for (const float bad : {NAN, INFINITY, -INFINITY}) {
        SCOPED_TRACE(bad);
        TimerComponent timer;
        // A known good value goes in first, so the check can tell a refused call from one that
        // resets the timer to zero.
        timer.SetSeconds(12.0f);
        const std::string log = qx::testsupport::CapturedStderr([&] { timer.SetSeconds(bad); });
        EXPECT_EQ(timer.GetSeconds(), 12.0f);
        EXPECT_NE(log.find("SetSeconds"), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace event
}  // namespace zarn
