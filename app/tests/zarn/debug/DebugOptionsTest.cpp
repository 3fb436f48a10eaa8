/*
 * Checks the debug options record: its defaults, its two slow-motion scales and the steps they
 * give. The scale tests write to the one shared record and read the result back through its apply
 * functions, so the fixture resets that record after each test. One test goes through the setter,
 * which refuses bad scales, and another writes the fields directly to reach the scales it would
 * refuse. Steps are whole milliseconds in an int32_t.
 */
#include "zarn/debug/DebugOptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "zarn/debug/Cheats.h"

namespace zarn {
namespace debug {
namespace {

// The in-race slow motion stands apart from the global one: each scales
// only the steps it is applied to.
class DebugOptionsTest : public ::testing::Test {
protected:
    // Assigns over the shared record instead of replacing it, so pointers to it stay valid and no
    // scale leaks into the next test.
    void TearDown() override { *DebugOptions::GetInstance() = DebugOptions(); }
};

TEST_F(DebugOptionsTest, AFreshLaunchHasTheDefaults)
{
    // A local record, so the defaults are checked whatever the shared one holds.
    const DebugOptions options;
    EXPECT_EQ(options.GlobalSlowMotionScale, 1.0f);
    EXPECT_EQ(options.InEventSlowMotionScale, 1.0f);
    EXPECT_TRUE(options.ShowCarMarkers);
    for (const bool off : {options.HideHUD, options.AIFollowTrackOnly, options.ShowOpponentDebugText,
                           options.FreezeInterceptorTarget, options.DrawSteeringAssist, options.OverrideEnvironmentTint,
                           options.OverrideLightingColour})
        EXPECT_FALSE(off);
    for (const int32_t channel : {options.EnvironmentTintRed, options.EnvironmentTintGreen, options.EnvironmentTintBlue,
                                  options.LightingColourRed, options.LightingColourGreen, options.LightingColourBlue})
        EXPECT_EQ(channel, 255);
    const Cheats cheats;
    for (const bool flag : {cheats.PlayerInvulnerable, cheats.OpponentsInvulnerable, cheats.IgnoreEvasionTimer,
                            cheats.InstantRecharge, cheats.IgnoreLocked})
        EXPECT_FALSE(flag);
    // The one record, the same at every ask.
    EXPECT_EQ(DebugOptions::GetInstance(), DebugOptions::GetInstance());
    EXPECT_EQ(Cheats::GetInstance(), Cheats::GetInstance());
}

TEST_F(DebugOptionsTest, TheInRaceScaleTruncatesAndLeavesTheGlobalOneAlone)
{
    struct Case {
        const char* name;
        float scale;
        int32_t step;
        int32_t expected;
    };
    // At 0.5 a step of 33 gives 16.5 and drops to 16. Four times INT32_MAX does not fit, so it
    // stops at INT32_MAX instead of wrapping negative.
    const Case cases[] = {
        {"normal speed", 1.0f, 33, 33},
        {"half speed truncates", 0.5f, 33, 16},
        {"fast forward", 2.0f, 40, 80},
        {"fast forward of a huge step stays positive", 4.0f, INT32_MAX, INT32_MAX},
    };
    DebugOptions& options = *DebugOptions::GetInstance();
    for (const Case& c : cases) {
        ASSERT_TRUE(DebugOptions::SetInEventSlowMotionScale(c.scale)) << c.name;
        EXPECT_EQ(options.ApplyInEventSlowMotionScale(c.step).GetMilliseconds(), c.expected) << c.name;
        // The global scale is still 1 here, so the step must come back whole, INT32_MAX included,
        // which a float cannot hold exactly.
        EXPECT_EQ(options.ApplyGlobalSlowMotionScale(c.step).GetMilliseconds(), c.step) << c.name;
    }
}

TEST_F(DebugOptionsTest, BadInRaceScalesAreRefusedAndTheLastOneKept)
{
    // 0.5 differs from the default of 1, so a refusal that reset the scale would show.
    ASSERT_TRUE(DebugOptions::SetInEventSlowMotionScale(0.5f));
    const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float scale : bad) {
        EXPECT_FALSE(DebugOptions::SetInEventSlowMotionScale(scale)) << scale;
        EXPECT_EQ(DebugOptions::GetInEventSlowMotionScale(), 0.5f) << scale;
    }
}

// The fields are open to code: a scale written there that the setters would
// refuse still gives a step the frame can take.
TEST_F(DebugOptionsTest, ScalesWrittenDirectlyNeverGiveAnUndefinedStep)
{
    struct Case {
        const char* name;
        float scale;
        int32_t step;
        int32_t expected;
    };
    // A negative scale counts as 0, yet a negative step stays negative: -5 at 1e30 stops at
    // INT32_MIN. Infinity times 0 is not a number, which gives 0.
    const Case cases[] = {
        {"zero stops time", 0.0f, 33, 0},
        {"negative", -2.0f, 33, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 33, 0},
        {"infinite", std::numeric_limits<float>::infinity(), 33, INT32_MAX},
        {"infinite on a still step", std::numeric_limits<float>::infinity(), 0, 0},
        {"a negative step fast", 1.0e30f, -5, INT32_MIN},
    };
    DebugOptions& options = *DebugOptions::GetInstance();
    for (const Case& c : cases) {
        options.GlobalSlowMotionScale = c.scale;
        options.InEventSlowMotionScale = c.scale;
        EXPECT_EQ(options.ApplyGlobalSlowMotionScale(c.step).GetMilliseconds(), c.expected) << c.name;
        EXPECT_EQ(options.ApplyInEventSlowMotionScale(c.step).GetMilliseconds(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace debug
}  // namespace zarn
