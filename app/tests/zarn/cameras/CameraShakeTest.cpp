/*
 * Checks the camera shake and the random generator behind it. StartShake sets a strength and a
 * length in seconds, and OnUpdate advances the clock in milliseconds, draws a new sideways and
 * vertical offset and fades it as progress grows. When the length has passed, the shake switches
 * itself off and the offset returns to zero. The generator is seeded the same way each time, so
 * offsets can be predicted draw by draw. Bad values must leave a running shake as it was.
 */
#include "zarn/cameras/CameraShake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace zarn {
namespace cameras {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(ShakeRandom, DrawsStayInTheUnitIntervalAndRepeatForTheSameSeed)
{
    ShakeRandom a;
    ShakeRandom b(ShakeRandom::kDefaultSeed);
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i) {
        const double u = a.RandomDoubleUniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        // Both generators are advanced once per turn, so one extra draw on either side would put
        // them out of step.
        ASSERT_EQ(u, b.RandomDoubleUniform());
        sum += u;
    }
    // The mean of 1000 uniform draws deviates by about 0.009, so 0.05 leaves ample room, and the
    // fixed seed makes the result repeatable.
    EXPECT_NEAR(0.5, sum / 1000.0, 0.05);
}

TEST(ShakeRandom, FirstDrawFollowsTheMultiplicativeStep)
{
    // 0xFFFFFFFF * 663608941 wraps to -663608941 as a signed 32-bit value.
    ShakeRandom random;
    // Dividing the signed value by 2^32 gives a number from -0.5 up to 0.5, and adding 0.5 moves
    // it into the unit interval; here the draw is about 0.3455.
    EXPECT_DOUBLE_EQ(-663608941.0 / 4294967296.0 + 0.5, random.RandomDoubleUniform());
}

TEST(CameraShake, NewShakeIsInactiveAtRest)
{
    CameraShake shake;
    EXPECT_FALSE(shake.IsActive());
    EXPECT_EQ(0.0f, shake.GetStrength());
    EXPECT_EQ(0.0f, shake.GetProgress());
    // An update without a started shake must neither start one nor move the offset.
    shake.OnUpdate(33);
    EXPECT_FALSE(shake.IsActive());
    EXPECT_EQ(0.0f, shake.GetOffset().getX());
}

TEST(CameraShake, TwoSecondShakeStaysWithinItsStrengthShrinksAndEnds)
{
    CameraShake shake;
    shake.StartShake(0.3f, 2.0f);
    ASSERT_TRUE(shake.IsActive());
    float largestEarly = 0.0f;
    float largestLate = 0.0f;
    // Stops at 1980 ms, one step short of the end, so the shake must be active on every turn.
    for (int t = 20; t < 2000; t += 20) {
        shake.OnUpdate(20);
        ASSERT_TRUE(shake.IsActive()) << t << " ms";
        const Vectormath::Aos::Vector3 offset = shake.GetOffset();
        // The limit shrinks with progress; the small addition allows for rounding in float.
        const float bound = 0.3f * (1.0f - shake.GetProgress()) + 1e-6f;
        ASSERT_LE(std::abs(offset.getX()), bound) << t << " ms";
        ASSERT_LE(std::abs(offset.getY()), bound) << t << " ms";
        ASSERT_EQ(0.0f, offset.getZ()) << t << " ms";
        const float size = std::max(std::abs(offset.getX()), std::abs(offset.getY()));
        // The stretch from 500 to 1600 ms counts in neither maximum, so the two compare the
        // beginning of the shake with its end.
        if (t < 500)
            largestEarly = std::max(largestEarly, size);
        else if (t > 1600)
            largestLate = std::max(largestLate, size);
    }
    EXPECT_GT(largestEarly, 0.2f);
    EXPECT_LT(largestLate, 0.05f);

    shake.OnUpdate(20);  // 2000 ms: the length has passed
    EXPECT_FALSE(shake.IsActive());
    EXPECT_EQ(0.0f, shake.GetOffset().getX());
    EXPECT_EQ(0.0f, shake.GetOffset().getY());
}

TEST(CameraShake, FirstOffsetUsesTwoSuccessiveDraws)
{
    CameraShake shake;
    // A second generator with the default seed predicts the draws of the shake. This works only
    // while the shake starts from that seed and draws nothing before its first offset.
    ShakeRandom draws;
    shake.StartShake(0.3f, 1.0f);
    shake.OnUpdate(100);
    // Taken from the shake itself, so the test pins how the draws are used and not how progress is
    // computed.
    const double fade = 1.0 - shake.GetProgress();
    // The float literal is widened on purpose: the shake was given 0.3f, and the double 0.3 is a
    // slightly different number.
    const double s = 0.3f;
    // Maps a draw from the unit interval to the range from -s to s. The first draw of about 0.3455
    // gives 0.6 * 0.3455 - 0.3, about -0.093, before the fade. The x statement must come first
    // because each call consumes a draw.
    EXPECT_FLOAT_EQ(static_cast<float>((2.0 * s * draws.RandomDoubleUniform() - s) * fade), shake.GetOffset().getX());
    EXPECT_FLOAT_EQ(static_cast<float>((2.0 * s * draws.RandomDoubleUniform() - s) * fade), shake.GetOffset().getY());
}

TEST(CameraShake, ZeroLengthStopsOnTheFirstUpdate)
{
    // A step of 0 matters most: elapsed time over length would be 0 / 0, so the end has to be
    // recognised without that division.
    for (int step : {0, 1, 33}) {
        CameraShake shake;
        shake.StartShake(0.5f, 0.0f);
        EXPECT_TRUE(shake.IsActive());
        shake.OnUpdate(step);
        EXPECT_FALSE(shake.IsActive()) << step << " ms";
        EXPECT_EQ(0.0f, shake.GetOffset().getX());
    }
}

TEST(CameraShake, RestartBeginsAgainFromZeroProgress)
{
    CameraShake shake;
    shake.StartShake(0.1f, 0.5f);
    shake.OnUpdate(400);
    ASSERT_GT(shake.GetProgress(), 0.5f);
    shake.StartShake(0.2f, 1.0f);
    EXPECT_EQ(0.0f, shake.GetProgress());
    EXPECT_EQ(0.2f, shake.GetStrength());
    // 600 ms is inside the new length of 1000 ms, but together with the 400 ms of the first shake
    // it would reach the end. The shake is still active only because the restart cleared the
    // elapsed time.
    shake.OnUpdate(600);
    EXPECT_TRUE(shake.IsActive());
}

struct BadShake {
    const char* name;
    float strength;
    float seconds;
};

// Named so that suite and test read as one sentence in the output.
class CameraShakeRefuses : public ::testing::TestWithParam<BadShake> {};

TEST_P(CameraShakeRefuses, AndKeepsTheRunningShake)
{
    CameraShake shake;
    shake.StartShake(0.2f, 1.0f);
    shake.OnUpdate(100);
    const float progress = shake.GetProgress();
    shake.StartShake(GetParam().strength, GetParam().seconds);
    EXPECT_TRUE(shake.IsActive());
    EXPECT_EQ(0.2f, shake.GetStrength());
    EXPECT_EQ(progress, shake.GetProgress());
}

// Each row spoils one value and keeps the other valid. LengthBeyondTheClock is finite and
// positive, but 3.0e6 s is 3e9 ms, more than a signed 32-bit millisecond count can hold.
INSTANTIATE_TEST_SUITE_P(BadValues, CameraShakeRefuses,
                         ::testing::Values(BadShake{"NaNStrength", kNaN, 1.0f},
                                           BadShake{"InfiniteStrength", kInfinity, 1.0f},
                                           BadShake{"NegativeStrength", -0.1f, 1.0f},
                                           BadShake{"NaNLength", 0.1f, kNaN},
                                           BadShake{"InfiniteLength", 0.1f, kInfinity},
                                           BadShake{"NegativeLength", 0.1f, -1.0f},
                                           BadShake{"LengthBeyondTheClock", 0.1f, 3.0e6f}),
                         [](const ::testing::TestParamInfo<BadShake>& param) { return std::string(param.param.name); });

TEST(CameraShake, NegativeStepIsRefused)
{
    CameraShake shake;
    shake.StartShake(0.2f, 1.0f);
    shake.OnUpdate(100);
    const float progress = shake.GetProgress();
    // If it were added, the step would take the elapsed time back from 100 to 50 ms and strengthen
    // the shake again.
    shake.OnUpdate(-50);
    EXPECT_EQ(progress, shake.GetProgress());
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
