/*
 * Each table case builds a fresh rig, picks one action by index, registers it with the manager,
 * posts one event and compares the bounty total with the expected sum. The separate tests build
 * several actions on one rig and follow what the table can't show: the combo multiplier, actions
 * disabled for the tutorial, message texts and the lifetime of listeners. Race events go in
 * through the rig, while gadget hits are posted on the player's car by PostSuccess. All of them
 * read the result back from the manager, except the message table, which calls a static lookup.
 */
#include "zarn/driveractions/EventActions.h"

#include <gtest/gtest.h>

#include "ActionRig.h"
#include "qx/EngineEvents.h"
#include "zarn/event/simulation/RaceOutcomeEvents.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/track/CrossedCheckLineEvent.h"

namespace da = zarn::driveractions;
using actionstest::ActionRig;

namespace {

// Built by casting the number 2 instead of naming an enumerator; every action that MakeAction
// returns carries this type.
const da::DriverAction::DriverActionType kOther = static_cast<da::DriverAction::DriverActionType>(2);

struct EventCase {
    const char* name;
    // Which action listens.
    int action;
    // The test ignores the returned bool and judges a case by the bounty alone.
    std::function<bool(ActionRig&)> post;
    int bounty;
};

boost::shared_ptr<da::DriverAction> MakeAction(ActionRig& rig, int which)
{
    // Any index outside 0 to 3 gives the gadget action; the tests use 4 for it.
    switch (which) {
    case 0:
        return boost::make_shared<da::TakedownAction>(rig.scene, rig.manager, L"TakedownAction", kOther);
    case 1:
        return boost::make_shared<da::CopTakedownAction>(rig.scene, rig.manager, L"CopTakedownAction", kOther);
    case 2:
        return boost::make_shared<da::CheckpointAction>(rig.scene, rig.manager, L"Checkpoint", kOther);
    case 3:
        return boost::make_shared<da::WinEventAction>(rig.scene, rig.manager, L"WinEvent", kOther);
    default:
        return boost::make_shared<da::PowerupAction>(rig.scene, rig.manager, L"Powerup", kOther);
    }
}

// The event goes to the player's car and not through rig.Post. The fixed true is there so that a
// lambda can return the call as its std::function<bool> result.
bool PostSuccess(ActionRig& rig, int powerUp)
{
    rig.player->PostEvent(zarn::powerups::PowerUpSuccessEvent(powerUp, true));
    return true;
}

class EventActionsTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventActionsTest, PaysOnceForItsOwnEventClass)
{
    const EventCase& c = GetParam();
    ActionRig rig;
    boost::shared_ptr<da::DriverAction> action = MakeAction(rig, c.action);
    rig.manager->AddDriverAction(action);
    rig.manager->EnableDuringTutorial();
    c.post(rig);
    EXPECT_EQ(c.bounty, rig.manager->GetBountyTotal()) << c.name;
}

// The ignored cases post the bare qx::BaseEvent with the same number as a paying event, so a match
// on the number alone would fail them. A win expects 0, which an unheard event would also give;
// the combo test below proves that it is heard. Gadget 3 pays nothing, yet 9, which lies outside
// the message table, still pays 250.
const EventCase kEventCases[] = {
    {"takedown 1081", 0, [](ActionRig& r) { return r.Post(zarn::event::InterceptorTakedownEvent()); }, 200},
    {"takedown 1083", 0, [](ActionRig& r) { return r.Post(zarn::event::CrackdownTakedownEvent()); }, 200},
    {"takedown ignores a plain 1081",
     0,
     [](ActionRig& r) { return r.Post(qx::BaseEvent<1081, &qx::_BaseEventName>()); },
     0},
    {"cop takedown 1082", 1, [](ActionRig& r) { return r.Post(zarn::event::SirenrunCopTakedownEvent()); }, 200},
    {"cop takedown ignores the plain 1082",
     1,
     [](ActionRig& r) { return r.Post(qx::BaseEvent<1082, &qx::_BaseEventName>()); },
     0},
    {"checkpoint 1113", 2, [](ActionRig& r) { return r.Post(zarn::track::CrossedCheckLineEvent()); }, 150},
    {"win pays its 0 points", 3, [](ActionRig& r) { return r.Post(zarn::event::WinEvent()); }, 0},
    {"spike strip hit", 4, [](ActionRig& r) { return PostSuccess(r, 5); }, 250},
    {"nitro success pays nothing", 4, [](ActionRig& r) { return PostSuccess(r, 3); }, 0},
    {"unknown gadget still pays", 4, [](ActionRig& r) { return PostSuccess(r, 9); }, 250},
};

INSTANTIATE_TEST_SUITE_P(Events, EventActionsTest, ::testing::ValuesIn(kEventCases), actionstest::CaseName());

TEST(EventActions, TakedownAtMultiplierTwoPaysWithTheRaisedMultiplier)
{
    ActionRig rig;
    auto takedown = MakeAction(rig, 0);
    auto checkpoint = MakeAction(rig, 2);
    auto win = MakeAction(rig, 3);
    rig.manager->AddDriverAction(takedown);
    rig.manager->AddDriverAction(checkpoint);
    rig.manager->AddDriverAction(win);
    rig.manager->EnableDuringTutorial();
    rig.Post(zarn::event::WinEvent());  // 0 points, still counts in the combo
    // The first action is paid at 1, and each further one raises the multiplier before it is paid,
    // so the checkpoint below counts double.
    EXPECT_EQ(1, rig.manager->GetComboMultiplier());
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    rig.Post(zarn::track::CrossedCheckLineEvent());  // 150 x 2
    EXPECT_EQ(300, rig.manager->GetBountyTotal());
    // The total is cumulative: 300 so far plus 200 x 3 = 600 makes 900.
    rig.Post(zarn::event::InterceptorTakedownEvent());  // 200 x 3
    EXPECT_EQ(900, rig.manager->GetBountyTotal());
}

TEST(EventActions, CopTakedownPostsThePlainEventOnceWithoutPayingAgain)
{
    ActionRig rig;
    auto action = MakeAction(rig, 1);
    rig.manager->AddDriverAction(action);
    rig.manager->EnableDuringTutorial();
    rig.Post(zarn::event::SirenrunCopTakedownEvent());
    // One event numbered 1082 is recorded and the total stays at a single 200, so the plain event
    // doesn't come back as a second takedown.
    EXPECT_EQ(1, rig.posts.Count(1082));
    EXPECT_EQ(200, rig.manager->GetBountyTotal());
}

TEST(EventActions, DisabledActionsIgnoreTheirEventsButTheGadgetHitDoesNot)
{
    ActionRig rig;
    auto takedown = MakeAction(rig, 0);
    auto powerup = MakeAction(rig, 4);
    rig.manager->AddDriverAction(takedown);
    rig.manager->AddDriverAction(powerup);
    // Called after both actions are registered. The takedown then pays nothing, while the gadget
    // hit still pays its full 250.
    rig.manager->DisableAllDuringTutorial();
    rig.Post(zarn::event::InterceptorTakedownEvent());
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    PostSuccess(rig, 6);
    EXPECT_EQ(250, rig.manager->GetBountyTotal());
}

TEST(EventActions, TwoGadgetHitsInOneFrameLeaveTheSecondMessage)
{
    ActionRig rig;
    auto powerup = MakeAction(rig, 4);
    rig.manager->AddDriverAction(powerup);
    // EnableDuringTutorial is not called here, and no frame runs between the two hits, so both
    // fall before any update.
    PostSuccess(rig, 5);
    PostSuccess(rig, 6);
    EXPECT_EQ(qx::String(L"PU_OPPONENT_HIT_BY_EMP"), powerup->GetMessageTextID());
    // Both hits pay the single amount; a second one at multiplier 2 would have made 250 + 500 =
    // 750.
    EXPECT_EQ(250 + 250, rig.manager->GetBountyTotal());
    // Gadget 3 has no message of its own and must leave the previous text in place instead of
    // clearing it.
    PostSuccess(rig, 3);
    EXPECT_EQ(qx::String(L"PU_OPPONENT_HIT_BY_EMP"), powerup->GetMessageTextID());
}

TEST(EventActions, GadgetMessagesByGadget)
{
    // A nullptr stands for a gadget without a message. The entries -1 and 7 lie just outside the
    // range 0 to 6 and check both ends of the lookup.
    const std::pair<int, const wchar_t*> kMessages[] = {
        {0, L"PU_PLAYER_HIT_ROADBLOCK_IN_OVERDRIVE"}, {1, L"PU_OPPONENT_HIT_BY_OILSLICK"},
        {2, L"PU_OPPONENT_HIT_BY_JAMMER"},            {3, nullptr},
        {4, L"PU_OPPONENT_HIT_BY_ROADBLOCK"},         {5, L"PU_OPPONENT_HIT_BY_SPIKESTRIP"},
        {6, L"PU_OPPONENT_HIT_BY_EMP"},               {-1, nullptr},
        {7, nullptr},
    };
    for (const auto& m : kMessages) {
        const wchar_t* got = da::PowerupAction::GetMessageForPowerUp(m.first);
        // The null case is kept apart so that no qx::String is built from a null pointer.
        if (!m.second)
            EXPECT_EQ(nullptr, got) << m.first;
        else
            EXPECT_EQ(qx::String(m.second), qx::String(got)) << m.first;
    }
}

TEST(EventActions, ADestroyedActionHearsNothing)
{
    ActionRig rig;
    {
        // These actions are not passed to AddDriverAction, so the end of the block drops the
        // test's references and destroys them before the events are posted.
        auto takedown = MakeAction(rig, 0);
        auto powerup = MakeAction(rig, 4);
    }
    // Under ASan a stale listener would be a use after free.
    rig.Post(zarn::event::InterceptorTakedownEvent());
    PostSuccess(rig, 5);
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
}

}  // namespace
