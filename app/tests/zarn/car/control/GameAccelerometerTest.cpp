// The tilt angle the game steers by: the formula over readings in every
// direction, the reading rate per tier, and readings that must not reach
// the steering (none, NaN, infinite).

#include "zarn/car/control/GameAccelerometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/Captured.h"
#include "support/FakeAccelerometer.h"

namespace {

using zarn::car::GameAccelerometer;

struct AngleCase {
    const char* name;
    float x, y, z;
    float degrees;
};

// gtest finds this by argument-dependent lookup and prints the row's name when a case fails.
void PrintTo(const AngleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each reading is checked along two routes: fed through the device and Update, and passed straight
// to the static formula.
class GameAccelerometerAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(GameAccelerometerAngleTest, UpdateStoresTheRollOfTheReading)
{
    const AngleCase& c = GetParam();
    // The fake device must exist before the accelerometer, which sets the reading rate on it
    // during construction.
    qx::testsupport::FakeAccelerometer device;
    GameAccelerometer accelerometer(3);
    device.Feed(c.x, c.y, c.z);
    accelerometer.Update();
    EXPECT_NEAR(accelerometer.GetDrivingAngleDegrees(), c.degrees, 1e-3f);
    EXPECT_NEAR(GameAccelerometer::DrivingAngleDegrees(Vectormath::Aos::Vector3(c.x, c.y, c.z)), c.degrees, 1e-3f);
}

// Together with 0.5 this makes a reading of length 1, since 0.25 + 0.75 = 1, tilted by 30 degrees.
const float kHalfRootThree = std::sqrt(3.0f) / 2.0f;

// The angles fit the negated arcsine of x over the length: for (2, 0, -2) that is 2 / 2.83 =
// 0.707, so -45. A reading of length 0.15 or less counts as too weak and gives -90 whatever its
// direction; (0, 0, -0.15) would otherwise be flat. Almost along x the exact angle is about
// -89.992, outside the tolerance, so the tiny y must not count.
INSTANTIATE_TEST_SUITE_P(Readings, GameAccelerometerAngleTest,
                         ::testing::Values(AngleCase{"flat", 0.0f, 0.0f, -1.0f, 0.0f},
                                           AngleCase{"upright", 0.0f, -1.0f, 0.0f, 0.0f},
                                           AngleCase{"onPositiveEdge", 1.0f, 0.0f, 0.0f, -90.0f},
                                           AngleCase{"onNegativeEdge", -1.0f, 0.0f, 0.0f, 90.0f},
                                           AngleCase{"rolled30", 0.5f, 0.0f, -kHalfRootThree, -30.0f},
                                           AngleCase{"rolledBack30", -0.5f, -kHalfRootThree, 0.0f, 30.0f},
                                           // The length counts, not the x part alone.
                                           AngleCase{"strongShake", 2.0f, 0.0f, -2.0f, -45.0f},
                                           AngleCase{"almostAlongX", 0.7f, 1e-4f, 0.0f, -90.0f},
                                           AngleCase{"weak", 0.1f, 0.0f, 0.05f, -90.0f},
                                           AngleCase{"atWeakLimit", 0.0f, 0.0f, -0.15f, -90.0f},
                                           AngleCase{"none", 0.0f, 0.0f, 0.0f, -90.0f}),
                         [](const ::testing::TestParamInfo<AngleCase>& param) { return param.param.name; });

// The rate is set by the constructor, without any Update. Both objects share one device, so the
// later one overrides the rate: tier 0 asks for 15, tier 2 for 30.
TEST(GameAccelerometerTest, ReadingRateFollowsTheTier)
{
    qx::testsupport::FakeAccelerometer device;
    GameAccelerometer weakest(0);
    EXPECT_EQ(device.GetFrequency(), 15.0f);
    EXPECT_EQ(device.bufferSize, 1);
    GameAccelerometer other(2);
    EXPECT_EQ(device.GetFrequency(), 30.0f);
}

TEST(GameAccelerometerTest, NoNewReadingKeepsTheLastAngle)
{
    qx::testsupport::FakeAccelerometer device;
    GameAccelerometer accelerometer(3);
    EXPECT_EQ(accelerometer.GetDrivingAngleDegrees(), -90.0f);
    // This reading gives +90, the opposite of the starting -90, so a second Update that fell back
    // to the start would be noticed.
    device.Feed(-1.0f, 0.0f, 0.0f);
    accelerometer.Update();
    accelerometer.Update();
    EXPECT_NEAR(accelerometer.GetDrivingAngleDegrees(), 90.0f, 1e-3f);
}

TEST(GameAccelerometerTest, NoDeviceIsNoReading)
{
    qx::IAccelerometer* previous = qx::IAccelerometer::GetAccelerometer();
    qx::IAccelerometer::SetAccelerometer(nullptr);
    GameAccelerometer accelerometer(3);
    accelerometer.Update();
    EXPECT_EQ(accelerometer.GetDrivingAngleDegrees(), -90.0f);
    // The device is global, so the previous one is put back for the tests that follow.
    qx::IAccelerometer::SetAccelerometer(previous);
}

TEST(GameAccelerometerTest, ReadingsThatAreNotFiniteAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last row needs a check of the reading itself: 0 divided by an infinite length is 0,
    // which would pass for a level device.
    const float bad[][3] = {{nan, 0.0f, -1.0f}, {0.0f, nan, -1.0f}, {0.0f, 0.0f, nan}, {inf, 0.0f, 0.0f},
                            {0.0f, -inf, 0.0f}};
    for (const auto& reading : bad) {
        qx::testsupport::FakeAccelerometer device;
        GameAccelerometer accelerometer(3);
        // Sets a known angle of -30 first, so a refused reading can be told from a reset to -90.
        device.Feed(0.5f, 0.0f, -kHalfRootThree);
        accelerometer.Update();
        device.Feed(reading[0], reading[1], reading[2]);
        const std::string log = qx::testsupport::CapturedStderr([&] { accelerometer.Update(); });
        EXPECT_NE(log.find("Update: refused, not finite"), std::string::npos) << log;
        EXPECT_NEAR(accelerometer.GetDrivingAngleDegrees(), -30.0f, 1e-3f);
        // The next good reading steers again.
        device.Feed(0.0f, 0.0f, -1.0f);
        accelerometer.Update();
        EXPECT_NEAR(accelerometer.GetDrivingAngleDegrees(), 0.0f, 1e-3f);
    }
}

// Roll is the driving angle under another name. The pitch values fit the angle between the reading
// and the negative z axis: tipped by 30, the arccosine of 0.866 is 30, and face down gives 180.
// The free fall row has a length of about 0.12, too weak to use, so it gets the fixed pair -90 and
// 0.
TEST(GameAccelerometerTest, RollAndPitchOfTheDevice)
{
    struct Case {
        const char* name;
        float x, y, z;
        float roll;
        float pitch;
    };
    const Case cases[] = {
        {"free fall", 0.05f, 0.05f, -0.1f, -90.0f, 0.0f},
        {"flat", 0.0f, 0.0f, -1.0f, 0.0f, 0.0f},
        {"upright", 0.0f, -1.0f, 0.0f, 0.0f, 90.0f},
        {"face down", 0.0f, 0.0f, 1.0f, 0.0f, 180.0f},
        {"on its edge", 1.0f, 0.0f, 0.0f, -90.0f, 90.0f},
        {"tipped 30", 0.0f, -0.5f, -kHalfRootThree, 0.0f, 30.0f},
        {"strong shake along x", 3.0f, 0.0f, 0.0f, -90.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qx::testsupport::FakeAccelerometer device;
        GameAccelerometer accelerometer(3);
        device.Feed(c.x, c.y, c.z);
        accelerometer.Update();
        EXPECT_NEAR(c.roll, accelerometer.GetRoll(), 1e-3f);
        EXPECT_NEAR(c.pitch, accelerometer.GetPitch(), 1e-3f);
        EXPECT_EQ(accelerometer.GetRoll(), accelerometer.GetDrivingAngleDegrees());
    }
}

// The starting values equal those of the free fall row above, so a caller can't tell the two
// states apart by roll and pitch.
TEST(GameAccelerometerTest, BeforeAnyReadingTheDeviceCountsAsFalling)
{
    qx::testsupport::FakeAccelerometer device;
    GameAccelerometer accelerometer(1);
    EXPECT_EQ(-90.0f, accelerometer.GetRoll());
    EXPECT_EQ(0.0f, accelerometer.GetPitch());
    EXPECT_EQ(30.0f, device.GetFrequency());
}

// Repeated calls must return the same object, so that all callers read one angle.
TEST(GameAccelerometerTest, OneInstanceForTheGame)
{
    GameAccelerometer* first = GameAccelerometer::GetGameAccelerometer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GameAccelerometer::GetGameAccelerometer(), first);
}

}  // namespace
