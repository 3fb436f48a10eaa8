/*
 * Checks feats that earn points while they last: points are banked interval by interval during
 * updates and paid once, times the combo multiplier, when the feat ends. The rig's manager drives
 * the frames and keeps the combo timer and multiplier, while the scene's list of rewarded points
 * records what was paid. The end can come from OnEndAction or from the manager when the race is
 * over.
 */
#include "zarn/driveractions/DriverActionAccumulative.h"

#include <gtest/gtest.h>

#include "DriverActionDoubles.h"

namespace actiontest {
namespace {

using Messages = std::vector<RecordingMessages::Message>;

class DriverActionAccumulativeTest : public ::testing::Test {
protected:
    ActionRig rig;
};

TEST_F(DriverActionAccumulativeTest, BanksAnIntervalAtATimeAndPaysAtTheEnd)
{
    const auto drift = rig.Feat(L"DriftAction", 15, 0.1f);
    drift->OnBeginAction();
    EXPECT_TRUE(drift->IsTriggered());
    EXPECT_TRUE(drift->IsAccumulative());
    rig.Run(10, 50);  // 0.5 s: five intervals
    EXPECT_EQ(75, drift->GetAccumulatedPoints());
    EXPECT_EQ(75, drift->GetDisplayPoints());
    EXPECT_NEAR(0.5f, drift->GetElapsedTime(), 1e-5f);
    // The interval restarted the timer within this frame's update, before
    // the frame's own step was taken off.
    EXPECT_FLOAT_EQ(3.45f, rig.manager->GetComboTimer()) << "each interval keeps the combo alive";
    EXPECT_EQ(0, rig.manager->GetComboMultiplier()) << "nothing paid while it runs";
    // The message follows the growing points every frame.
    ASSERT_EQ(10u, rig.messages->messages.size());
    // Two frames of 50 ms complete the first 0.1 s interval, so the second message already shows
    // 15 points.
    EXPECT_EQ((RecordingMessages::Message{L"MSG_DriftAction", 15}), rig.messages->messages[1]);
    EXPECT_EQ((RecordingMessages::Message{L"MSG_DriftAction", 75}), rig.messages->messages.back());

    drift->OnEndAction();
    EXPECT_FALSE(drift->IsTriggered());
    EXPECT_EQ(1, rig.manager->GetComboMultiplier());
    EXPECT_EQ((std::vector<int>{75}), rig.scene->rewardedPoints);
    drift->OnEndAction();
    EXPECT_EQ(1u, rig.scene->rewardedPoints.size()) << "ends once";
}

TEST_F(DriverActionAccumulativeTest, AtMostOneIntervalIsBankedInALongFrame)
{
    const auto feat = rig.Feat(L"GrindAction", 15, 0.3f);
    feat->OnBeginAction();
    rig.Run(1, 1000);
    // A frame of 1 s covers three intervals of 0.3 s, yet one is banked; the other 0.7 s stays in
    // the timer.
    EXPECT_EQ(15, feat->GetAccumulatedPoints());
    EXPECT_NEAR(0.7f, feat->GetIterationTimer(), 1e-5f);
}

TEST_F(DriverActionAccumulativeTest, BeginningAgainWhileRunningKeepsTheBankedPoints)
{
    const auto feat = rig.Feat(L"NitroAction", 5, 0.2f);
    feat->OnBeginAction();
    rig.Run(2, 200);
    // Two intervals at 5 points are banked by now; a fresh start would put the 10 back to 0.
    feat->OnBeginAction();
    EXPECT_EQ(10, feat->GetAccumulatedPoints());
}

TEST_F(DriverActionAccumulativeTest, AFeatEndingWithNothingBankedPaysNothingAndKeepsTheTimer)
{
    const auto nudge = rig.Action(L"NudgeAction", 150);
    const auto feat = rig.Feat(L"DriftAction", 15, 1.0f);
    nudge->OnActionTrigger();
    rig.Run(10, 100);
    feat->OnBeginAction();
    // This is 0.1 s of a 1 s interval, so the feat ends with nothing banked.
    rig.Run(1, 100);
    const float timer = rig.manager->GetComboTimer();
    feat->OnEndAction();
    EXPECT_EQ(1, rig.manager->GetComboMultiplier());
    EXPECT_FALSE(feat->IsCountedInCombo());
    EXPECT_FLOAT_EQ(timer, rig.manager->GetComboTimer());
    EXPECT_EQ((std::vector<int>{150}), rig.scene->rewardedPoints);
}

TEST_F(DriverActionAccumulativeTest, AFeatRunningAtTheRaceEndIsPaidByOnRaceEnded)
{
    const auto nudge = rig.Action(L"NudgeAction", 150);
    const auto feat = rig.Feat(L"DriftAction", 15, 0.1f);
    nudge->OnActionTrigger();
    feat->OnBeginAction();
    rig.Run(3, 100);
    rig.manager->OnRaceEnded();
    EXPECT_FALSE(feat->IsTriggered());
    EXPECT_EQ(2, rig.manager->GetComboMultiplier());
    // Three intervals bank 45, paid as the combo's second action at 2 x 45 = 90.
    EXPECT_EQ((std::vector<int>{150, 90}), rig.scene->rewardedPoints);
    EXPECT_EQ(240, rig.manager->GetBountyTotal());
}

TEST_F(DriverActionAccumulativeTest, WithTheManagerGoneTheEndOnlyClearsTheFlag)
{
    // Built here and updated by hand below, since after the reset the rig has no manager to run
    // frames.
    const auto feat = boost::make_shared<ScriptedFeat>(rig.scene, rig.manager, L"DriftAction", 15, 0.1f);
    feat->OnBeginAction();
    rig.manager.reset();
    feat->OnUpdate(qx::Timestep(100));
    feat->OnEndAction();
    EXPECT_FALSE(feat->IsTriggered());
    EXPECT_TRUE(rig.scene->rewardedPoints.empty());
}

}  // namespace
}  // namespace actiontest
