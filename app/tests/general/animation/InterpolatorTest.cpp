// The eased tween of one float: each easing at quarter times, the repeating
// pulse past its duration, the pulse's cosine rounding, retargeting
// mid-segment, and refused targets; and the colour tween's per-channel blend
// and retargeting.

#include "general/animation/Interpolator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/Captured.h"

namespace {

// Absolute slack for values that pass through float arithmetic; end points and stored fields are
// compared exactly instead.
const float kTolerance = 1e-5f;
// With a span of 4, an eased fraction e should read 2 + 4e. The start is not zero, so a tween that
// dropped it would show.
const float kFrom = 2.0f;
const float kTo = 6.0f;
// Divisible by four, so the quarter times are the whole milliseconds 50, 100 and 150.
const int kDuration = 200;

// An interpolator from kFrom toward kTo over kDuration, stopped at elapsed.
Interpolator<float> At(InterpolationType type, int elapsed)
{
    // The order matters: a new target puts elapsed back to 0, so elapsed has to be set after
    // SetTargetValue.
    Interpolator<float> tween(kFrom);
    tween.SetTargetValue(kTo, kDuration, type);
    tween.elapsed = elapsed;
    return tween;
}

struct EasingCase {
    const char* name;
    InterpolationType type;
    // Eased fractions at 0, 1/4, 1/2 and 3/4 of the duration.
    float eased[4];
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const EasingCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterpolatorEasing : public ::testing::TestWithParam<EasingCase> {};

TEST_P(InterpolatorEasing, EasesAtQuarterTimesAndEndsOnTheTarget)
{
    const EasingCase& c = GetParam();
    for (int quarter = 0; quarter < 4; ++quarter) {
        // For smoothstep at the first quarter this is 2 + 0.15625 * 4 = 2.625.
        const float expected = kFrom + c.eased[quarter] * (kTo - kFrom);
        EXPECT_NEAR(expected, At(c.type, quarter * kDuration / 4).GetValue(), kTolerance) << "quarter " << quarter;
    }
    // Exact, with no tolerance: at the full duration every listed type gives the target itself.
    // That includes both pulses, whose fraction is back at 1 there.
    EXPECT_EQ(kTo, At(c.type, kDuration).GetValue());
}

// The "Out" rows are 1 - (1 - t)^n: at a quarter, 1 - 0.75^2 = 0.4375 and 1 - 0.75^3 = 0.578125.
// The last row casts a number outside the listed types and expects linear easing. The lambda turns
// each name into a test name suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Types, InterpolatorEasing,
    ::testing::Values(EasingCase{"Linear", kLinear, {0.0f, 0.25f, 0.5f, 0.75f}},
                      // (3 - 2t) t^2
                      EasingCase{"Smoothstep", kSmoothstep, {0.0f, 0.15625f, 0.5f, 0.84375f}},
                      EasingCase{"QuadraticIn", kQuadraticIn, {0.0f, 0.0625f, 0.25f, 0.5625f}},
                      EasingCase{"CubicIn", kCubicIn, {0.0f, 0.015625f, 0.125f, 0.421875f}},
                      EasingCase{"QuadraticOut", kQuadraticOut, {0.0f, 0.4375f, 0.75f, 0.9375f}},
                      EasingCase{"CubicOut", kCubicOut, {0.0f, 0.578125f, 0.875f, 0.984375f}},
                      // Starts on the target, touches the start at mid-time.
                      EasingCase{"CosinePulse", kCosinePulse, {1.0f, 0.5f, 0.0f, 0.5f}},
                      EasingCase{"RepeatingCosinePulse", kRepeatingCosinePulse, {1.0f, 0.5f, 0.0f, 0.5f}},
                      EasingCase{"UnknownTypeIsLinear", static_cast<InterpolationType>(9), {0.0f, 0.25f, 0.5f, 0.75f}}),
    [](const ::testing::TestParamInfo<EasingCase>& param) { return std::string(param.param.name); });

TEST(Interpolator, RepeatingPulseCyclesPastItsDuration)
{
    // Elapsed time wraps by the 200 ms duration: 250 is a quarter into the second pulse (4), 300
    // is its middle (back on the start, 2) and 400 is its end (6).
    EXPECT_NEAR(kFrom + 0.5f * (kTo - kFrom), At(kRepeatingCosinePulse, 250).GetValue(), kTolerance);
    EXPECT_NEAR(kFrom, At(kRepeatingCosinePulse, 300).GetValue(), kTolerance);
    EXPECT_NEAR(kTo, At(kRepeatingCosinePulse, 400).GetValue(), kTolerance);
}

TEST(Interpolator, NoDurationStandsOnTheTarget)
{
    Interpolator<float> jump(kFrom);
    // A zero duration leaves no fraction to compute, so the value must be the target before any
    // time has passed, whatever the easing.
    jump.SetTargetValue(kTo, 0, kCubicIn);
    EXPECT_EQ(kTo, jump.GetValue());
}

TEST(Interpolator, TheSameTargetKeepsTheSegmentRunning)
{
    Interpolator<float> tween = At(kLinear, 100);
    // The target equals the running one, so the whole call is ignored, its new duration and easing
    // included. Setting one target every frame therefore does not restart the tween.
    tween.SetTargetValue(kTo, 1000, kCubicOut);
    EXPECT_EQ(kFrom, tween.from);
    EXPECT_EQ(100, tween.elapsed);
    EXPECT_EQ(kDuration, tween.duration);
    EXPECT_EQ(kLinear, tween.type);
}

TEST(Interpolator, ANewTargetStartsWhereTheValueStands)
{
    Interpolator<float> tween = At(kLinear, 100);  // halfway: 4
    tween.SetTargetValue(0.0f, 50, kQuadraticIn);
    // The new segment starts at 2 + 0.5 * 4 = 4 and not at kFrom or the old target. With elapsed
    // at 0 the value read below is still 4, so retargeting causes no jump.
    EXPECT_EQ(4.0f, tween.from);
    EXPECT_EQ(0.0f, tween.to);
    EXPECT_EQ(0, tween.elapsed);
    EXPECT_EQ(50, tween.duration);
    EXPECT_EQ(kQuadraticIn, tween.type);
    EXPECT_EQ(4.0f, tween.GetValue());
}

// The pulse's cosine takes 2t widened to double, times pi in double, rounded
// to float. A single-precision 2pi product rounds differently at these
// fractions (0.93815333 and 0.76791334).
TEST(Interpolator, PulseCosineRoundsItsAngleThroughDouble)
{
    // The expected values are hex floats because the check is exact to the last bit. For elapsed
    // 80 of 1000, t is 0.08 and (1 + cos(2 pi t)) / 2 is about 0.938153.
    const struct {
        int elapsed;
        float eased;
    } cases[] = {{80, 0x1.e055a4p-1f}, {160, 0x1.892bf4p-1f}};
    for (const auto& c : cases) {
        // Within the first cycle both pulse types must give the same bits. The tween runs from 0
        // to 1, so its value is the eased fraction itself.
        for (InterpolationType type : {kCosinePulse, kRepeatingCosinePulse}) {
            Interpolator<float> pulse(0.0f);
            pulse.SetTargetValue(1.0f, 1000, type);
            pulse.elapsed = c.elapsed;
            EXPECT_EQ(c.eased, pulse.GetValue()) << "elapsed " << c.elapsed << " type " << type;
        }
    }
}

TEST(ColorInterpolator, BlendsEachChannelOnItsOwn)
{
    const qx::Color from(0, 200, 100, 255);
    const qx::Color to(255, 0, 100, 55);
    // Fractions of a channel are cut off, not rounded: a quarter of the way from 0 to 255 is 63.75
    // and reads 63, and halfway is 127.5 and reads 127. The channels rise, fall and stand still at
    // once, so one shared delta would not pass. The pulse at mid-time is back on the start colour.
    const struct {
        InterpolationType type;
        int elapsed;
        qx::Color expected;
    } cases[] = {
        {kLinear, 0, from},
        {kLinear, 250, qx::Color(63, 150, 100, 205)},
        {kLinear, 500, qx::Color(127, 100, 100, 155)},
        {kQuadraticOut, 500, qx::Color(191, 50, 100, 105)},
        {kCosinePulse, 500, from},
        {kLinear, 1000, to},
    };
    for (const auto& c : cases) {
        Interpolator<qx::Color> fade(from);
        // Before any target is set, the tween reads as its start value.
        EXPECT_EQ(from, fade.GetValue());
        fade.SetTargetValue(to, 1000, c.type);
        fade.elapsed = c.elapsed;
        EXPECT_EQ(c.expected.GetARGB(), fade.GetValue().GetARGB()) << "type " << c.type << " at " << c.elapsed;
    }
}

TEST(ColorInterpolator, RetargetsFromWhereItStandsAndKeepsTheSameTarget)
{
    Interpolator<qx::Color> fade(qx::Color::BLACK);
    fade.SetTargetValue(qx::Color::WHITE, 1000, kLinear);
    fade.elapsed = 500;
    fade.SetTargetValue(qx::Color::WHITE, 40, kCubicIn);  // same colour: the segment runs on
    EXPECT_EQ(500, fade.elapsed);
    EXPECT_EQ(1000, fade.duration);
    EXPECT_EQ(kLinear, fade.type);

    fade.SetTargetValue(qx::Color::RED, 200, kSmoothstep);
    // Halfway from black to white is 127.5 a channel, cut to 127; alpha is 255 at both ends and
    // stays. The red segment starts from this grey.
    EXPECT_EQ(qx::Color(127, 127, 127, 255), fade.from);
    EXPECT_EQ(qx::Color::RED, fade.to);
    EXPECT_EQ(0, fade.elapsed);
    EXPECT_EQ(200, fade.duration);
    EXPECT_EQ(kSmoothstep, fade.type);

    // As with the float tween, a zero duration lands on the target at once, even in the middle of
    // another segment.
    fade.SetTargetValue(qx::Color::BLUE, 0, kLinear);
    EXPECT_EQ(qx::Color::BLUE, fade.GetValue());
}

struct RefusedTarget {
    const char* name;
    float value;
    int duration;
};

// Gives GoogleTest a readable parameter in failure messages, as for EasingCase.
void PrintTo(const RefusedTarget& c, std::ostream* os)
{
    *os << c.name;
}

class InterpolatorRefuses : public ::testing::TestWithParam<RefusedTarget> {};

TEST_P(InterpolatorRefuses, ABadTargetAndKeepsItsSegment)
{
    const RefusedTarget& c = GetParam();
    // Running at 50 of 200 ms with cubic easing, so every field differs from what the refused call
    // passes or would reset. A partly applied target would show in one of the checks below.
    Interpolator<float> tween = At(kCubicIn, 50);
    const std::string logged =
        qx::testsupport::CapturedStderr([&] { tween.SetTargetValue(c.value, c.duration, kLinear); });
    EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    EXPECT_EQ(kFrom, tween.from);
    EXPECT_EQ(kTo, tween.to);
    EXPECT_EQ(50, tween.elapsed);
    EXPECT_EQ(kDuration, tween.duration);
    EXPECT_EQ(kCubicIn, tween.type);
}

// Each row breaks one rule: the non-finite values come with a valid duration, and the negative
// duration with a finite value.
INSTANTIATE_TEST_SUITE_P(
    Values, InterpolatorRefuses,
    ::testing::Values(RefusedTarget{"NaN", std::numeric_limits<float>::quiet_NaN(), 100},
                      RefusedTarget{"Infinity", std::numeric_limits<float>::infinity(), 100},
                      RefusedTarget{"MinusInfinity", -std::numeric_limits<float>::infinity(), 100},
                      RefusedTarget{"NegativeDuration", 1.0f, -1}),
    [](const ::testing::TestParamInfo<RefusedTarget>& param) { return std::string(param.param.name); });

}  // namespace
