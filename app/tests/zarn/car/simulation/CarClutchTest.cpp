/*
 * Puts a clutch through pushes and releases and checks the value and state it shows after steps of
 * chosen length. PushIn and Release take their times in seconds and start a movement; Update,
 * given milliseconds, carries it on until the clutch is idle again, with the value at 1 when in
 * and at 0 when out. The last test carries a half-done push over to a second clutch through a
 * state record, then checks that refused records change nothing.
 */
#include "zarn/car/simulation/CarClutch.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/Captured.h"
#include "zarn/car/sync/EngineState.h"

namespace zarn {
namespace car {
namespace {

TEST(CarClutchTest, PushInMovesTheValueUpOverItsDurationThenGoesIdle)
{
    CarClutch clutch;
    EXPECT_TRUE(clutch.IsReleased());
    clutch.PushIn(0.1f);
    EXPECT_EQ(CarClutch::kPushingIn, clutch.GetState());
    clutch.Update(50);
    EXPECT_NEAR(0.5f, clutch.GetValueIn(), 1e-5f);
    EXPECT_NEAR(0.5f, clutch.GetValueOut(), 1e-5f);
    EXPECT_FALSE(clutch.IsPushedIn());
    // The two steps make 110 ms for a push of 100 ms, so the value has to stop at exactly 1 rather
    // than run on to 1.1.
    clutch.Update(60);
    EXPECT_TRUE(clutch.IsPushedIn());
    EXPECT_EQ(1.0f, clutch.GetValueIn());
    EXPECT_EQ(CarClutch::kIdle, clutch.GetState());
}

TEST(CarClutchTest, ReleaseWaitsOutItsDelayBeforeTheValueFalls)
{
    CarClutch clutch;
    clutch.PushIn(0.0f);
    ASSERT_TRUE(clutch.IsPushedIn());
    clutch.Release(0.05f, 0.1f);
    clutch.Update(33);
    EXPECT_EQ(1.0f, clutch.GetValueIn()) << "still in its delay";
    // Of the 50 ms delay 17 ms are left here. The other 16 ms of this step are not passed on to
    // the fall, which is why the next 50 ms bring the value to exactly one half.
    clutch.Update(33);
    EXPECT_EQ(1.0f, clutch.GetValueIn()) << "the step that ends the delay only counts it down";
    clutch.Update(50);
    EXPECT_NEAR(0.5f, clutch.GetValueIn(), 1e-5f);
    clutch.Update(50);
    EXPECT_TRUE(clutch.IsReleased());
    EXPECT_EQ(CarClutch::kIdle, clutch.GetState());
}

TEST(CarClutchTest, ZeroTimesActAtOnce)
{
    struct Case {
        const char* name;
        float delay;
        float duration;
        bool releasedAtOnce;
        bool releasedAfterOneStep;
    };
    // A delay without a duration still needs both steps: the first 33 ms use up the 20 ms, and the
    // second drops the value. The 30 ms fall of the last row fits into a single step.
    const Case cases[] = {
        {"no delay, no duration", 0.0f, 0.0f, true, true},
        {"a delay, no duration", 0.02f, 0.0f, false, false},
        {"no delay, a duration", 0.0f, 0.03f, false, true},
    };
    for (const Case& c : cases) {
        CarClutch clutch;
        clutch.PushIn(0.0f);
        EXPECT_TRUE(clutch.IsPushedIn()) << c.name;
        EXPECT_EQ(CarClutch::kIdle, clutch.GetState()) << c.name;
        clutch.Release(c.delay, c.duration);
        EXPECT_EQ(c.releasedAtOnce, clutch.IsReleased()) << c.name;
        clutch.Update(33);
        EXPECT_EQ(c.releasedAfterOneStep, clutch.IsReleased()) << c.name;
        clutch.Update(33);
        EXPECT_TRUE(clutch.IsReleased()) << c.name;
    }
}

TEST(CarClutchTest, TheRecordRoundTripsAndHostileRecordsAreRefused)
{
    CarClutch source;
    source.PushIn(0.2f);
    source.Update(33);
    multiplayer::ClutchState record = {};
    source.PrepareUpdate(record);
    EXPECT_EQ(CarClutch::kPushingIn, record.state);
    EXPECT_EQ(source.GetValueIn(), record.value);
    EXPECT_EQ(0.2f, record.duration);

    CarClutch copy;
    EXPECT_TRUE(copy.ApplyUpdate(record));
    EXPECT_EQ(source.GetState(), copy.GetState());
    EXPECT_EQ(source.GetValueIn(), copy.GetValueIn());
    EXPECT_EQ(source.GetDuration(), copy.GetDuration());

    struct Case {
        const char* name;
        multiplayer::ClutchState record;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first two rows have a state just outside the range. The others use state 1 or 2 and
    // spoil one number, so the refusal can be put down to that field.
    const Case cases[] = {
        {"state 3", {3, 0.5f, 0.0f, 0.1f}},
        {"state -1", {-1, 0.5f, 0.0f, 0.1f}},
        {"NaN value", {1, nan, 0.0f, 0.1f}},
        {"infinite delay", {2, 0.5f, std::numeric_limits<float>::infinity(), 0.1f}},
        {"value above 1", {1, 1.5f, 0.0f, 0.1f}},
        {"value below 0", {2, -0.5f, 0.0f, 0.1f}},
    };
    for (const Case& c : cases) {
        CarClutch clutch;
        clutch.PushIn(0.0f);
        // Starts as true, so that a call that did not run could not pass for a refusal.
        bool applied = true;
        const std::string log = qx::testsupport::CapturedStderr([&] { applied = clutch.ApplyUpdate(c.record); });
        EXPECT_FALSE(applied) << c.name;
        EXPECT_NE(std::string::npos, log.find("ApplyUpdate: refused")) << c.name << ": " << log;
        EXPECT_TRUE(clutch.IsPushedIn()) << c.name;
        EXPECT_EQ(CarClutch::kIdle, clutch.GetState()) << c.name;
    }
}

}  // namespace
}  // namespace car
}  // namespace zarn
