/*
 * Checks when two moving boxes first touch within a step, as a fraction of that step.
 * CalculateTimeOfImpact takes half extents, starting pose and displacement for both boxes, returns
 * whether they meet and writes the fraction through its last argument. The case tables feed it,
 * and on a miss that argument has to keep the value it came with. IntervalCollision, the check
 * along a single axis, is called by itself at the end.
 */
#include "zarn/physics/SweptOBBCollisionAlgorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using zarn::physics::SweptOBBCollisionAlgorithm;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A car's box: 2 m wide, 1 m high, 4 m long.
const Vector3 kCarHalf(1.0f, 0.5f, 2.0f);
// 60 m/s over a 0.033 s step.
constexpr float kStepTravel = 60.0f * 0.033f;

// The height stays 0, so the boxes overlap along Y and the outcome rests on X, Z and yaw.
Matrix4 At(float x, float z, float yawRadians = 0.0f)
{
    return Matrix4(Quat::rotationY(yawRadians), Vector3(x, 0.0f, z));
}

TEST(SweptOBBCollisionAlgorithm, TimesOfImpactOfTwoCarBoxes)
{
    // Along Z the gap is the centre distance less the half lengths, 2 + 2. Centres 5 m apart leave
    // 1 m, which a 2 m move closes at 0.5. The box turned a quarter reaches 2 m along X against
    // the other's 1 m, so 6 - 3 = 3 m at 4 m per step gives 0.75. Centres 2 m apart sideways equal
    // the half widths, 1 + 1: touching faces that slide past are no hit.
    const struct {
        const char* name;
        Matrix4 a;
        Vector3 moveA;
        Matrix4 b;
        Vector3 moveB;
        std::optional<float> expected;
    } cases[] = {
        {"head-on at 60 m/s each, 3 m apart", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, kStepTravel), At(0.0f, 7.0f),
         Vector3(0.0f, 0.0f, -kStepTravel), 3.0f / (2.0f * kStepTravel)},
        {"one standing, the other running into it", At(0.0f, 0.0f), Vector3(0.0f), At(0.0f, 5.0f),
         Vector3(0.0f, 0.0f, -2.0f), 0.5f},
        {"passing alongside, centres 2 m apart sideways", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, kStepTravel),
         At(2.0f, 4.0f), Vector3(0.0f, 0.0f, -kStepTravel), std::nullopt},
        {"too far to meet within the step", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), At(0.0f, 10.0f),
         Vector3(0.0f, 0.0f, -1.0f), std::nullopt},
        {"overlapping and still", At(0.0f, 0.0f), Vector3(0.0f), At(0.0f, 3.0f), Vector3(0.0f), 0.0f},
        {"apart and still", At(0.0f, 0.0f), Vector3(0.0f), At(0.0f, 5.0f), Vector3(0.0f), std::nullopt},
        {"overlapping and moving apart", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), At(0.0f, 3.0f),
         Vector3(0.0f, 0.0f, 1.0f), 0.0f},
        {"moving away from each other", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), At(0.0f, 5.0f),
         Vector3(0.0f, 0.0f, 1.0f), std::nullopt},
        {"turned a quarter, crossing in front", At(0.0f, 0.0f), Vector3(0.0f), At(-6.0f, 0.0f, 1.5707964f),
         Vector3(4.0f, 0.0f, 0.0f), 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No impact time is negative, so a -1 that survives shows that a miss wrote nothing.
        float time = -1.0f;
        const bool hit =
            SweptOBBCollisionAlgorithm::CalculateTimeOfImpact(kCarHalf, c.a, c.moveA, kCarHalf, c.b, c.moveB, time);
        // Ends the test at a wrong verdict, since the time checked next would mean nothing.
        ASSERT_EQ(hit, c.expected.has_value());
        if (c.expected)
            EXPECT_NEAR(time, *c.expected, 1e-4f);
        else
            EXPECT_EQ(time, -1.0f);
    }
}

TEST(SweptOBBCollisionAlgorithm, TheHeadOnImpactComesAtAboutThreeQuartersOfTheStep)
{
    float time = 1.0f;
    ASSERT_TRUE(SweptOBBCollisionAlgorithm::CalculateTimeOfImpact(kCarHalf, At(0.0f, 0.0f), Vector3(0.0f, 0.0f, kStepTravel),
                                                                  kCarHalf, At(0.0f, 7.0f),
                                                                  Vector3(0.0f, 0.0f, -kStepTravel), time));
    // A 3 m gap closed by 1.98 m from both sides: 3 / 3.96 = 0.7576.
    EXPECT_NEAR(time, 0.7576f, 1e-4f);
}

// A displacement or a box that is not finite gives no time of impact at
// all, never a time outside the step that a caller would move a body by.
TEST(SweptOBBCollisionAlgorithm, NonFiniteInputsAreNoHit)
{
    // Comparisons with NaN are false, so bad values can pass a range check that merely looks for
    // numbers too large or too small.
    const struct {
        const char* name;
        Matrix4 a;
        Vector3 moveB;
        Vector3 halfB;
        Matrix4 b;
    } cases[] = {
        {"NaN displacement", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, kNaN), kCarHalf, At(0.0f, 7.0f)},
        {"infinite displacement", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, -kInfinity), kCarHalf, At(0.0f, 7.0f)},
        {"NaN half extents", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, -2.0f), Vector3(kNaN), At(0.0f, 7.0f)},
        {"NaN position", At(0.0f, 0.0f), Vector3(0.0f, 0.0f, -2.0f), kCarHalf, At(kNaN, 7.0f)},
        {"all-zero matrices (no axis to test)", Matrix4(), Vector3(0.0f, 0.0f, -2.0f), kCarHalf, Matrix4()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float time = -1.0f;
        EXPECT_FALSE(SweptOBBCollisionAlgorithm::CalculateTimeOfImpact(kCarHalf, c.a, Vector3(0.0f), c.halfB, c.b,
                                                                       c.moveB, time));
        EXPECT_EQ(time, -1.0f);
    }
}

TEST(SweptOBBCollisionAlgorithm, AShortAxisLeavesTheIntervalAlone)
{
    // Neither bound is 0 or 1, so a reset to the whole step would show as clearly as a narrowing.
    float first = 0.25f;
    float last = 0.5f;
    // Standing 100 m apart, the boxes would be separated by a usable Z axis. At a length of 0.0005
    // the axis decides nothing: the answer is true and the interval stays.
    EXPECT_TRUE(SweptOBBCollisionAlgorithm::IntervalCollision(kCarHalf, At(0.0f, 0.0f), kCarHalf, At(0.0f, 100.0f),
                                                              Vector3(0.0f), Vector3(0.0f, 0.0f, 0.0005f), first, last));
    EXPECT_EQ(first, 0.25f);
    EXPECT_EQ(last, 0.5f);
}

}  // namespace
