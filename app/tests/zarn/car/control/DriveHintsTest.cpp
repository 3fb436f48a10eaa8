#include "zarn/car/control/DriveHints.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Captured.h"
#include "support/EnvironmentSwitch.h"
#include "zarn/car/simulation/RaycastDriver.h"

namespace cartest {
namespace {

using zarn::car::DriveHints;

TEST(DriveHintsTest, OnlyAOneInTheEnvironmentAsksForTheHints)
{
    qx::testsupport::ExpectOnlyAOneTurnsOn("ZARN_DRIVE_HINTS", &DriveHints::IsWanted);
}

// No race, or a driver without a car on a track: nothing is hinted, and
// no line is logged.
TEST(DriveHintsTest, WithoutACarOnATrackThereIsNoHint)
{
    DriveHints hints;
    const boost::shared_ptr<zarn::car::RaycastDriver> none;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        for (int frame = 0; frame < 30; ++frame)
            EXPECT_FALSE(hints.Update(none, 16));
    });
    EXPECT_EQ(std::string::npos, log.find("drive hints")) << log;
    EXPECT_EQ(0.0f, hints.GetLastSteer());
}

}  // namespace
}  // namespace cartest
