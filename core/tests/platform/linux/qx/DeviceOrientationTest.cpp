#include "platform/linux/qx/DeviceOrientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qx/Orientation.h"

namespace {

TEST(DeviceOrientationTest, AnglesFollowTheDeviceAndKeepTheLastForUnknownPositions)
{
    struct Step {
        int device;
        int statusBar;
        int expectedDegrees;
    };
    // One device across the steps: unknown and flat positions remember.
    const Step steps[] = {
        {0, 1, 90},   // nothing recognised yet
        {4, 1, -90}, {0, 1, -90}, {1, 1, 0}, {2, 1, 180}, {3, 1, 90},
        {5, 2, 180},  // face up: the status bar decides
        {6, 4, -90}, {5, 9, -90},  // an unknown status bar keeps the last
        {42, 1, -90},
    };
    qx::DeviceOrientation device(768.7f, 1024.2f);
    for (const Step& s : steps) {
        device.SetStatusBarOrientation(s.statusBar);
        const boost::shared_ptr<qx::Orientation> o = qx::createCompatibleOrientation(device, s.device);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->GetAngle(), s.expectedDegrees) << "device " << s.device;
        EXPECT_EQ(device.GetPreviousDegrees(), s.expectedDegrees);
    }
    // Bounds truncated to whole points, portrait as given.
    const boost::shared_ptr<qx::Orientation> portrait = device.CreateCompatibleOrientation(1);
    EXPECT_EQ(portrait->GetWidth(), 768);
    EXPECT_EQ(portrait->GetHeight(), 1024);
}

TEST(DeviceOrientationTest, BadValuesAreRefusedAndLeaveTheOldOnes)
{
    qx::DeviceOrientation device(320.0f, 480.0f);
    ASSERT_TRUE(device.SetOrientation(3));
    for (int value : {-1, 7})
        EXPECT_FALSE(device.SetOrientation(value));
    EXPECT_EQ(device.GetOrientation(), 3);
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {0.0f, -5.0f, std::nanf(""), inf, 1e9f})
        EXPECT_FALSE(device.SetScreenBounds(bad, 480.0f)) << bad;
    EXPECT_EQ(device.CreateCompatibleOrientation(1)->GetWidth(), 320);
}

}  // namespace
