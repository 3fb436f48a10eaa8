/*
 * Drives a timed callback component by hand and checks the moment it fires. Time comes only from
 * the milliseconds passed to the update calls, so each firing point can be worked out exactly. The
 * trigger time is tried as the default, as loaded from a data record and as set in code, and after
 * that come the fixed-step variant and the type hierarchy.
 */
#include "zarn/event/state/TimedCallbackComponent.h"

#include <gtest/gtest.h>

#include <limits>

#include "CinematicRig.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/event/state/FixedUpdateTimedCallbackComponent.h"

namespace zarn {
namespace event {
namespace state {
namespace {

// Frame updates of 250 ms (exact in binary) until the callback fires; -1 when it never did.
int FramesUntilFired(TimedCallbackComponent& timed, int limit = 100)
{
    // The callback refers to this local, so the component must not fire again once the function
    // has returned. Counting calls lets two in one update come back as -2.
    int fired = 0;
    timed.SetOnCompleteCallback([&]() { ++fired; });
    timed.OnActivate();
    for (int i = 1; i <= limit; ++i) {
        timed.OnFrameUpdate(qx::Timestep(250));
        if (fired)
            return fired == 1 ? i : -fired;
    }
    return -1;
}

TEST(TimedCallbackComponentTest, OneMadeInCodeFiresAfterOneSecond)
{
    TimedCallbackComponent timed;
    EXPECT_FLOAT_EQ(1.0f, timed.GetDurationSecs());
    // Four frames reach exactly 1.0 s, which is not yet past the trigger, so the fifth one fires.
    EXPECT_EQ(5, FramesUntilFired(timed)) << "strictly past 1.0 s";
}

TEST(TimedCallbackComponentTest, TriggerTimeFromData)
{
    struct Case {
        const char* name;
        bool present;
        float value;
        float expected;
    };
    // A record without the value gives 0, not the 1 s that a component made in code starts with.
    // Values that are not finite also load as 0.
    const Case cases[] = {
        {"absent fires at once", false, 0.0f, 0.0f},
        {"two seconds", true, 2.0f, 2.0f},
        {"not a number", true, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"infinite", true, std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases) {
        qx::serialization::Database db;
        qx::serialization::Object record = db.CreateObject();
        if (c.present)
            record.Set<float>(L"TriggerTime", c.value);
        TimedCallbackComponent timed;
        cinematictest::NoLookup lookup;
        timed.LoadData(lookup, record);
        EXPECT_EQ(c.expected, timed.GetDurationSecs()) << c.name;
    }
}

TEST(TimedCallbackComponentTest, ATriggerOfZeroFiresOnTheFirstStepThatCarriesTime)
{
    TimedCallbackComponent timed;
    timed.SetTriggerTime(0.0f);
    int fired = 0;
    timed.SetOnCompleteCallback([&]() { ++fired; });
    timed.OnActivate();
    timed.OnFrameUpdate(qx::Timestep(0));
    EXPECT_EQ(0, fired);
    // A step of 0 ms leaves the clock at 0, which is not past a trigger of 0; 1 ms is.
    timed.OnFrameUpdate(qx::Timestep(1));
    EXPECT_EQ(1, fired);
    EXPECT_TRUE(timed.IsFinished());
}

TEST(TimedCallbackComponentTest, ABadTriggerIsRefusedAndActivationRestartsTheClock)
{
    TimedCallbackComponent timed;
    // Set from code, a NaN leaves the old 1 s in place, whereas loaded from data it turns into 0.
    timed.SetTriggerTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(1.0f, timed.GetDurationSecs());
    // The clock counts before any activation too, and activating sets it back to 0.
    timed.OnFrameUpdate(qx::Timestep(700));
    EXPECT_FLOAT_EQ(0.7f, timed.GetCurrentTime());
    timed.OnActivate();
    EXPECT_EQ(0.0f, timed.GetCurrentTime());
    timed.OnReset();
    EXPECT_FALSE(timed.IsFinished());
}

TEST(TimedCallbackComponentTest, TheFixedUpdateKindCountsOnlyFixedSteps)
{
    FixedUpdateTimedCallbackComponent fixed;
    fixed.SetTriggerTime(0.05f);
    fixed.OnActivate();
    fixed.OnFrameUpdate(qx::Timestep(1000));
    EXPECT_EQ(0.0f, fixed.GetCurrentTime());
    // One step gives 0.033 s, short of 0.05 s; the second gives 0.066 s.
    fixed.OnFixedUpdate(qx::Timestep(33));
    EXPECT_FALSE(fixed.IsFinished());
    fixed.OnFixedUpdate(qx::Timestep(33));
    EXPECT_TRUE(fixed.IsFinished());
}

TEST(TimedCallbackComponentTest, TypesFollowTheirParents)
{
    EXPECT_TRUE(FixedUpdateTimedCallbackComponent::Type()->IsOfType(TimedCallbackComponent::Type()));
    EXPECT_TRUE(TimedCallbackComponent::Type()->IsOfType(CinematicComponent::Type()));
    EXPECT_EQ(L"FixedUpdateTimedCallbackComponent", qx::String(FixedUpdateTimedCallbackComponent::Type()->GetName()));
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
