/*
 * Checks how the gap to a target becomes a speed factor, and how a cop car turns its position and
 * speed into throttle and brake. The first tests pin the tuned ranges at difficulty 0 and 0.5, and
 * the gap table then sends distances through those ranges by way of GetSpeedFactor. There a
 * positive distance means the target is ahead and a negative one means a lead. The cop table uses
 * the opposite sign: negative is behind the target. RampBetween is also tested alone, including a
 * range of zero width.
 */
#include "zarn/car/ai/RubberBanding.h"

#include <cmath>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "PowerUpDoubles.h"
#include "zarn/debug/Tweaks.h"

namespace cartest {
namespace {

using zarn::car::CopAIRubberBanding;
using zarn::car::RampBetween;
using zarn::car::RubberBandingController;

// Near 385 neighbouring floats lie about 3e-5 apart, so there this tolerance accepts only the
// exact value; for the speed factors it leaves room for rounding.
constexpr float kTolerance = 1e-5f;

TEST(RubberBandingController, StartsAtTheEasySettings)
{
    const RubberBandingController banding;
    EXPECT_EQ(0.0f, banding.GetDifficulty());
    EXPECT_FLOAT_EQ(25.0f, banding.GetPanicDistanceMin());
    EXPECT_FLOAT_EQ(50.0f, banding.GetPanicDistanceMax());
    EXPECT_FLOAT_EQ(35.0f, banding.GetRelaxDistanceMin());
    EXPECT_FLOAT_EQ(170.0f, banding.GetRelaxDistanceMax());
    EXPECT_FLOAT_EQ(0.02f, banding.GetRelaxSpeedMin());
    EXPECT_FLOAT_EQ(0.45f, banding.GetRelaxSpeedMax());
}

TEST(RubberBandingController, HalfDifficultyBlendsEveryPairHalfway)
{
    RubberBandingController banding;
    banding.SetDifficulty(0.5f);
    EXPECT_NEAR(17.5f, banding.GetPanicDistanceMin(), kTolerance);
    EXPECT_NEAR(45.0f, banding.GetPanicDistanceMax(), kTolerance);
    EXPECT_NEAR(0.025f, banding.GetPanicSpeedMin(), kTolerance);
    EXPECT_NEAR(0.045f, banding.GetPanicSpeedMax(), kTolerance);
    EXPECT_NEAR(67.5f, banding.GetRelaxDistanceMin(), kTolerance);
    EXPECT_NEAR(385.0f, banding.GetRelaxDistanceMax(), kTolerance);
    EXPECT_NEAR(0.01f, banding.GetRelaxSpeedMin(), kTolerance);
    EXPECT_NEAR(0.275f, banding.GetRelaxSpeedMax(), kTolerance);
}

struct SpeedFactorCase {
    const char* name;
    float difficulty;
    float distance;
    float expected;
};

// gtest prints a failing parameter through this operator; without it the struct would show as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const SpeedFactorCase& c)
{
    return out << c.name;
}

class SpeedFactorTable : public ::testing::TestWithParam<SpeedFactorCase> {};

TEST_P(SpeedFactorTable, GivesTheFactorForTheGap)
{
    RubberBandingController banding;
    banding.SetDifficulty(GetParam().difficulty);
    EXPECT_NEAR(GetParam().expected, banding.GetSpeedFactor(GetParam().distance), kTolerance);
}

// A lead of 102.5 is (102.5 - 35) / (170 - 35) = 0.5 up the easy relax ramp, so the factor is
// -(0.02 + 0.5 * 0.43) = -0.235. Short of the minimum distance the factor is 0, but at exactly 25
// it already jumps to the panic minimum of 0.01. The row names become test names, which gtest
// wants unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Gaps, SpeedFactorTable,
    ::testing::Values(SpeedFactorCase{"TargetHalfwayUpThePanicRamp", 0.0f, 37.5f, 0.02f},
                      SpeedFactorCase{"TargetWithinPanicMin", 0.0f, 10.0f, 0.0f},
                      SpeedFactorCase{"TargetAtPanicMin", 0.0f, 25.0f, 0.01f},
                      SpeedFactorCase{"TargetBeyondPanicMax", 0.0f, 500.0f, 0.03f},
                      SpeedFactorCase{"LevelWithTarget", 0.0f, 0.0f, 0.0f},
                      SpeedFactorCase{"LeadWithinRelaxMin", 0.0f, -30.0f, 0.0f},
                      SpeedFactorCase{"LeadHalfwayUpTheRelaxRamp", 0.0f, -102.5f, -0.235f},
                      SpeedFactorCase{"LeadBeyondRelaxMax", 0.0f, -1000.0f, -0.45f},
                      SpeedFactorCase{"HardLeadBeyondRelaxMax", 1.0f, -1000.0f, -0.1f},
                      SpeedFactorCase{"HardTargetBeyondPanicMax", 1.0f, 41.0f, 0.06f},
                      SpeedFactorCase{"NaNGapChangesNothing", 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f}),
    [](const ::testing::TestParamInfo<SpeedFactorCase>& param) { return std::string(param.param.name); });

// Tuning may set a range's two ends equal: the factor then steps from the
// minimum to the maximum at that distance instead of dividing by zero.
TEST(RubberBandingController, EqualTunedDistancesStepInsteadOfDividingByZero)
{
    zarn::debug::Tweaks& tweaks = *zarn::debug::Tweaks::GetInstance();
    // A new controller has difficulty 0, so moving just the easy maxima onto the minima of 25 and
    // 35 is enough to give both ranges zero width.
    ScopedTweak<float> panicMax(tweaks.m_AIRubberbandingEasyPanicDistMax, 25.0f);
    ScopedTweak<float> relaxMax(tweaks.m_AIRubberbandingEasyRelaxDistMax, 35.0f);
    RubberBandingController banding;
    EXPECT_FLOAT_EQ(0.03f, banding.GetSpeedFactor(25.0f));
    EXPECT_FLOAT_EQ(0.03f, banding.GetSpeedFactor(26.0f));
    EXPECT_FLOAT_EQ(-0.45f, banding.GetSpeedFactor(-35.0f));
    EXPECT_FLOAT_EQ(0.0f, banding.GetSpeedFactor(-34.0f));
    EXPECT_TRUE(std::isfinite(banding.GetSpeedFactor(-35.0f)));
}

// Outside the range the ramp is clamped to 0 and 1; inside, 1.1 gives (1.1 - 0.2) / (2.0 - 0.2) =
// 0.5. With equal ends the end itself already counts as past the ramp.
TEST(RampBetween, IsZeroBelowAndOneFromTheEndOfAStep)
{
    EXPECT_EQ(0.0f, RampBetween(0.19f, 0.2f, 0.2f));
    EXPECT_EQ(1.0f, RampBetween(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(1.0f, RampBetween(3.0f, 0.2f, 0.2f));
    EXPECT_FLOAT_EQ(0.5f, RampBetween(1.1f, 0.2f, 2.0f));
    EXPECT_EQ(0.0f, RampBetween(-5.0f, 0.2f, 2.0f));
    EXPECT_EQ(1.0f, RampBetween(5.0f, 0.2f, 2.0f));
}

struct CopCase {
    const char* name;
    float distance;
    float targetSpeed;
    bool boosting;
    float ownSpeed;
    float throttle;
    float brake;
};

std::ostream& operator<<(std::ostream& out, const CopCase& c)
{
    return out << c.name;
}

class CopInputsTable : public ::testing::TestWithParam<CopCase> {};

TEST_P(CopInputsTable, WritesThrottleAndBrake)
{
    const CopCase& c = GetParam();
    const CopAIRubberBanding banding;
    // No row expects a negative value, so an output that CalculateInputs leaves unwritten fails
    // the check.
    float throttle = -7.0f;
    float brake = -7.0f;
    banding.CalculateInputs(c.distance, c.targetSpeed, c.boosting, c.ownSpeed, throttle, brake);
    EXPECT_NEAR(c.throttle, throttle, kTolerance);
    EXPECT_NEAR(c.brake, brake, kTolerance);
}

// In each row at least one pedal is 0. Throttle may exceed 1 to catch up, and a boosting target
// lowers it from 1.5 to 1.3 at the same gap and speed. Being behind does not rule out braking: 50
// behind, the car accelerates at speed 45 but brakes at 55.
INSTANTIATE_TEST_SUITE_P(
    Positions, CopInputsTable,
    ::testing::Values(CopCase{"TenMetresBehindAtTargetSpeed", -10.0f, 30.0f, false, 30.0f, 1.5f, 0.0f},
                      CopCase{"TenMetresBehindTargetBoosting", -10.0f, 30.0f, true, 30.0f, 1.3f, 0.0f},
                      CopCase{"LevelAtTargetSpeed", 0.0f, 30.0f, false, 30.0f, 1.0f, 0.0f},
                      CopCase{"FarAheadAskedToStop", 400.0f, 30.0f, false, 10.0f, 0.0f, 1.0f},
                      CopCase{"FarAheadFasterThanWanted", 50.0f, 30.0f, false, 25.0f, 0.0f, 1.0f},
                      CopCase{"FarBehindSlowerThanWanted", -50.0f, 30.0f, false, 45.0f, 2.0f, 0.0f},
                      CopCase{"FarBehindFasterThanWanted", -50.0f, 30.0f, false, 55.0f, 0.0f, 1.0f},
                      CopCase{"TenAheadSlightlyFast", 10.0f, 30.0f, false, 27.0f, 0.0f, 0.2f}),
    [](const ::testing::TestParamInfo<CopCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cartest
