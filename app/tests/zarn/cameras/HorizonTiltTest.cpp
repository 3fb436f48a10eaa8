/*
 * Checks how HorizonTilt turns a device's roll and pitch into a camera tilt. Each Update, given
 * milliseconds, first eases a filtered roll in degrees toward the reading, then mixes it, scaled
 * by pitch, with the previous tilt, which is held in radians. A separate weight moves toward a
 * target at a rate per second; the tilt tests never set it. Expected values are recomputed from
 * the formulas, so changing a filter or mix constant means changing them here too.
 */
#include "zarn/cameras/HorizonTilt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "zarn/cameras/IDeviceTilt.h"

namespace zarn {
namespace cameras {
namespace {

constexpr double kPi = 3.14159265358979323846;

class FixedDeviceTilt : public IDeviceTilt {
public:
    FixedDeviceTilt(float r, float p) : roll(r), pitch(p) {}
    float GetRoll() const override { return roll; }
    float GetPitch() const override { return pitch; }
    // Public and mutable so a test can change the reading between updates.
    float roll;
    float pitch;
};

struct Tilted {
    HorizonTilt tilt;
    // The same object the tilt reads from, kept so that writes to it reach the next Update.
    boost::shared_ptr<FixedDeviceTilt> device;

    Tilted(float roll, float pitch) : device(boost::make_shared<FixedDeviceTilt>(roll, pitch))
    {
        tilt.SetDeviceTilt(device);
    }
};

TEST(HorizonTilt, WeightMovesAtItsRateWithoutPassingTheTarget)
{
    HorizonTilt tilt;
    tilt.SetTargetWeight(1.0f, 1.0f);
    tilt.Update(250);
    EXPECT_FLOAT_EQ(0.25f, tilt.GetWeight());
    // A full second at rate 1 would reach 1.25, so this step shows the stop at the target.
    tilt.Update(1000);
    EXPECT_FLOAT_EQ(1.0f, tilt.GetWeight());
    tilt.SetTargetWeight(0.0f, 2.0f);
    tilt.Update(100);
    EXPECT_FLOAT_EQ(0.8f, tilt.GetWeight());
    tilt.Update(1000);
    EXPECT_FLOAT_EQ(0.0f, tilt.GetWeight());
}

TEST(HorizonTilt, FirstUpdateFollowsTheFilterAndTheMix)
{
    Tilted t(20.0f, 90.0f);
    t.tilt.Update(100);
    // The share of the old value left after t seconds is 0.0001^t: at 0.1 s about 0.398 remains,
    // so the filtered roll is about 12.04 degrees.
    const double filtered = 20.0 * (1.0 - std::pow(0.0001, 0.1f));
    EXPECT_NEAR(filtered, t.tilt.GetFilteredRoll(), 1e-4);
    EXPECT_NEAR(0.3 * filtered * kPi / 180.0, t.tilt.GetTilt(), 1e-6);
    const double previous = t.tilt.GetTilt();

    t.tilt.Update(100);
    const double filtered2 = t.tilt.GetFilteredRoll();
    // The previous tilt is in radians, and 40.107 is 0.7 * 180 / pi, so after the conversion the
    // mix is 0.3 of the new roll plus 0.7 of the old tilt.
    EXPECT_NEAR((0.3 * filtered2 + 40.10704497613871 * previous) * kPi / 180.0, t.tilt.GetTilt(), 1e-6);
}

TEST(HorizonTilt, AfterOneSecondTheFilteredRollKeepsOneTenThousandthOfItsOldValue)
{
    Tilted t(10.0f, 90.0f);
    t.tilt.Update(1000);
    EXPECT_NEAR(10.0 * (1.0 - 0.0001), t.tilt.GetFilteredRoll(), 1e-4);
}

TEST(HorizonTilt, SettlesAtTheFullRollWhenUpright)
{
    // The fixed point of c = 0.3 r + 0.7 c is c = r.
    Tilted t(15.0f, 90.0f);
    for (int i = 0; i < 600; ++i)
        t.tilt.Update(33);
    EXPECT_NEAR(15.0 * kPi / 180.0, t.tilt.GetTilt(), 1e-4);
}

struct PitchCase {
    const char* name;
    float pitch;
    // Linear in pitch on both sides of 90: 45 / 90 and (180 - 135) / 90 both give 0.5, where a
    // sine would give 0.707.
    float share;  // of the upright tilt
};

class HorizonTiltByPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(HorizonTiltByPitch, ScalesTheRollByThePitch)
{
    Tilted t(30.0f, GetParam().pitch);
    t.tilt.Update(100);
    // On the first update the previous tilt is zero, so only the 0.3 term remains and the pitch
    // share can be checked alone.
    const double upright = 0.3 * t.tilt.GetFilteredRoll() * kPi / 180.0;
    EXPECT_NEAR(upright * GetParam().share, t.tilt.GetTilt(), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Pitches, HorizonTiltByPitch,
                         ::testing::Values(PitchCase{"FlatOnATable", 0.0f, 0.0f}, PitchCase{"HalfRaised", 45.0f, 0.5f},
                                           PitchCase{"Upright", 90.0f, 1.0f},
                                           PitchCase{"LeaningBackPastUpright", 135.0f, 0.5f},
                                           PitchCase{"UpsideDownFlat", 180.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<PitchCase>& param) { return std::string(param.param.name); });

TEST(HorizonTilt, FlatDeviceGivesNoTiltWhateverTheRoll)
{
    for (float roll : {-170.0f, -45.0f, 0.0f, 60.0f, 179.0f}) {
        Tilted t(roll, 0.0f);
        for (int i = 0; i < 50; ++i)
            t.tilt.Update(33);
        EXPECT_EQ(0.0f, t.tilt.GetTilt()) << roll;
    }
}

TEST(HorizonTilt, WithoutADeviceStaysLevel)
{
    HorizonTilt tilt;
    tilt.Update(500);
    EXPECT_EQ(0.0f, tilt.GetTilt());
    EXPECT_EQ(0.0f, tilt.GetFilteredRoll());
}

TEST(HorizonTilt, NonFiniteReadingKeepsTheTilt)
{
    Tilted t(20.0f, 90.0f);
    t.tilt.Update(100);
    const float tilt = t.tilt.GetTilt();
    const float filtered = t.tilt.GetFilteredRoll();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        t.device->roll = bad;
        t.tilt.Update(100);
        EXPECT_EQ(tilt, t.tilt.GetTilt());
        EXPECT_EQ(filtered, t.tilt.GetFilteredRoll());
        // Restored so that the next update has pitch as its only bad reading.
        t.device->roll = 20.0f;
        t.device->pitch = bad;
        t.tilt.Update(100);
        EXPECT_EQ(tilt, t.tilt.GetTilt());
        t.device->pitch = 90.0f;
    }
}

TEST(HorizonTilt, BadTargetWeightIsRefused)
{
    HorizonTilt tilt;
    tilt.SetTargetWeight(1.0f, 1.0f);
    tilt.SetTargetWeight(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    tilt.SetTargetWeight(0.0f, -1.0f);
    tilt.SetTargetWeight(0.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(1.0f, tilt.GetTargetWeight());
    // Reaching exactly 0.5 shows that the refused calls left the rate of 1 per second in place as
    // well as the target.
    tilt.Update(500);
    EXPECT_FLOAT_EQ(0.5f, tilt.GetWeight());
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
