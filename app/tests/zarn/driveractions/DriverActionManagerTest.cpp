/*
 * Checks how the driver action manager turns action triggers into a combo multiplier, a bounty and
 * HUD messages, and when it lets its actions update. Scripted actions are triggered directly or
 * inside a frame; the manager multiplies their points, adds the product to the bounty and hands it
 * to the recorders for the scene and the gadget manager, which the tests read back. Time passes
 * only through Run, while EnterState and the tutorial methods switch the updates on and off. The
 * tuning table outlives a single test, so a test that changes it has to put the old value back.
 */
#include "zarn/driveractions/DriverActionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverActionDoubles.h"
#include "zarn/debug/Tweaks.h"

namespace actiontest {
namespace {

using Messages = std::vector<RecordingMessages::Message>;

// GoogleTest builds a new fixture for each test, so combo, bounty and recordings start empty. The
// rig's constructor has already posted the in-race state, which is why actions update in Run
// without further setup.
class DriverActionManagerTest : public ::testing::Test {
protected:
    ActionRig rig;
};

TEST_F(DriverActionManagerTest, ADifferentActionWithinTheComboPaysAtTheRaisedMultiplier)
{
    const auto nearMiss = rig.Action(L"NearMissAction", 200);
    const auto nudge = rig.Action(L"NudgeAction", 150);
    nearMiss->OnActionTrigger();
    EXPECT_EQ(1, rig.manager->GetComboMultiplier());
    rig.Run(30, 33);  // about 1 s later
    nudge->OnActionTrigger();

    // The first trigger lifts the multiplier from 0 to 1 and pays 200 * 1. The nudge lifts it to 2
    // before it is paid, giving 150 * 2 = 300 and a bounty of 500. Scene and gadget manager both
    // receive the multiplied amounts, and the timer is back at the full 3.5 s although 30 * 33 ms
    // = 0.99 s had run off.
    EXPECT_EQ(2, rig.manager->GetComboMultiplier());
    EXPECT_EQ(500, rig.manager->GetBountyTotal());
    EXPECT_EQ((std::vector<int>{200, 300}), rig.scene->rewardedPoints);
    EXPECT_EQ((std::vector<int>{200, 300}), rig.powerUps->chargedPoints);
    EXPECT_FLOAT_EQ(3.5f, rig.manager->GetComboTimer());
}

TEST_F(DriverActionManagerTest, TheSameActionAgainDoesNotRaiseTheMultiplier)
{
    const auto nearMiss = rig.Action(L"NearMissAction", 200);
    nearMiss->OnActionTrigger();
    rig.Run(10, 33);
    // The action is already counted in the running combo, so the multiplier stays at 1, but the
    // payment itself still goes through as 200 * 1.
    nearMiss->OnActionTrigger();
    EXPECT_EQ(1, rig.manager->GetComboMultiplier());
    EXPECT_EQ((std::vector<int>{200, 200}), rig.scene->rewardedPoints);
}

TEST_F(DriverActionManagerTest, AfterTheTimeoutIdleTheComboEndsAndTheNextPaymentStartsAnew)
{
    const auto nearMiss = rig.Action(L"NearMissAction", 200);
    const auto nudge = rig.Action(L"NudgeAction", 150);
    nearMiss->OnActionTrigger();
    nudge->OnActionTrigger();
    // 106 frames of 33 ms make 3.498 s, just short of the 3.5 s timeout; the 107th brings the sum
    // to 3.531 s and ends the combo.
    rig.Run(106, 33);
    EXPECT_EQ(2, rig.manager->GetComboMultiplier()) << "3.498 s: the combo still runs";
    rig.Run(1, 33);
    EXPECT_EQ(0, rig.manager->GetComboMultiplier());
    EXPECT_FLOAT_EQ(0.0f, rig.manager->GetComboTimer());
    EXPECT_FALSE(nearMiss->IsCountedInCombo());
    EXPECT_FALSE(nudge->IsCountedInCombo());
    rig.Run(20, 100);
    EXPECT_FLOAT_EQ(0.0f, rig.manager->GetComboTimer()) << "never negative to the HUD";

    // The end of the combo cleared the nudge's counted flag, so it can lift the multiplier from 0
    // to 1 again. Were the flag still set, the multiplier would stay at 0 and the payment would
    // come to nothing.
    nudge->OnActionTrigger();
    EXPECT_EQ(1, rig.manager->GetComboMultiplier());
    EXPECT_EQ(150, rig.scene->rewardedPoints.back());
}

TEST_F(DriverActionManagerTest, AZeroPointWinRaisesTheComboButPaysNothing)
{
    const auto win = rig.Action(L"WinEventAction", 0);
    const auto checkpoint = rig.Action(L"CheckpointAction", 150);
    // Raising the multiplier is separate from paying: the win counts as the first action of the
    // combo though 0 * 1 adds nothing and posts nothing. The checkpoint is then the second action
    // and pays 150 * 2 = 300.
    win->OnActionTrigger();
    EXPECT_EQ(1, rig.manager->GetComboMultiplier());
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    EXPECT_TRUE(rig.scene->rewardedPoints.empty());
    EXPECT_TRUE(rig.powerUps->chargedPoints.empty());
    checkpoint->OnActionTrigger();
    EXPECT_EQ(300, rig.manager->GetBountyTotal());
}

TEST_F(DriverActionManagerTest, PaymentsBelowOneAddNothing)
{
    rig.manager->AddPoints(200);  // no combo runs: multiplier 0
    // The multiplier has to be 1 here so that the next call tests the negative amount itself; at 0
    // the product would be zero and refused for that reason alone.
    rig.manager->IncreaseComboMultiplier();
    rig.manager->AddPoints(-50);
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    EXPECT_TRUE(rig.scene->rewardedPoints.empty());
    EXPECT_TRUE(rig.powerUps->chargedPoints.empty());
}

TEST_F(DriverActionManagerTest, APaymentThatWouldWrapTheTotalIsRefused)
{
    rig.manager->IncreaseComboMultiplier();
    rig.manager->AddPoints(2000000000);
    // The sum would be 4000000000, above the 2147483647 a 32-bit int can hold. The payment is
    // dropped whole, not capped: the total stays as it was and no second event reaches the scene.
    rig.manager->AddPoints(2000000000);
    EXPECT_EQ(2000000000, rig.manager->GetBountyTotal());
    EXPECT_EQ(1u, rig.scene->rewardedPoints.size());
}

TEST_F(DriverActionManagerTest, WithoutAGadgetManagerOrPlayerTheBountyStillCounts)
{
    rig.manager->IncreaseComboMultiplier();
    // The two links to the gadgets are cut one after the other: first the player has no gadget
    // manager, then the scene has no player. Only the charge is skipped in either case; bounty and
    // scene event go on. The rig keeps its own pointer to the recorder, so it can still be read at
    // the end.
    rig.player->SetPowerUpManager(boost::shared_ptr<zarn::powerups::PowerUpManager>());
    rig.manager->AddPoints(100);
    rig.scene->SetPlayer(boost::shared_ptr<zarn::car::RaycastDriver>());
    rig.manager->AddPoints(100);
    EXPECT_EQ(200, rig.manager->GetBountyTotal());
    EXPECT_EQ((std::vector<int>{100, 100}), rig.scene->rewardedPoints);
    EXPECT_TRUE(rig.powerUps->chargedPoints.empty());
}

// FNV-1 multiplies first and applies the character afterwards, so an empty name gives the starting
// value unchanged. The bucket order of the action table depends on this hash, and swapping the two
// steps would change the order in which actions update and show messages.
TEST(DriverActionManagerHash, NamesHashWithFnv1OverTheLowByte)
{
    EXPECT_EQ(2166136261u, da::DriverActionManager::HashName(L""));
    // (2166136261 * 16777619) mod 2^32 = 0x050c5d1f, then ^ 'a'.
    EXPECT_EQ(0x050c5d7eu, da::DriverActionManager::HashName(L"a"));
    // Only the low byte of a character counts.
    EXPECT_EQ(da::DriverActionManager::HashName(L"a"), da::DriverActionManager::HashName(L"\x161"));
}

TEST_F(DriverActionManagerTest, TheDefaultActionsWalkInBucketThenInsertionOrder)
{
    const wchar_t* const made[] = {L"NearMissAction", L"NudgeAction",      L"NitroAction",    L"GrindAction",
                                   L"DriftAction",    L"CleanRunAction",   L"HandbrakeAction", L"WinEventAction",
                                   L"CheckpointAction", L"PowerupAction"};
    // The names are added in an order unlike the expected one, so a table that merely kept
    // insertion order would fail. The walk order matters because it decides which action is
    // updated, paid and shown first.
    for (const wchar_t* name : made)
        rig.Action(name, 10);
    std::vector<std::wstring> order;
    for (const auto& action : rig.manager->GetDriverActions())
        order.push_back(std::wstring(action->GetName().c_str()));
    EXPECT_EQ((std::vector<std::wstring>{L"DriftAction", L"NitroAction", L"CleanRunAction", L"HandbrakeAction",
                                         L"WinEventAction", L"GrindAction", L"NudgeAction", L"NearMissAction",
                                         L"CheckpointAction", L"PowerupAction"}),
              order);
}

TEST_F(DriverActionManagerTest, OfTwoActionsPayingInOneFrameTheFirstInTableOrderShowsFirst)
{
    const auto nearMiss = rig.Action(L"NearMissAction", 200);
    const auto nudge = rig.Action(L"NudgeAction", 150);
    nearMiss->PayInNextUpdate();
    nudge->PayInNextUpdate();
    // Both actions pay in this frame, but the manager posts one message per frame. NudgeAction
    // comes first in the table, so its message goes out and its triggered flag is cleared, while
    // NearMissAction stays triggered until the next frame. The message carries the plain 200
    // points, not the 400 paid at multiplier 2.
    rig.Run(1, 33);
    EXPECT_EQ((Messages{{L"MSG_NudgeAction", 150}}), rig.messages->messages);
    EXPECT_FALSE(nudge->IsTriggered());
    EXPECT_TRUE(nearMiss->IsTriggered());
    rig.Run(1, 33);
    EXPECT_EQ((Messages{{L"MSG_NudgeAction", 150}, {L"MSG_NearMissAction", 200}}), rig.messages->messages);
    rig.Run(1, 33);
    EXPECT_EQ(2u, rig.messages->messages.size());
}

TEST_F(DriverActionManagerTest, AnActionAddedUnderATakenNameReplacesTheFirstInItsPlace)
{
    const auto first = rig.Action(L"NudgeAction", 150);
    const auto other = rig.Action(L"NearMissAction", 200);
    const auto second = rig.Action(L"NudgeAction", 99);
    // The replacement takes over the slot of the first action, so the table still holds two
    // entries and only the new one is updated. A lookup of an unknown name gives an empty pointer.
    EXPECT_EQ(second, rig.manager->GetDriverAction(L"NudgeAction"));
    EXPECT_EQ(2u, rig.manager->GetDriverActions().size());
    rig.Run(1, 33);
    EXPECT_EQ(0, first->updates);
    EXPECT_EQ(1, second->updates);
    EXPECT_FALSE(rig.manager->GetDriverAction(L"GrindAction"));
}

TEST_F(DriverActionManagerTest, AnActionReplacedDuringTheWalkIsNotTouchedAfterItGoes)
{
    auto doomed = rig.Action(L"NearMissAction", 200);  // bucket 13, after NudgeAction
    // A weak pointer watches the action without keeping it alive. Once doomed is reset, the
    // manager's table holds the last lasting reference, so replacing the entry is what destroys
    // the action.
    const boost::weak_ptr<ScriptedAction> watch = doomed;
    const auto replacer = rig.Action(L"NudgeAction", 150);
    // Runs inside the manager's own walk and replaces an entry the walk has yet to reach, so the
    // manager must not rely on a plain pointer or reference taken before this update.
    replacer->onUpdate = [this] { rig.Action(L"NearMissAction", 1); };
    doomed.reset();
    rig.Run(1, 33);  // ASan would catch a walk over the freed action
    EXPECT_TRUE(watch.expired());
}

TEST_F(DriverActionManagerTest, AnEmptyActionIsRefused)
{
    rig.manager->AddDriverAction(boost::shared_ptr<da::DriverAction>());
    EXPECT_TRUE(rig.manager->GetDriverActions().empty());
    // A frame after the refusal shows that no empty entry was left in the table for the walk to
    // call.
    rig.Run(1, 33);
}

// One race state to enter and whether actions should run in it. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct StateCase {
    const char* name;
    int state;  // 0 none, 1 in race, 2 result
    bool inRace;
};

class DriverActionManagerState : public ::testing::TestWithParam<StateCase> {};

TEST_P(DriverActionManagerState, OnlyAnInRaceStateRunsTheActionsWhileTheComboTimerAlwaysRuns)
{
    ActionRig rig;
    const auto nudge = rig.Action(L"NudgeAction", 150);
    nudge->OnActionTrigger();
    // Turned on so that the state change has a tutorial to end: each of the three cases must leave
    // the tutorial switch off, or the actions would go on updating outside the race.
    rig.manager->EnableDuringTutorial();
    cs::component_ptr<cs::Component> state;
    if (GetParam().state == 1)
        state = zarn::event::state::InRaceStateComponent::Create();
    else if (GetParam().state == 2)
        state = zarn::event::state::ResultStateComponent::Create();
    rig.EnterState(state);
    EXPECT_EQ(GetParam().inRace, rig.manager->IsInRace());
    EXPECT_FALSE(rig.manager->IsTutorialRunning());
    // One frame of 500 ms takes the timer from 3.5 s to 3.0 s in each case, whereas the nudge is
    // updated only in race.
    rig.Run(1, 500);
    EXPECT_EQ(GetParam().inRace ? 1 : 0, nudge->updates);
    EXPECT_FLOAT_EQ(3.0f, rig.manager->GetComboTimer());
    // Other events leave the switch alone.
    rig.manager->OnEvent(da::DriverActionPointsRewardedEvent(5));
    EXPECT_EQ(GetParam().inRace, rig.manager->IsInRace());
}

const StateCase kStateCases[] = {
    {"InRace", 1, true},
    {"Result", 2, false},
    {"NoState", 0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DriverActionManagerState, ::testing::ValuesIn(kStateCases),
                         [](const ::testing::TestParamInfo<StateCase>& param) { return std::string(param.param.name); });

TEST_F(DriverActionManagerTest, TutorialSwitchesEnableExactlyTheirActions)
{
    const auto nitro = rig.Feat(L"NitroAction", 5, 0.2f);
    // The flags are set after the feats were registered, which works because the manager asks each
    // action for its kind when a tutorial switch is called.
    nitro->nitro = true;
    const auto handbrake = rig.Feat(L"HandbrakeAction", 100, 1.0f);
    handbrake->handbrake = true;
    const auto nudge = rig.Action(L"NudgeAction", 150);

    // Starting the tutorial also takes the manager out of the race state the rig had entered, so
    // the updates below come from the tutorial switch alone.
    rig.manager->EnableNitroOnlyDuringTutorial();
    EXPECT_TRUE(rig.manager->IsTutorialRunning());
    EXPECT_FALSE(rig.manager->IsInRace());
    EXPECT_TRUE(nitro->IsEnabled());
    EXPECT_FALSE(handbrake->IsEnabled());
    EXPECT_FALSE(nudge->IsEnabled());
    rig.Run(1, 33);
    EXPECT_EQ(0, nudge->updates) << "a disabled action does not update";

    rig.manager->EnableHandbrakeOnlyDuringTutorial();
    EXPECT_FALSE(nitro->IsEnabled());
    EXPECT_TRUE(handbrake->IsEnabled());

    rig.manager->EnableDuringTutorial();
    EXPECT_TRUE(nitro->IsEnabled() && handbrake->IsEnabled() && nudge->IsEnabled());
    rig.Run(1, 33);
    EXPECT_EQ(1, nudge->updates);

    rig.manager->DisableAllDuringTutorial();
    EXPECT_FALSE(rig.manager->IsTutorialRunning());
    EXPECT_FALSE(nitro->IsEnabled() || handbrake->IsEnabled() || nudge->IsEnabled());
    rig.Run(1, 33);
    EXPECT_EQ(1, nudge->updates) << "neither in race nor in the tutorial";
}

TEST_F(DriverActionManagerTest, ResetClearsTheComboAndTheBountyAndResetsEveryAction)
{
    const auto nearMiss = rig.Action(L"NearMissAction", 200);
    const auto nudge = rig.Action(L"NudgeAction", 150);
    nearMiss->OnActionTrigger();
    nudge->OnActionTrigger();
    // Unlike a timeout, which leaves the timer at 0, a reset fills it to the full 3.5 s. It also
    // clears the flags of each action, without which the nudge below could not open a new combo.
    rig.manager->Reset();
    EXPECT_EQ(0, rig.manager->GetComboMultiplier());
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    EXPECT_FLOAT_EQ(3.5f, rig.manager->GetComboTimer());
    EXPECT_EQ(1, nearMiss->resets);
    EXPECT_EQ(1, nudge->resets);
    EXPECT_FALSE(nearMiss->IsCountedInCombo() || nearMiss->IsTriggered());
    nudge->OnActionTrigger();
    EXPECT_EQ(150, rig.manager->GetBountyTotal()) << "a new combo at 1";
}

TEST_F(DriverActionManagerTest, TheComboTimeoutIsReadFromTheTuningTable)
{
    zarn::debug::Tweaks* tweaks = zarn::debug::Tweaks::GetInstance();
    // The table is a shared instance and other tests expect 3.5 s, so the value is saved and
    // restored. EXPECT checks do not leave the function on failure, so the restoring line is
    // reached even then.
    const float saved = tweaks->m_DriverActionsComboTimeout;
    tweaks->m_DriverActionsComboTimeout = 1.25f;
    rig.manager->ResetComboTimer();
    EXPECT_FLOAT_EQ(1.25f, rig.manager->GetComboTimer());
    tweaks->m_DriverActionsComboTimeout = saved;
}

TEST_F(DriverActionManagerTest, PlayerIsRacerIsKeptForTheModes)
{
    EXPECT_TRUE(rig.manager->IsPlayerRacer());
    rig.manager->SetPlayerIsRacer(false);
    EXPECT_FALSE(rig.manager->IsPlayerRacer());
}

}  // namespace
}  // namespace actiontest
