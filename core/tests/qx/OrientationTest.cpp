/*
 * Checks how a screen turned by an angle reports its size, moves integer points and builds the
 * matching matrix. The first test runs one fixed portrait screen through several angles and sends
 * the same point through both Transform and GetTransform. The second covers the landscape
 * factories, which pick the angle from the width and height they are given.
 */
#include "qx/Orientation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The device's untransformed (portrait) screen.
constexpr int32_t kScreenWidth = 768;
constexpr int32_t kScreenHeight = 1024;

TEST(OrientationTest, EachAngleTurnsTheSizeAndMapsPointsExactly)
{
    // x and y are the point before the turn, mappedX and mappedY after it. At 90 degrees the
    // result is (y, 768 - x), so (100, 200) gives (200, 668); at -90 it is (1024 - y, x), giving
    // (824, 100); at 180 both are subtracted from the size. 45 is kept as the angle but neither
    // turns the size nor moves the point.
    struct Case {
        int32_t angle;
        int32_t width, height;
        int32_t x, y;
        int32_t mappedX, mappedY;
    };
    // Several rows have a result that the float matrix lands just below, so
    // truncating it would come out one pixel short.
    const Case cases[] = {
        {0, 768, 1024, 100, 200, 100, 200},
        {0, 768, 1024, 767, 1023, 767, 1023},
        {90, 1024, 768, 100, 200, 200, 668},
        {90, 1024, 768, 0, 0, 0, 768},
        {90, 1024, 768, 767, 1023, 1023, 1},
        {90, 1024, 768, 333, 777, 777, 435},
        {-90, 1024, 768, 0, 0, 1024, 0},
        {-90, 1024, 768, 100, 200, 824, 100},
        {-90, 1024, 768, 767, 1023, 1, 767},
        {-90, 1024, 768, 333, 777, 247, 333},
        {180, 768, 1024, 0, 0, 768, 1024},
        {180, 768, 1024, 100, 200, 668, 824},
        {180, 768, 1024, 767, 1023, 1, 1},
        {45, 768, 1024, 100, 200, 100, 200},
    };
    for (const Case& c : cases) {
        const qx::Orientation orientation(kScreenWidth, kScreenHeight, c.angle);
        EXPECT_EQ(orientation.GetAngle(), c.angle);
        EXPECT_EQ(orientation.GetWidth(), c.width) << c.angle;
        EXPECT_EQ(orientation.GetHeight(), c.height) << c.angle;
        int32_t x = c.x;
        int32_t y = c.y;
        // Transform overwrites its arguments, so it gets copies and the case keeps the original
        // point for the messages and the matrix check.
        orientation.Transform(x, y);
        EXPECT_EQ(x, c.mappedX) << "angle " << c.angle << " point " << c.x << "," << c.y;
        EXPECT_EQ(y, c.mappedY) << "angle " << c.angle << " point " << c.x << "," << c.y;

        // The matrix handed to the renderer agrees to well under a pixel.
        const Vectormath::Aos::Vector4 p = orientation.GetTransform() *
            Vectormath::Aos::Vector4(static_cast<float>(c.x), static_cast<float>(c.y), 0.0f, 1.0f);
        EXPECT_NEAR(p.getX(), static_cast<float>(c.mappedX), 1e-3f) << c.angle;
        EXPECT_NEAR(p.getY(), static_cast<float>(c.mappedY), 1e-3f) << c.angle;
    }
}

TEST(OrientationTest, LandscapeChoicesTurnOnlyAPortraitScreen)
{
    struct Case {
        bool left;
        int32_t width, height;
        int32_t angle, turnedWidth, turnedHeight;
    };
    // A square counts as portrait and is turned; a screen wider than it is high gets angle 0 from
    // either factory.
    const Case cases[] = {
        {true, 768, 1024, 90, 1024, 768},
        {true, 1024, 768, 0, 1024, 768},
        {false, 768, 1024, -90, 1024, 768},
        {false, 1024, 768, 0, 1024, 768},
        {true, 768, 768, 90, 768, 768},
    };
    for (const Case& c : cases) {
        const auto orientation = c.left ? qx::Orientation::GetLandscapeLeft(c.width, c.height)
                                        : qx::Orientation::GetLandscapeRight(c.width, c.height);
        // Stops the test on a null result, which the next lines would dereference.
        ASSERT_TRUE(orientation);
        EXPECT_EQ(orientation->GetAngle(), c.angle) << c.width << "x" << c.height;
        EXPECT_EQ(orientation->GetWidth(), c.turnedWidth);
        EXPECT_EQ(orientation->GetHeight(), c.turnedHeight);
    }
    // Angle 0 must give exactly the identity, hence the comparison without a tolerance.
    const auto unturned = qx::Orientation::GetLandscapeLeft(1024, 768);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(unturned->GetTransform().getElem(c, r), c == r ? 1.0f : 0.0f);
}

}  // namespace
