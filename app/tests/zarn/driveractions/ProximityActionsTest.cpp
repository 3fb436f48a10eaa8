// The near miss, evade and pursuit against cars whose distances and
// relative speeds a probe reports frame by frame.

#include <gtest/gtest.h>

#include "../car/PowerUpDoubles.h"
#include "ActionRig.h"
#include "DriverActionDoubles.h"
#include "zarn/driveractions/NudgeAction.h"
#include "zarn/driveractions/ChaseActions.h"
#include "zarn/driveractions/NearMissAction.h"

namespace da = zarn::driveractions;
using actionstest::ActionRig;
using Vectormath::Aos::Vector3;
using zarn::physics::OnCollisionEnterEvent;

namespace {

// A rig with one tracked car and a near miss action that reads the rig's probe. Tests set the
// player's speed and the pair's values first and then run frames, since the action sees just what
// the probe reports at that moment.
struct NearMissRig : ActionRig {
    NearMissRig()
    {
        other = AddCar(L"traffic");
        nearMiss = boost::make_shared<da::NearMissAction>(scene, manager, L"NearMissAction",
                                                          da::DriverAction::kDriverActionTypeOther);
        nearMiss->SetPlayerProbe(&probe);
        nearMiss->AddDriver(other);
        manager->AddDriverAction(nearMiss);
        manager->EnableDuringTutorial();
    }

    // One frame at that distance (metres).
    void At(float distance)
    {
        // The probe reports squared distances, so 3.5 m is stored as 12.25.
        Pair(other).squaredDistance = distance * distance;
        Run(0.02f);
    }

    // Closing in from 10 m to 3.5 m, then pulling away past the exit zone.
    void Pass()
    {
        At(10.0f);
        At(3.5f);
        At(5.0f);
        At(6.5f);
    }

    boost::shared_ptr<zarn::car::RaycastDriver> other;
    boost::shared_ptr<da::NearMissAction> nearMiss;
};

struct PassCase {
    const char* name;
    float playerSpeed;
    float otherSpeed;
    int bounty;
};

// Each case drives the same four-frame pass and varies nothing but the two speeds.
class NearMissPassTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(NearMissPassTest, PaysAFastCleanOvertake)
{
    const PassCase& c = GetParam();
    NearMissRig rig;
    rig.probe.player.speed = c.playerSpeed;
    // The relative speed is the other car's minus the player's, so it is negative while the player
    // is faster: 15 - 30 = -15.
    rig.Pair(rig.other).relativeForwardSpeed = c.otherSpeed - c.playerSpeed;
    rig.Pass();
    EXPECT_EQ(c.bounty, rig.manager->GetBountyTotal()) << c.name;
    // Event 1068 must be posted exactly once when the pass pays and not at all when it doesn't.
    EXPECT_EQ(c.bounty > 0 ? 1 : 0, rig.posts.Count(1068)) << c.name;
}

// The second case has a relative speed of 5 - 12 = -7, which is too little. The third has -10 - 9
// = -19, more than the paying cases, so its zero comes from the player's own speed of 9. The last
// has exactly -10 and still pays, which makes that limit inclusive.
const PassCase kPassCases[] = {
    {"at_30_past_15", 30.0f, 15.0f, 200},
    {"at_12_past_5_is_spoiled", 12.0f, 5.0f, 0},
    {"at_9_past_stopped_car", 9.0f, -10.0f, 0},
    {"exactly_the_minimum_relative_speed", 20.0f, 10.0f, 200},
};

INSTANTIATE_TEST_SUITE_P(Passes, NearMissPassTest, ::testing::ValuesIn(kPassCases),
                         actionstest::CaseName());

struct ImpactCase {
    const char* name;
    float impact;
    int bounty;
};

class NearMissImpactTest : public ::testing::TestWithParam<ImpactCase> {};

TEST_P(NearMissImpactTest, OnlyAHardEnoughTouchSpoilsThePass)
{
    const ImpactCase& c = GetParam();
    NearMissRig rig;
    // The same speeds as the first paying pass case, so a zero can be blamed on the touch alone.
    rig.probe.player.speed = 30.0f;
    rig.Pair(rig.other).relativeForwardSpeed = -15.0f;
    rig.At(10.0f);
    rig.At(3.5f);
    // Set before the collision is posted, while the car is still at 3.5 m. The velocity lies along
    // the contact normal, so its whole length counts as impact: 1.5 leaves the pass intact and 2
    // spoils it.
    rig.Pair(rig.other).relativeVelocity = Vector3(0.0f, 0.0f, c.impact);
    rig.Post(rig.Collision<OnCollisionEnterEvent>(rig.other, Vector3(0.0f, 0.0f, -1.0f)));
    rig.At(5.0f);
    rig.At(6.5f);
    EXPECT_EQ(c.bounty, rig.manager->GetBountyTotal()) << c.name;
}

const ImpactCase kImpactCases[] = {
    {"impact_1_5", 1.5f, 200},
    {"impact_2", 2.0f, 0},
};

INSTANTIATE_TEST_SUITE_P(Impacts, NearMissImpactTest, ::testing::ValuesIn(kImpactCases),
                         actionstest::CaseName());

TEST(NearMissAction, MatchingSpeedInsideTheZoneSpoilsUntilTheCarIsFarAway)
{
    NearMissRig rig;
    rig.probe.player.speed = 30.0f;
    rig.Pair(rig.other).relativeForwardSpeed = -15.0f;
    rig.At(3.5f);
    // A single frame at equal speed inside the zone is enough to spoil the car. Restoring the
    // speed afterwards doesn't help, and the full pass that follows pays nothing.
    rig.Pair(rig.other).relativeForwardSpeed = 0.0f;
    rig.At(3.5f);
    rig.Pair(rig.other).relativeForwardSpeed = -15.0f;
    rig.Pass();
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    // Neither the 10 m nor the 6.5 m of a pass is far enough to forget the car; 20.5 m is, and the
    // next pass pays.
    rig.At(20.5f);
    rig.Pass();
    EXPECT_EQ(200, rig.manager->GetBountyTotal());
}

TEST(NearMissAction, ACarScoresOnceUntilItHasBeenFarAwayAndAgainAfterARestart)
{
    NearMissRig rig;
    rig.probe.player.speed = 30.0f;
    rig.Pair(rig.other).relativeForwardSpeed = -15.0f;
    rig.Pass();
    // The car got no further than 10 m away between the passes, so this second one adds nothing.
    rig.Pass();
    EXPECT_EQ(400 / 2, rig.manager->GetBountyTotal());
    // Reset clears both the total and the memory of the scored car, so 200 afterwards is a new
    // payment. The actions are enabled again before the next pass.
    rig.manager->Reset();
    rig.manager->EnableDuringTutorial();
    rig.Pass();
    EXPECT_EQ(200, rig.manager->GetBountyTotal());
}

TEST(NearMissAction, AHiddenCarIsClearedAndAGoneDriverSkipped)
{
    NearMissRig rig;
    rig.probe.player.speed = 30.0f;
    rig.Pair(rig.other).relativeForwardSpeed = -15.0f;
    rig.At(3.5f);
    // The distance stays at 3.5 m, inside the zone, so the state can only become clear because the
    // actor is disabled.
    rig.other->GetActor()->SetEnabled(false);
    rig.At(3.5f);
    EXPECT_EQ(da::NearMissAction::NearMissInfo::kClear, rig.nearMiss->GetNearMissInfo(rig.other->GetActor().get())->state);
    // Kept purely as a lookup key; the test doesn't dereference it once the actor is gone.
    const auto* key = rig.other->GetActor().get();
    // The rig's list and the member both hold the driver, so both have to let go before the frames
    // run and the entry is dropped.
    rig.cars.clear();
    rig.other.reset();
    rig.Run(0.1f);
    EXPECT_EQ(nullptr, rig.nearMiss->GetNearMissInfo(key));
}

// The nudge ends its contact in the same frame in which the near miss leaves its zone, so two
// actions are ready at once. Both are paid in that frame, but the sink gets one message per frame.
TEST(NearMissAction, ANudgePaidInTheSameFrameIsShownFirstAndTheNearMissNext)
{
    NearMissRig rig;
    auto messages = boost::make_shared<actiontest::RecordingMessages>();
    rig.manager->SetMessageSink(messages);
    // The race's own names: the table walks the nudge before the near miss.
    auto bumped = rig.AddCar(L"bumped");
    auto nudge = boost::make_shared<da::NudgeAction>(rig.scene, rig.manager, L"Nudge",
                                                     da::DriverAction::kDriverActionTypeOther);
    nudge->SetPlayerProbe(&rig.probe);
    nudge->AddDriver(bumped);
    rig.manager->AddDriverAction(nudge);
    auto nearMiss = boost::make_shared<da::NearMissAction>(rig.scene, rig.manager, L"NearMiss",
                                                           da::DriverAction::kDriverActionTypeOther);
    nearMiss->SetPlayerProbe(&rig.probe);
    nearMiss->AddDriver(rig.other);
    rig.manager->AddDriverAction(nearMiss);
    // Has to come before the rig's own near miss is switched off, or this call could turn it on
    // again and the pass would be watched twice.
    rig.manager->EnableDuringTutorial();
    // Only the race's own near miss watches the pass.
    rig.nearMiss->SetEnabled(false);

    rig.probe.player.speed = 30.0f;
    rig.Pair(rig.other).relativeForwardSpeed = -15.0f;
    // Along the normal used below this is an impact of 5.
    rig.Pair(bumped).relativeVelocity = Vector3(5.0f, 0.0f, 0.0f);
    rig.Pair(bumped).squaredDistance = 4.0f;
    const Vector3 normal(1.0f, 0.0f, 0.0f);
    rig.Post(rig.Collision<OnCollisionEnterEvent>(bumped, normal));
    rig.Pair(rig.other).squaredDistance = 3.5f * 3.5f;
    // The other car is seen inside the zone while the bumped car is still in contact, which starts
    // both actions before either can finish.
    rig.Run(0.06f);
    // Contact ends and the distance passes the exit before the same Run, so both actions finish in
    // one frame.
    rig.Post(rig.Collision<zarn::physics::OnCollisionExitEvent>(bumped, normal));
    rig.Pair(rig.other).squaredDistance = 6.5f * 6.5f;
    rig.Run(0.02f);
    ASSERT_EQ(1u, messages->messages.size());
    EXPECT_EQ(qx::String(L"UNIVERSAL_ACTION_NUDGE"), messages->messages[0].textID);
    rig.Run(0.02f);
    ASSERT_EQ(2u, messages->messages.size());
    EXPECT_EQ(qx::String(L"UNIVERSAL_ACTION_NEARMISS"), messages->messages[1].textID);
    // The message carries the plain 200 points, although the total counts them at multiplier 2.
    EXPECT_EQ(200, messages->messages[1].points);
    // 150 x 1, then 200 x 2.
    EXPECT_EQ(550, rig.manager->GetBountyTotal());
}

TEST(NearMissAction, ADriverWithoutACarIsRefused)
{
    // Both bad drivers, the null one and the one with a null actor, are offered before frames run,
    // so a stored entry would be touched by the update.
    NearMissRig rig;
    rig.nearMiss->AddDriver(boost::shared_ptr<zarn::car::Driver>());
    rig.nearMiss->AddDriver(boost::make_shared<zarn::car::RaycastDriver>(boost::shared_ptr<qx::componentsold::Actor>()));
    rig.Run(0.1f);
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
}

// Shared by the evade and pursuit tests. Make gives the action the rig's probe, registers it and
// enables it; targets are added afterwards by each test.
struct ChaseRig : ActionRig {
    template <class Action>
    boost::shared_ptr<Action> Make(da::DriverAction::DriverActionType type)
    {
        auto action = boost::make_shared<Action>(scene, manager, L"Chase", type);
        action->SetPlayerProbe(&probe);
        manager->AddDriverAction(action);
        manager->EnableDuringTutorial();
        return action;
    }
    void SetDistance(const boost::shared_ptr<zarn::car::RaycastDriver>& car, float metres)
    {
        Pair(car).squaredDistance = metres * metres;
    }
};

TEST(EvadeAction, TenSecondsBeyondTheCopPaysFiftyAlsoAfterARestart)
{
    ChaseRig rig;
    auto cop = rig.AddCar(L"cop");
    auto evade = rig.Make<da::EvadeAction>(da::DriverAction::kDriverActionTypeEvade);
    evade->AddTargetToEvade(cop);
    // The repeated target must not be stored twice: far cops add up, so a duplicate would let a
    // single cop fill the time twice as fast.
    evade->AddTargetToEvade(cop);
    EXPECT_EQ(1u, evade->GetTargets().size());
    rig.SetDistance(cop, 60.0f);
    // Just over the ten seconds, so exactly one payment is due.
    rig.Run(10.1f);
    EXPECT_EQ(50, rig.manager->GetBountyTotal());
    // A restart clears the bounty but keeps the target list, so the same cop pays again without
    // being added anew.
    rig.manager->Reset();
    EXPECT_EQ(1u, evade->GetTargets().size());
    rig.manager->EnableDuringTutorial();
    rig.Run(10.1f);
    EXPECT_EQ(50, rig.manager->GetBountyTotal());
}

TEST(EvadeAction, TwoFarCopsCountDoubleAndANearOneRestarts)
{
    ChaseRig rig;
    auto copA = rig.AddCar(L"copA");
    auto copB = rig.AddCar(L"copB");
    auto evade = rig.Make<da::EvadeAction>(da::DriverAction::kDriverActionTypeEvade);
    evade->AddTargetToEvade(copA);
    evade->AddTargetToEvade(copB);
    rig.SetDistance(copA, 60.0f);
    rig.SetDistance(copB, 70.0f);
    // Two cops each add their time: 2 x 5.1 s = 10.2 s, past the ten needed.
    rig.Run(5.1f);
    EXPECT_EQ(50, rig.manager->GetBountyTotal());
    // One cop within range stops the count for both. Copa at 60 m alone would otherwise have
    // filled ten seconds in the 10.1 s that follow.
    rig.SetDistance(copB, 40.0f);
    rig.Run(10.1f);
    EXPECT_EQ(50, rig.manager->GetBountyTotal());
    EXPECT_TRUE(evade->IsDisabledInTutorial());
}

TEST(PursuitAction, TenSecondsCloseToTheTargetPaysAndTheVoiceWaitsForItsCooldown)
{
    ChaseRig rig;
    auto* sound = new cartest::RecordingCarSound(true);
    rig.player->GetActor()->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(sound));
    // The car finds the sound through its actor, so the component has to be added first.
    rig.player->SetSoundComponent(rig.player->GetActor()->FindComponent<zarn::car::CarSoundComponent>());
    auto racer = rig.AddCar(L"racer");
    auto pursuit = rig.Make<da::PursuitAction>(da::DriverAction::kDriverActionTypePursuit);
    pursuit->AddTargetToPursuit(racer);
    rig.SetDistance(racer, 20.0f);
    rig.Run(10.1f);
    EXPECT_EQ(50, rig.manager->GetBountyTotal());
    // Leaving within the first 30 s says nothing.
    rig.SetDistance(racer, 30.0f);
    rig.Run(1.0f);
    rig.SetDistance(racer, 20.0f);
    // The clock now stands at 10.1 + 1 + 20 = 31.1 s, past the 30 s cooldown, so the next exit is
    // the first that may speak.
    rig.Run(20.0f);
    EXPECT_TRUE(sound->calls.empty());
    rig.SetDistance(racer, 30.0f);
    rig.Run(0.1f);
    ASSERT_EQ(1u, sound->calls.size());
    EXPECT_EQ("vo radius/exit_inner 2", sound->calls[0]);
    rig.manager->Reset();
    EXPECT_EQ(1u, pursuit->GetTargets().size());
    // The cooldown is back at its full 30 s, although the voice line has just been played.
    EXPECT_FLOAT_EQ(30.0f, pursuit->GetVoiceCooldown());
    // The kept target scores again after the restart.
    rig.manager->EnableDuringTutorial();
    rig.SetDistance(racer, 20.0f);
    rig.Run(10.1f);
    EXPECT_EQ(50, rig.manager->GetBountyTotal());
}

}  // namespace
