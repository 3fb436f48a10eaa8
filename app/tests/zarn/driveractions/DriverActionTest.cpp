/*
 * Checks the base behaviour the driver actions share: starting values, flags set by a payment, the
 * enabled switch, the watched actors with their distance queries, and voice lines. The tests work
 * through a scripted action of the rig, which reaches the player through the scene and pays
 * through the manager. Much of the attention goes to links that may be empty or gone, such as the
 * manager, the player, a watched actor or the sound component; the action must carry on in those
 * cases.
 */
#include "zarn/driveractions/DriverAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverActionDoubles.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/queries/TrackObjectQuery.h"
#include "zarn/queries/TrackObjectQueryManager.h"

namespace actiontest {
namespace {

using Vectormath::Aos::Vector3;

class DriverActionTest : public ::testing::Test {
protected:
    ActionRig rig;
};

TEST_F(DriverActionTest, StartsEnabledUntriggeredAndKeepsWhatItWasGiven)
{
    const auto action = rig.Action(L"NudgeAction", 150);
    EXPECT_EQ(qx::String(L"NudgeAction"), action->GetName());
    EXPECT_EQ(qx::String(L"MSG_NudgeAction"), action->GetMessageTextID());
    EXPECT_EQ(da::DriverAction::kDriverActionTypeOther, action->GetActionType());
    EXPECT_TRUE(action->IsEnabled());
    EXPECT_FALSE(action->IsTriggered() || action->IsCountedInCombo() || action->IsAccumulative() ||
                 action->IsActive() || action->IsNitroAction() || action->IsHandbrakeAction() ||
                 action->IsDisabledInTutorial());
    // An action that is not accumulative displays the plain points it awards, with no multiplier
    // applied.
    EXPECT_EQ(150, action->GetDisplayPoints());
    EXPECT_EQ(rig.player, action->GetPlayer());
    EXPECT_EQ(rig.playerActor, action->GetPlayerActor());
}

TEST_F(DriverActionTest, PayingSetsTheFlagsAndOnResetClearsThem)
{
    const auto action = rig.Action(L"NudgeAction", 150);
    action->OnActionTrigger();
    EXPECT_TRUE(action->IsTriggered());
    EXPECT_TRUE(action->IsCountedInCombo());
    // Both flags go together: triggered marks a message still to be shown, and counted in combo
    // stops the action from raising the multiplier twice.
    action->OnReset();
    EXPECT_FALSE(action->IsTriggered());
    EXPECT_FALSE(action->IsCountedInCombo());
}

TEST_F(DriverActionTest, WithTheManagerGoneAPaymentOnlySetsTriggered)
{
    // Made directly and not through the rig's Action, so it is never registered. Resetting the
    // rig's pointer must then destroy the manager, which holds only if the action itself does not
    // keep it alive.
    const auto action = boost::make_shared<ScriptedAction>(rig.scene, rig.manager, L"NudgeAction", 150);
    rig.manager.reset();
    action->OnActionTrigger();
    EXPECT_TRUE(action->IsTriggered());
    EXPECT_FALSE(action->IsCountedInCombo());
    EXPECT_TRUE(rig.scene->rewardedPoints.empty());
}

TEST_F(DriverActionTest, ADisabledActionDoesNotUpdateAndResumesWhenEnabled)
{
    const auto action = rig.Action(L"NudgeAction", 150);
    action->SetEnabled(false);
    // Update is called directly, without the manager, to show that the enabled check sits in the
    // action itself: Update stops there when disabled and calls OnUpdate otherwise.
    action->Update(qx::Timestep(33));
    EXPECT_EQ(0, action->updates);
    action->SetEnabled(true);
    action->Update(qx::Timestep(33));
    EXPECT_EQ(1, action->updates);
}

TEST_F(DriverActionTest, WatchedActorsGetOneQueryFromThePlayerEachInTheOrderAdded)
{
    const auto action = rig.Action(L"NearMissAction", 200);
    const ActorPtr later = CarActor(L"later", Vector3(0.0f, 0.0f, -30.0f));
    const ActorPtr earlier = CarActor(L"earlier", Vector3(3.0f, 0.0f, -4.0f));
    action->AddDriverActor(later);
    action->AddDriverActor(earlier);
    // Adding the same actor again is ignored, so two entries remain. They keep the order of adding
    // and are not sorted by distance: the first car is 30 m from the player and the second 5 m.
    action->AddDriverActor(later);
    ASSERT_EQ(2u, action->GetTrackedQueries().size());
    EXPECT_EQ(later, action->GetTrackedQueries()[0].first.lock());
    EXPECT_EQ(earlier, action->GetTrackedQueries()[1].first.lock());

    const auto query = action->GetTrackObjectQuery(earlier);
    ASSERT_TRUE(query);
    EXPECT_EQ(rig.playerActor, query->GetFirst()->GetActor().lock());
    // The player stands at the origin and the car at (3, 0, -4), so the squared distance is 9 + 0
    // + 16 = 25.
    EXPECT_FLOAT_EQ(25.0f, query->GetSquaredDistance());
    // The scene's manager shares it with anyone asking for the same pair.
    EXPECT_EQ(query, rig.scene->GetTrackObjectQueryManager()->GetQuery(rig.playerActor, earlier));
    EXPECT_FALSE(action->GetTrackObjectQuery(CarActor(L"stranger", Vector3(0.0f))));
    EXPECT_FALSE(action->GetTrackObjectQuery(ActorPtr()));
}

// One reason each why no query can be made. The flags are used one at a time, so a failing case
// points at a single missing part.
struct UnwatchableCase {
    const char* name;
    bool bareActor;    // the watched actor has no transform or body
    bool emptyActor;   // no actor at all
    bool noPlayer;     // the scene has no player
};

class DriverActionUnwatchable : public ::testing::TestWithParam<UnwatchableCase> {};

TEST_P(DriverActionUnwatchable, GetsNoQueryAndTheActionRunsOn)
{
    const UnwatchableCase& c = GetParam();
    ActionRig rig;
    const auto action = rig.Action(L"NearMissAction", 200);
    if (c.noPlayer)
        rig.scene->SetPlayer(boost::shared_ptr<zarn::car::RaycastDriver>());
    // Stays empty in the NoActor case. In the NoPlayer case it becomes a complete car, leaving the
    // missing player as the only obstacle.
    ActorPtr actor;
    if (c.bareActor)
        actor = boost::make_shared<cs::Actor>(L"bare");
    else if (!c.emptyActor)
        actor = CarActor(L"car", Vector3(1.0f));
    action->AddDriverActor(actor);
    EXPECT_TRUE(action->GetTrackedQueries().empty());
    EXPECT_FALSE(action->GetTrackObjectQuery(actor));
    // Refusing the actor must not disable the action or break the frame: it still gets its update.
    rig.Run(1, 33);
    EXPECT_EQ(1, action->updates);
}

const UnwatchableCase kUnwatchableCases[] = {
    {"ActorWithoutTransformOrBody", true, false, false},
    {"NoActor", false, true, false},
    {"NoPlayer", false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, DriverActionUnwatchable, ::testing::ValuesIn(kUnwatchableCases),
                         [](const ::testing::TestParamInfo<UnwatchableCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(DriverActionTest, AWatchedActorThatIsDestroyedIsNoLongerFound)
{
    const auto action = rig.Action(L"NearMissAction", 200);
    ActorPtr gone = CarActor(L"gone", Vector3(1.0f));
    action->AddDriverActor(gone);
    // Made while the first car still exists, so the two cannot share an address.
    const ActorPtr other = CarActor(L"other", Vector3(2.0f));
    // Drops the last reference, as the action watches its actors through weak pointers. The lookup
    // must pass over the dead entry, and the query manager's update must cope with a query whose
    // actor is gone.
    gone.reset();
    EXPECT_FALSE(action->GetTrackObjectQuery(other));
    rig.scene->GetTrackObjectQueryManager()->OnUpdate();
}

// Records the voice lines it is asked to play, as "name priority".
class VoiceLineLog : public zarn::car::CarSoundComponent {
public:
    VoiceLineLog() : CarSoundComponent(false, false, qx::String()) {}
    void PlayVOCareer(const qx::String& name, int priority) override
    {
        // The wide characters are narrowed one by one, which keeps plain ASCII paths such as those
        // used here intact but not other characters.
        lines.push_back(std::string(name.begin(), name.end()) + " " + std::to_string(priority));
    }
    std::vector<std::string> lines;
};

TEST_F(DriverActionTest, AVoiceLineWithoutASoundComponentGoesNowhere)
{
    // No sound component yet, and no driver: nothing is played anywhere.
    da::DriverAction::PlayVO(rig.player, L"vo/cop/radius/exit_inner", 1);
    da::DriverAction::PlayVO(boost::shared_ptr<zarn::car::RaycastDriver>(), L"vo/cop/radius/exit_inner", 1);

    // The component belongs to the player actor once added, so the raw pointer is good for reading
    // as long as the rig keeps that actor.
    VoiceLineLog* voice = new VoiceLineLog();
    rig.playerActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(voice));
    rig.player->SetSoundComponent(qx::componentsold::component_ptr<zarn::car::CarSoundComponent>(voice, rig.playerActor));
    da::DriverAction::PlayVO(rig.player, L"vo/cop/radius/exit_inner", 1);
    // Exactly one line is expected, which also shows that the two earlier calls were dropped and
    // not held back until a sound component appeared.
    EXPECT_EQ(std::vector<std::string>{"vo/cop/radius/exit_inner 1"}, voice->lines);
}

}  // namespace
}  // namespace actiontest
