// The eased tween of one float: each easing at quarter times, the repeating
// pulse past its duration, retargeting mid-segment, and refused targets.

#include "general/animation/Interpolator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/Captured.h"

namespace {

const float kTolerance = 1e-5f;
const float kFrom = 2.0f;
const float kTo = 6.0f;
const int kDuration = 200;

// An interpolator from kFrom toward kTo over kDuration, stopped at elapsed.
Interpolator<float> At(InterpolationType type, int elapsed)
{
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

void PrintTo(const EasingCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterpolatorEasing : public ::testing::TestWithParam<EasingCase> {};

TEST_P(InterpolatorEasing, EasesAtQuarterTimesAndEndsOnTheTarget)
{
    const EasingCase& c = GetParam();
    for (int quarter = 0; quarter < 4; ++quarter) {
        const float expected = kFrom + c.eased[quarter] * (kTo - kFrom);
        EXPECT_NEAR(expected, At(c.type, quarter * kDuration / 4).GetValue(), kTolerance) << "quarter " << quarter;
    }
    EXPECT_EQ(kTo, At(c.type, kDuration).GetValue());
}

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
    EXPECT_NEAR(kFrom + 0.5f * (kTo - kFrom), At(kRepeatingCosinePulse, 250).GetValue(), kTolerance);
    EXPECT_NEAR(kFrom, At(kRepeatingCosinePulse, 300).GetValue(), kTolerance);
    EXPECT_NEAR(kTo, At(kRepeatingCosinePulse, 400).GetValue(), kTolerance);
}

TEST(Interpolator, NoDurationStandsOnTheTarget)
{
    Interpolator<float> jump(kFrom);
    jump.SetTargetValue(kTo, 0, kCubicIn);
    EXPECT_EQ(kTo, jump.GetValue());
}

TEST(Interpolator, TheSameTargetKeepsTheSegmentRunning)
{
    Interpolator<float> tween = At(kLinear, 100);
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
    EXPECT_EQ(4.0f, tween.from);
    EXPECT_EQ(0.0f, tween.to);
    EXPECT_EQ(0, tween.elapsed);
    EXPECT_EQ(50, tween.duration);
    EXPECT_EQ(kQuadraticIn, tween.type);
    EXPECT_EQ(4.0f, tween.GetValue());
}

struct RefusedTarget {
    const char* name;
    float value;
    int duration;
};

void PrintTo(const RefusedTarget& c, std::ostream* os)
{
    *os << c.name;
}

class InterpolatorRefuses : public ::testing::TestWithParam<RefusedTarget> {};

TEST_P(InterpolatorRefuses, ABadTargetAndKeepsItsSegment)
{
    const RefusedTarget& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(
    Values, InterpolatorRefuses,
    ::testing::Values(RefusedTarget{"NaN", std::numeric_limits<float>::quiet_NaN(), 100},
                      RefusedTarget{"Infinity", std::numeric_limits<float>::infinity(), 100},
                      RefusedTarget{"MinusInfinity", -std::numeric_limits<float>::infinity(), 100},
                      RefusedTarget{"NegativeDuration", 1.0f, -1}),
    [](const ::testing::TestParamInfo<RefusedTarget>& param) { return std::string(param.param.name); });

}  // namespace
