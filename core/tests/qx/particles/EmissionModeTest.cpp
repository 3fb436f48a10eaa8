/*
 * Checks how an emission mode keeps its settings and turns random draws into the start position
 * and velocity of a particle. The mode holds no generator of its own: the caller passes one in,
 * and the tests run a second generator from the same seed beside it. The twin discards as many
 * draws as the mode should have used, and an equal next value then shows that both stand at the
 * same place in the stream. The number of draws matters because one generator serves a whole run,
 * so an extra draw would change each later particle.
 */
#include "qx/particles/EmissionMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "ParticleTestKit.h"
#include "microedition/JRandom.h"
#include "support/Captured.h"

namespace particles {
namespace {

using namespace testkit;

// Fixed, so that the sampled extremes below come out the same on each run.
constexpr int64_t kSeed = 1234;

TEST(EmissionModeTest, FreshModeHasTheDefaultEmission)
{
    EmissionModePtr fresh(new EmissionMode());
    EmissionModePtr made(static_cast<EmissionMode*>(fresh->NewInstance()));
    // An instance from NewInstance must start with the same values as one made by the constructor,
    // so both go through the same checks.
    for (const EmissionMode* mode : {fresh.get(), made.get()}) {
        EXPECT_EQ(1.0f, mode->m_EmissionRate);
        EXPECT_EQ(1.0f, mode->m_InitialSpeed);
        EXPECT_EQ(0.1f, mode->m_InitialSpeedDeviation);
        EXPECT_EQ(0.0f, mode->m_EmissionRadius);
        EXPECT_EQ(nullptr, mode->GetAcceleration());
        EXPECT_EQ(10.0f, mode->m_EmissionAngle);
        EXPECT_EQ(10.0f, mode->m_EmissionAngleDeviation);
        EXPECT_FALSE(mode->m_Burst);
        EXPECT_EQ(0u, mode->m_BurstDelay);
        EXPECT_EQ(0, mode->GetM3GUniqueClassID());
    }
}

TEST(EmissionModeTest, AccelerationIsCopiedRemovedOrRefused)
{
    EmissionModePtr mode(new EmissionMode());
    float gravity[3] = {0.0f, -9.8f, 0.0f};
    mode->SetAcceleration(gravity);
    gravity[1] = 5.0f;  // the mode keeps its own copy
    // Stops the test here if nothing was stored, since the next line reads through the pointer.
    ASSERT_NE(nullptr, mode->GetAcceleration());
    EXPECT_EQ(-9.8f, mode->GetAcceleration()[1]);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One component that is not finite is enough to refuse the whole vector. The previous
    // acceleration then stays in force, and only a null pointer removes it.
    const float bad[3] = {0.0f, nan, 0.0f};
    const std::string log = qx::testsupport::CapturedStderr([&] { mode->SetAcceleration(bad); });
    EXPECT_NE(std::string::npos, log.find("SetAcceleration: refused, not finite")) << log;
    EXPECT_EQ(-9.8f, mode->GetAcceleration()[1]);

    mode->SetAcceleration(nullptr);
    EXPECT_EQ(nullptr, mode->GetAcceleration());
}

TEST(EmissionModeTest, WithoutRadiusParticlesStartAtTheOriginWithoutDraws)
{
    EmissionModePtr mode(new EmissionMode());
    midp::JRandom random(kSeed);
    midp::JRandom twin(kSeed);
    // Filled with 9 so that a component left unwritten would show. The fourth must be 1, which
    // marks a point that translations move.
    float position[4] = {9, 9, 9, 9};
    mode->GetParticleStartPosition(&random, position);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), std::vector<float>(position, position + 4));
    // With no radius there is nothing to randomise, and the generator must stand where it stood.
    EXPECT_EQ(twin.NextFloat(), random.NextFloat());
}

TEST(EmissionModeTest, StartPositionsSpreadUpToRootTwoTimesTheRadius)
{
    // The volume is lopsided (z takes the azimuth's cosine): positions reach
    // past the radius, but never past sqrt(2) x radius.
    EmissionModePtr mode(new EmissionMode());
    mode->m_EmissionRadius = 2.0f;
    midp::JRandom random(kSeed);
    midp::JRandom twin(kSeed);
    float farthest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        float p[4];
        mode->GetParticleStartPosition(&random, p);
        // Keeps the twin in step with the draws of one start position.
        for (int draw = 0; draw < 3; ++draw) {
            twin.NextFloat();
        }
        ASSERT_EQ(1.0f, p[3]);
        farthest = std::max(farthest, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    // Proves that the spread really passes the radius of 2. The upper bound alone would also
    // accept positions crowded at the origin.
    EXPECT_GT(farthest, 2.0f);
    EXPECT_LE(farthest, 2.0f * std::sqrt(2.0f) + 1e-5f);
    // Three draws per position.
    EXPECT_EQ(twin.NextFloat(), random.NextFloat());
}

struct VelocityCase {
    const char* name;
    // Degrees away from +Y: 0 is straight up and 90 is horizontal.
    float angle;
    float angleDeviation;
};

class StartVelocityTest : public ::testing::TestWithParam<VelocityCase> {};

TEST_P(StartVelocityTest, TiltFromUpAndOneSidedSpeed)
{
    const VelocityCase& c = GetParam();
    EmissionModePtr mode(new EmissionMode());
    mode->m_InitialSpeed = 4.0f;
    mode->m_InitialSpeedDeviation = 2.0f;
    mode->m_EmissionAngle = c.angle;
    mode->m_EmissionAngleDeviation = c.angleDeviation;
    midp::JRandom random(kSeed);
    midp::JRandom twin(kSeed);
    // Both start values lie outside the possible speeds of 4 to 6, so the first sample replaces
    // them.
    float slowest = 100.0f;
    float fastest = 0.0f;
    bool signs[2][2] = {{false, false}, {false, false}};  // x, z negative / positive
    for (int i = 0; i < 500; ++i) {
        float v[4];
        mode->GetParticleStartVelocity(&random, v);
        // Three draws are expected even when the angle deviation is zero, so changing that setting
        // does not shift the random stream for what follows.
        for (int draw = 0; draw < 3; ++draw) {
            twin.NextFloat();
        }
        // A fourth component of 0 marks a direction, which translations leave alone.
        ASSERT_EQ(0.0f, v[3]);
        const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        slowest = std::min(slowest, speed);
        fastest = std::max(fastest, speed);
        // Only without deviation is the tilt a fixed number. The height of the direction over its
        // length is the cosine of its angle from +Y.
        if (c.angleDeviation == 0.0f) {
            const float tilt = std::acos(v[1] / speed) * 180.0f / 3.14159265f;
            ASSERT_NEAR(c.angle, tilt, 1e-2f);
        }
        // The comparison picks the slot, 0 for negative and 1 for positive. Values within 1e-3 of
        // zero do not count, so rounding noise on a vertical direction is not taken for a tilt.
        signs[0][v[0] > 0] = signs[0][v[0] > 0] || std::fabs(v[0]) > 1e-3f;
        signs[1][v[2] > 0] = signs[1][v[2] > 0] || std::fabs(v[2]) > 1e-3f;
    }
    // From the speed up to speed plus deviation, never below.
    EXPECT_GE(slowest, 4.0f - 1e-5f);
    // With 500 samples over a range of 2, some are expected within 0.1 of each end. This shows
    // that the deviation is used in full.
    EXPECT_LT(slowest, 4.1f);
    EXPECT_GT(fastest, 5.9f);
    EXPECT_LE(fastest, 6.0f + 1e-5f);
    // A tilted direction is spun all the way round +Y by the yaw.
    const bool tilted = c.angle != 0.0f || c.angleDeviation != 0.0f;
    // The four flags are set together only if the directions reach both signs of x and of z.
    // Straight up must leave them unset.
    EXPECT_EQ(tilted, signs[0][0] && signs[0][1] && signs[1][0] && signs[1][1]);
    EXPECT_EQ(twin.NextFloat(), random.NextFloat());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartVelocityTest,
                         ::testing::Values(VelocityCase{"StraightUp", 0, 0}, VelocityCase{"Tilted30", 30, 0},
                                           VelocityCase{"Horizontal", 90, 0}, VelocityCase{"Spread", 10, 10}),
                         CaseName());

}  // namespace
}  // namespace particles
