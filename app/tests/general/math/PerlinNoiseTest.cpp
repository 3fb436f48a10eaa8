// One-dimensional noise: zero at whole numbers, the period of 256, the
// values of the reference noise over the C library's unseeded random()
// sequence, and independence from whoever else seeds that generator.

#include "general/math/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "support/Captured.h"

namespace general {
namespace math {
namespace {

struct Sample {
    float x;
    float noise;
};

// The reference noise (B = 256, N = 4096) over the tables that random()
// gives before any srandom(), as the game was tuned with.
const Sample kPinned[] = {
    {0.25f, 0.0760803223f},  {0.5f, 0.0810546875f},   {0.75f, 0.0303039551f}, {1.5f, 0.0712890625f},
    {2.125f, -0.0505886078f}, {10.5f, 0.25f},          {-3.5f, 0.154296875f},  {100.0625f, 0.00935554504f},
    {255.875f, -0.0331783295f}, {-0.5f, 0.0009765625f},
};

bool AllPinnedValuesMatch()
{
    for (const Sample& s : kPinned)
        if (PerlinNoise::Noise1(s.x) != s.noise)
            return false;
    return true;
}

TEST(PerlinNoiseTest, GivesThePinnedValues)
{
    for (const Sample& s : kPinned)
        EXPECT_EQ(s.noise, PerlinNoise::Noise1(s.x)) << "x = " << s.x;
}

TEST(PerlinNoiseTest, IsZeroAtEveryWholeNumber)
{
    for (float x : {-4096.0f, -300.0f, -1.0f, 0.0f, 1.0f, 2.0f, 17.0f, 255.0f, 256.0f, 1000.0f, 1e7f, 1e20f})
        EXPECT_EQ(0.0f, PerlinNoise::Noise1(x)) << "x = " << x;
}

TEST(PerlinNoiseTest, RepeatsEvery256)
{
    for (float x : {0.5f, 0.125f, 3.75f, 42.25f, -7.5f})
        for (int period = 1; period <= 3; ++period)
            EXPECT_EQ(PerlinNoise::Noise1(x), PerlinNoise::Noise1(x + 256.0f * period)) << x << " + 256 x " << period;
}

TEST(PerlinNoiseTest, StaysSmoothAndBounded)
{
    float previous = PerlinNoise::Noise1(0.0f);
    for (int i = 1; i <= 256 * 64; ++i) {
        const float x = i / 64.0f;
        const float n = PerlinNoise::Noise1(x);
        ASSERT_LE(std::fabs(n), 1.0f) << "x = " << x;
        // A gradient of at most 1 in magnitude moves the noise little per step.
        ASSERT_LE(std::fabs(n - previous), 0.05f) << "x = " << x;
        previous = n;
    }
}

TEST(PerlinNoiseTest, NonFiniteInputIsRefused)
{
    for (float x : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
        float n = 1.0f;
        const std::string logged = qx::testsupport::CapturedStderr([&] { n = PerlinNoise::Noise1(x); });
        EXPECT_EQ(0.0f, n);
        EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    }
}

TEST(PerlinNoiseTest, LeavesTheProcessGeneratorAlone)
{
    srandom(9);
    const long expected = random();
    srandom(9);
    PerlinNoise::Noise1(0.37f);
    EXPECT_EQ(expected, random());
}

// In a fresh process (the tables are built once per run), the tables come
// out the same however the process's own generator was seeded and drawn
// first, and building them draws nothing from it.
TEST(PerlinNoiseDeathTest, TablesDoNotDependOnTheProcessGenerator)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            srandom(4242);
            for (int i = 0; i < 100; ++i)
                random();
            const long next = random();
            srandom(4242);
            for (int i = 0; i < 100; ++i)
                random();
            const bool same = AllPinnedValuesMatch();
            std::exit(same && random() == next ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace math
}  // namespace general
