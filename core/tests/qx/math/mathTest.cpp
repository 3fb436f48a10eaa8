// The angle, rotation, frame and projection helpers, with the values that
// callers tuned their data on.

#include "qx/math/math.h"
#include "support/VectormathNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using qx::testsupport::ExpectNear;

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Single precision pi. Expected angles built from it carry a float's rounding, so they are
// compared with a tolerance.
const float kPi = 3.14159265f;
// For checks on unit length and right angles in the look-at tests. Tests with a looser or tighter
// need write their own bound.
const float kTolerance = 1e-5f;



// An angle already in -180..180 keeps its value, so 180 and -180 both stay as they are. Outside
// that range an odd half turn comes back with the opposite sign: 539 loses one turn and gives 179,
// but 540 loses two and gives -180, while -540 gives 180. Data tuned on these signs depends on the
// difference.
TEST(NormaliseAngleDegrees, BringsAnglesIntoTheHalfTurnRange)
{
    const struct {
        float in;
        float out;
    } cases[] = {
        {190.0f, -170.0f}, {540.0f, -180.0f}, {539.0f, 179.0f}, {-190.0f, 170.0f}, {-540.0f, 180.0f},
        {180.0f, 180.0f},  {-180.0f, -180.0f}, {0.0f, 0.0f},    {725.0f, 5.0f},    {-725.0f, -5.0f},
        {180.5f, -179.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(qx::math::normaliseAngleDegrees(c.in), c.out) << "angle " << c.in;
}

TEST(NormaliseAngleDegrees, NonFiniteAndHugeAnglesStayDefined)
{
    // NaN compares unequal to itself, so only isnan can check this result.
    EXPECT_TRUE(std::isnan(qx::math::normaliseAngleDegrees(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(qx::math::normaliseAngleDegrees(std::numeric_limits<float>::infinity())));
    // Far beyond any int turn count.
    EXPECT_TRUE(std::isfinite(qx::math::normaliseAngleDegrees(1e30f)));
    // Only finiteness is asked for: at 1e30 neighbouring floats lie far more than 360 apart, so
    // the remainder carries no meaning.
    EXPECT_TRUE(std::isfinite(qx::math::normaliseAngleDegrees(-1e30f)));
}

TEST(AngleBetween, GivesTheAngleInRadians)
{
    // The lengths differ on purpose: (0, 3, 0) gives pi / 2 only if the dot product is divided by
    // both lengths.
    const struct {
        Vector3 a;
        Vector3 b;
        float angle;
    } cases[] = {
        {Vector3(1, 0, 0), Vector3(0, 3, 0), kPi / 2},
        {Vector3(2, 0, 0), Vector3(-1, 0, 0), kPi},
        {Vector3(1, 0, 0), Vector3(1, 1, 0), kPi / 4},
        // A zero vector: the quotient is 0.
        {Vector3(0, 0, 0), Vector3(1, 2, 3), kPi / 2},
        {Vector3(1, 2, 3), Vector3(0, 0, 0), kPi / 2},
        // Parallel vectors whose quotient rounds past 1 (or -1).
        {Vector3(0.5f, 0.37f * 5, 0.73f), Vector3(0.5f, 0.37f * 5, 0.73f) * 3.0f, 0.0f},
        {Vector3(0.5f, 0.37f * 5, 0.73f), Vector3(0.5f, 0.37f * 5, 0.73f) * -3.0f, kPi},
    };
    for (const auto& c : cases) {
        const float angle = qx::math::angleBetween(c.a, c.b);
        // The bound is loose because the arc cosine is steep near 1. There cos(a) is about 1 - a *
        // a / 2, so a rounding error of 6e-8 in the quotient already turns into an angle of about
        // 3.5e-4.
        EXPECT_NEAR(angle, c.angle, 1e-3f) << c.a.getX() << " " << c.b.getX();
    }
}

TEST(CalculateAngleInterpolation, TakesTheShorterWayRound)
{
    // When the ends are more than pi apart, the lower one is lifted by 2pi, whichever end it is.
    // Both 3 to -3 and -3 to 3 therefore run between 3 and 3.2831855 and meet at 3.1415927. The
    // result is not wrapped again, so t = 1 gives 3.2831855 and not -3. For 7 to 0.5, 7 first
    // becomes 0.7168147, and halfway to 0.5 is 0.6084.
    const struct {
        float from;
        float to;
        float t;
        float result;
    } cases[] = {
        // Through pi: from 3 to -3 + 2pi.
        {3.0f, -3.0f, 0.5f, 3.1415927f},
        {-3.0f, 3.0f, 0.5f, 3.1415927f},
        {3.0f, -3.0f, 1.0f, 3.2831855f},
        // Closer than pi: no wrapping at all, even outside -pi..pi.
        {0.5f, 1.5f, 0.25f, 0.75f},
        {10.0f, 12.0f, 0.5f, 11.0f},
        // Wrapped into -pi..pi first: 6.2 is -0.0831855.
        {0.1f, 6.2f, 0.5f, 0.00840725f},
        {7.0f, 0.5f, 0.5f, 0.60840725f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(qx::math::calculateAngleInterpolationRadians(c.from, c.to, c.t), c.result, 1e-5f)
            << c.from << " -> " << c.to << " at " << c.t;
    }
}

TEST(CalculateAngleInterpolation, EndsForAnyInput)
{
    // An infinite angle has no remainder, and a loop that subtracts 2pi from it would not end. NaN
    // is the expected answer for either end.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(qx::math::calculateAngleInterpolationRadians(inf, 0.0f, 0.5f)));
    EXPECT_TRUE(std::isnan(qx::math::calculateAngleInterpolationRadians(0.0f, -inf, 0.5f)));
    EXPECT_TRUE(std::isnan(
        qx::math::calculateAngleInterpolationRadians(std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.5f)));
    // At this size repeated subtraction of 2pi no longer changes a float.
    const float result = qx::math::calculateAngleInterpolationRadians(1e9f, 0.0f, 0.5f);
    EXPECT_TRUE(std::isfinite(result));
    // Only a bound is checked. Floats near 1e9 are 64 apart, so taking 2pi off rounds back to the
    // same number and the exact remainder says little.
    EXPECT_LE(std::fabs(result), 2 * kPi);
}

TEST(EulerRotation, ZeroAnglesGiveTheIdentity)
{
    ExpectNear(qx::math::eulerRotation(0, 0, 0), Quat(0, 0, 0, 1));
}

TEST(EulerRotation, IsYawNegatedThenPitchThenRoll)
{
    // The first three cases turn about one axis each, which pins the sign of each angle. The last
    // two mix the axes, so a wrong order of the factors shows as well.
    const struct {
        float yaw, pitch, roll;
    } cases[] = {{0.7f, 0, 0}, {0, 0.4f, 0}, {0, 0, -1.2f}, {0.3f, -0.8f, 2.1f}, {-2.5f, 1.1f, 0.6f}};
    for (const auto& c : cases) {
        // A quaternion product applies its rightmost factor first: roll, then pitch, then the
        // negated yaw.
        const Quat expected =
            Quat::rotationY(-c.yaw) * Quat::rotationX(c.pitch) * Quat::rotationZ(c.roll);
        ExpectNear(qx::math::eulerRotation(c.yaw, c.pitch, c.roll), expected);
    }
}

TEST(EulerRotation, TurnsVectorsAsTheAnglesSay)
{
    // Yaw 90 degrees turns about +Y by -90: x goes to +z.
    ExpectNear(Vectormath::Aos::rotate(qx::math::eulerRotation(kPi / 2, 0, 0), Vector3(1, 0, 0)),
               Vector3(0, 0, 1));
    // Roll first (x to y), then pitch (y to z).
    ExpectNear(Vectormath::Aos::rotate(qx::math::eulerRotation(0, kPi / 2, kPi / 2), Vector3(1, 0, 0)),
               Vector3(0, 0, 1));
}

TEST(Matrix4PostRotate, MultipliesOnTheRight)
{
    // Translation then rotation: the rotation applies to the point first.
    Matrix4 m = Matrix4::translation(Vector3(1, 0, 0));
    // The angle is in degrees here, unlike the radians of eulerRotation. The quarter turn takes
    // (1, 0, 0) to (0, 1, 0) and the translation then adds 1 to x, giving (1, 1, 0). Multiplied on
    // the left, the result would be (0, 2, 0).
    qx::math::matrix4PostRotate(m, 90.0f, Vector3(0, 0, 1));
    const Vector4 moved = m * Point3(1, 0, 0);
    ExpectNear(moved.getXYZ(), Vector3(1, 1, 0));

    Matrix4 r = Matrix4::identity();
    // The axis has unit length, as 0.36 + 0.64 = 1, which Quat::rotation needs for the expected
    // value.
    qx::math::matrix4PostRotate(r, -30.0f, Vector3(0.6f, 0, 0.8f));
    const Matrix4 expected = Matrix4::rotation(Quat::rotation(-30.0f * kPi / 180.0f, Vector3(0.6f, 0, 0.8f)));
    ExpectNear(r, expected);
}

TEST(LookAt, BuildsTheViewerFrame)
{
    // The result places the viewer in the world and is not the inverse used as a view matrix:
    // column 3 holds the eye itself, and column 2 points from the target back to the eye.
    const Matrix4 frame = qx::math::lookAt(Point3(0, 0, 10), Point3(0, 0, 0), Vector3(0, 1, 0));
    ExpectNear(frame.getCol(0).getXYZ(), Vector3(1, 0, 0));
    ExpectNear(frame.getCol(1).getXYZ(), Vector3(0, 1, 0));
    ExpectNear(frame.getCol(2).getXYZ(), Vector3(0, 0, 1));
    ExpectNear(frame.getCol(3).getXYZ(), Vector3(0, 0, 10));
    EXPECT_FLOAT_EQ(frame.getCol(3).getW(), 1.0f);
}

TEST(LookAt, LooksDownMinusZAtTheTarget)
{
    // Eye to target is (3, 4, 0), of length 5, so the point 5 units down the frame's -z must land
    // on the target.
    const Point3 eye(1, 2, 3);
    const Point3 target(4, 6, 3);
    // Up neither unit length nor square to the view direction.
    const Matrix4 frame = qx::math::lookAt(eye, target, Vector3(0, 0, 5) + Vector3(0.3f, 0, 0));
    const Vector4 ahead = frame * Point3(0, 0, -5);
    ExpectNear(ahead.getXYZ(), Vector3(4, 6, 3));
    EXPECT_NEAR(Vectormath::Aos::length(frame.getCol(0).getXYZ()), 1.0f, kTolerance);
    EXPECT_NEAR(Vectormath::Aos::dot(frame.getCol(0).getXYZ(), frame.getCol(2).getXYZ()), 0.0f, kTolerance);
    // The second column is squared up against the view direction, but it must still lean towards
    // the given up vector and not away from it.
    EXPECT_GT(frame.getCol(1).getZ(), 0.0f);
}

TEST(LookAt, DegenerateInputStillGivesAFiniteOrthonormalFrame)
{
    // In order: no view direction at all, an up vector parallel to the view, and a zero up vector.
    // In each case a plain cross product would be zero and could not be normalised.
    const struct {
        Point3 eye;
        Point3 target;
        Vector3 up;
    } cases[] = {
        {Point3(1, 1, 1), Point3(1, 1, 1), Vector3(0, 1, 0)},
        {Point3(0, 5, 0), Point3(0, 0, 0), Vector3(0, 1, 0)},
        {Point3(0, 0, 0), Point3(0, 0, -2), Vector3(0, 0, 0)},
    };
    for (const auto& c : cases) {
        const Matrix4 frame = qx::math::lookAt(c.eye, c.target, c.up);
        for (int i = 0; i < 3; ++i) {
            const Vector3 axis = frame.getCol(i).getXYZ();
            EXPECT_NEAR(Vectormath::Aos::length(axis), 1.0f, kTolerance) << "column " << i;
            // The wrap from column 2 back to column 0 covers the three pairs of axes in three
            // steps.
            EXPECT_NEAR(Vectormath::Aos::dot(axis, frame.getCol((i + 1) % 3).getXYZ()), 0.0f, kTolerance);
        }
        ExpectNear(frame.getCol(3).getXYZ(), Vector3(c.eye.getX(), c.eye.getY(), c.eye.getZ()));
    }
}

TEST(WorldToScreen, MapsNormalisedCoordinatesToPixels)
{
    const Matrix4 identity = Matrix4::identity();
    // Pixels count downwards from the top: x becomes (x + 1) / 2 * width and y becomes (1 - y) / 2
    // * height. So y = 1 gives row 0 and y = -1 gives row 480. Depth is passed through unscaled.
    const struct {
        Vector3 point;
        Vector3 screen;
    } cases[] = {
        {Vector3(0, 0, 0.5f), Vector3(160, 240, 0.5f)},
        {Vector3(0, 1, 0), Vector3(160, 0, 0)},
        {Vector3(-1, -1, 0), Vector3(0, 480, 0)},
        {Vector3(1, 0, -0.25f), Vector3(320, 240, -0.25f)},
    };
    for (const auto& c : cases)
        ExpectNear(qx::math::worldToScreen(c.point, 320, 480, identity), c.screen);
}

TEST(WorldToScreen, DividesXAndYButNotZByW)
{
    Matrix4 m = Matrix4::identity();
    // This makes w = 2 for the point. x becomes 0.5 and lands on 1.5 / 2 * 100 = 75, y becomes 0.5
    // and lands on 0.5 / 2 * 50 = 12.5, and z stays 7 where a full divide would give 3.5.
    m.setElem(3, 3, 2.0f);
    ExpectNear(qx::math::worldToScreen(Vector3(1, 1, 7), 100, 50, m), Vector3(75, 12.5f, 7));
}

TEST(CopyMatrix4ToFloatArray, WritesRowByRow)
{
    Matrix4 m;
    // setElem takes the column first. Each element gets its own value, such as 12 for row 1,
    // column 2, so a transposed copy would show 21 in its place.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            m.setElem(column, row, static_cast<float>(10 * row + column));
    }
    float out[16];
    qx::math::copyMatrix4ToFloatArray(m, out);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(out[4 * row + column], static_cast<float>(10 * row + column));
    }
}

}  // namespace
