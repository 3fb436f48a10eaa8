/*
 * Checks that the achievements log has its expected name, is enabled and passes its lines on to
 * the info channel, whose output is captured from stderr.
 */
#include "zarn/gamedata/records/AchievementsLog.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Captured.h"

namespace {

TEST(AchievementsLogTest, LinesGoOnToTheInfoChannel)
{
    EXPECT_EQ(qx::StringToStdString(zarn::gamedata::achievementLog.GetName()), "Achievements");
    EXPECT_EQ(zarn::gamedata::achievementLog.GetListener(), &qx::log::info);
    ASSERT_TRUE(zarn::gamedata::achievementLog.IsEnabled());
    // The info channel is shared by the whole program, so its state is kept here and put back
    // after the capture.
    const bool infoEnabled = qx::log::info.IsEnabled();
    qx::log::info.SetEnabled(true);
    const std::string log =
        qx::testsupport::CapturedStderr([] { QX_LOG(zarn::gamedata::achievementLog) << "level 2 reached\n"; });
    qx::log::info.SetEnabled(infoEnabled);
    EXPECT_NE(log.find("level 2 reached"), std::string::npos) << log;
}

}  // namespace
