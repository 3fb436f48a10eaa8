#include "platform/linux/qx/PadStick.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using qx::PadStick;

PadStick::Settings Stick(double deadZone, double curve)
{
    PadStick::Settings settings;
    settings.deadZone = deadZone;
    settings.curve = curve;
    return settings;
}

TEST(PadStickTest, TheDeadZoneCountsForNothingAndTheCurveBendsTheRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value, deadZone, curve, share;
    } cases[] = {
        {0.0, 0.2, 1.0, 0.0},
        {0.2, 0.2, 1.0, 0.0},     // the edge of the dead zone is still in it
        {-0.15, 0.2, 1.0, 0.0},
        {0.6, 0.2, 1.0, 0.5},     // straight: the rest spread over 0 to 1
        {-0.6, 0.2, 1.0, -0.5},
        {0.6, 0.2, 2.0, 0.25},    // squared: gentler near the middle
        {1.0, 0.2, 2.0, 1.0},
        {1.5, 0.2, 1.0, 1.0},     // beyond the end is the end
        {-7.0, 0.2, 1.0, -1.0},
        {0.5, 0.0, 1.0, 0.5},
        {nan, 0.2, 1.0, 0.0},
        {0.6, 0.95, 1.0, 0.0},    // settings out of range steer nothing
        {0.6, 0.2, 0.1, 0.0},
        {0.6, nan, 1.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.share, PadStick::Share(c.value, Stick(c.deadZone, c.curve)), 1e-9)
            << c.value << " dead zone " << c.deadZone << " curve " << c.curve;
    EXPECT_TRUE(PadStick::IsValid(PadStick::Settings()));
    EXPECT_EQ(1.0, PadStick::FromAxis(32767));
    EXPECT_EQ(-1.0, PadStick::FromAxis(-32768));
    EXPECT_EQ(0.0, PadStick::FromAxis(0));
}

}  // namespace
