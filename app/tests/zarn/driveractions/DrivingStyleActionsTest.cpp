// The handbrake turn, drift, nitro, clean run and moving up, driven frame by
// frame through a probe of the player's car.

#include <cmath>

#include <gtest/gtest.h>

#include "ActionRig.h"
#include "zarn/driveractions/DrivingStyleActions.h"
#include "../event/TestRaceComponent.h"
#include "zarn/powerups/PowerUpManager.h"

namespace da = zarn::driveractions;
using actionstest::ActionRig;
using Vectormath::Aos::Vector3;

namespace {

// Creates an action, registers it and lets it update through the tutorial switch, so a test need
// not post a race state. Each action gets the same name, and the manager replaces an entry whose
// name is taken, so a rig can hold only one action made this way.
template <class Action>
boost::shared_ptr<Action> Make(ActionRig& rig)
{
    auto action = boost::make_shared<Action>(rig.scene, rig.manager, L"Style", da::DriverAction::kDriverActionTypeOther);
    rig.manager->AddDriverAction(action);
    rig.manager->EnableDuringTutorial();
    return action;
}

// The car travels along -z at 20 m/s; its heading is turned by degrees
// (positive to the left) and it spins at yawRate about the vertical.
void Heading(ActionRig& rig, float degrees, bool handbrake, float yawRate = 2.0f)
{
    // At 0 degrees the nose points along the travel, (0, 0, -1); at 90 degrees it points to (-1,
    // 0, 0). The velocity stays fixed, so the angle between the two is the heading alone.
    const float radians = degrees / 57.2958f;
    rig.probe.player.linearVelocity = Vector3(0.0f, 0.0f, -20.0f);
    rig.probe.player.forward = Vector3(-std::sin(radians), 0.0f, -std::cos(radians));
    rig.probe.player.angularVelocity = Vector3(0.0f, yawRate, 0.0f);
    rig.probe.player.handbrake = handbrake;
    rig.Run(0.02f);
}

// One turn, given as a heading for each frame, with the bounty it should earn. A stallFrom of 99
// lies beyond the longest list and means the spin never stalls.
struct TurnCase {
    const char* name;
    std::vector<float> headings;
    bool handbrake;
    // From this frame on the spin has all but stopped (0.05 rad/s).
    size_t stallFrom;
    int bounty;
};

class HandbrakeTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(HandbrakeTurnTest, PaysATurnOfAtLeast120DegreesOnTheHandbrake)
{
    const TurnCase& c = GetParam();
    ActionRig rig;
    auto action = Make<da::HandbrakeAction>(rig);
    action->SetPlayerProbe(&rig.probe);
    for (size_t i = 0; i < c.headings.size(); ++i)
        Heading(rig, c.headings[i], c.handbrake, i >= c.stallFrom ? 0.05f : 2.0f);
    EXPECT_EQ(c.bounty, rig.manager->GetBountyTotal()) << c.name;
    // The post must match the payment: one for a turn that pays, none for a turn that does not.
    EXPECT_EQ(c.bounty > 0 ? 1 : 0, rig.posts.Count(1071)) << c.name;
}

// The turn must reach 120 degrees: 130 pays 100 points, 110 pays nothing, and turning right counts
// like turning left. In the long spin the headings 200 and 250 lie only 160 and 110 degrees from
// the travel, yet the turn must not pay again. In the stalled case the spin drops to 0.05 rad/s at
// 100 degrees, which ends the attempt, so the later 130 earns nothing.
const TurnCase kTurnCases[] = {
    {"spin_to_130_on_the_handbrake", {0.0f, 30.0f, 60.0f, 100.0f, 130.0f}, true, 99, 100},
    {"spin_on_pays_once", {0.0f, 30.0f, 100.0f, 130.0f, 160.0f, 200.0f, 250.0f}, true, 99, 100},
    {"swing_past_90_without_the_handbrake", {0.0f, 30.0f, 100.0f, 130.0f}, false, 99, 0},
    {"spin_stalls_at_100", {0.0f, 30.0f, 100.0f, 100.0f, 130.0f}, true, 3, 0},
    {"spin_turning_right", {0.0f, -30.0f, -100.0f, -130.0f}, true, 99, 100},
    {"only_to_110", {0.0f, 30.0f, 100.0f, 110.0f}, true, 99, 0},
};

INSTANTIATE_TEST_SUITE_P(Turns, HandbrakeTurnTest, ::testing::ValuesIn(kTurnCases),
                         actionstest::CaseName());

// Steps of 45 ms keep the drift's edges clear of rounding: the slide passes
// 0.3 s in frame 7, the grace runs out in the 5th frame after it, and 8
// intervals are banked in between.
constexpr int kDriftStepMs = 45;

TEST(DriftAction, ASlideAt70KmhAnd15DegreesPaysFifteenPerInterval)
{
    ActionRig rig;
    auto drift = Make<da::DriftAction>(rig);
    drift->SetPlayerProbe(&rig.probe);
    // 70 * 0.27778 is about 19.4446 m/s, a hair above the exact 19.4444, so rounding does not push
    // the car below 70 km/h.
    rig.probe.player.speed = 70.0f * 0.27778f;
    rig.probe.player.rearSlideAngle = 15.0f;
    // Six frames make 0.27 s, still short of the 0.3 s a slide must last; the seventh makes 0.315
    // s and starts the drift.
    rig.Run(6 * 0.045f, kDriftStepMs);
    EXPECT_FALSE(drift->IsDrifting());
    rig.Run(0.045f, kDriftStepMs);
    EXPECT_TRUE(drift->IsDrifting());
    EXPECT_EQ(1, rig.posts.Count(1066));
    rig.Run(14 * 0.045f, kDriftStepMs);
    // With the slide gone the drift lives on for four frames, 0.18 s, and ends in the fifth at
    // 0.225 s. The bounty stays at 0 until then, and the eight banked intervals are paid together
    // as 8 * 15 = 120.
    rig.probe.player.rearSlideAngle = 0.0f;
    rig.Run(4 * 0.045f, kDriftStepMs);
    EXPECT_TRUE(drift->IsDrifting());
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    rig.Run(0.045f, kDriftStepMs);
    EXPECT_FALSE(drift->IsDrifting());
    EXPECT_EQ(1, rig.posts.Count(1067));
    EXPECT_EQ(8 * 15, rig.manager->GetBountyTotal());
}

TEST(DriftAction, AQuarterSecondSlideScoresNothing)
{
    ActionRig rig;
    auto drift = Make<da::DriftAction>(rig);
    drift->SetPlayerProbe(&rig.probe);
    // 20 m/s is 72 km/h, so speed and angle both qualify and only the 0.25 s duration falls short.
    // No start is posted, and the following second at 5 degrees adds nothing.
    rig.probe.player.speed = 20.0f;
    rig.probe.player.rearSlideAngle = 15.0f;
    rig.Run(0.25f);
    rig.probe.player.rearSlideAngle = 5.0f;
    rig.Run(1.0f);
    EXPECT_EQ(0, rig.posts.Count(1066));
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
}

// Reports id 3 alone as active, and only while burning is set, so an action asking about another
// gadget would earn nothing.
class NitroDouble : public zarn::powerups::PowerUpManager {
public:
    bool IsPowerUpActive(zarn::powerups::PowerUpID id) const override { return burning && id == 3; }
    bool burning = false;
};

TEST(NitroAction, BurningTwoSecondsPaysTenIntervalsOfFive)
{
    ActionRig rig;
    auto nitro = boost::make_shared<NitroDouble>();
    rig.player->SetPowerUpManager(nitro);
    auto action = Make<da::NitroAction>(rig);
    EXPECT_TRUE(action->IsNitroAction());
    nitro->burning = true;
    // 2.05 s: ten interval edges, none near a frame.
    rig.Run(2.05f, 50);
    nitro->burning = false;
    // One more frame after the burning has stopped lets the action see the end before the bounty
    // is read: 10 * 5 = 50.
    rig.Run(0.05f, 50);
    EXPECT_EQ(50, rig.manager->GetBountyTotal());
}

TEST(NitroAction, WithoutAGadgetManagerNothingHappens)
{
    ActionRig rig;
    rig.player->SetPowerUpManager(boost::shared_ptr<zarn::powerups::PowerUpManager>());
    auto action = Make<da::NitroAction>(rig);
    // Both the frame updates and the end of the race have to cope with the empty gadget manager.
    rig.Run(1.0f);
    rig.manager->OnRaceEnded();
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
}

TEST(CleanRunAction, TenSecondsFastAndUntouchedPaysAndAScrapeRestarts)
{
    ActionRig rig;
    auto clean = Make<da::CleanRunAction>(rig);
    clean->SetPlayerProbe(&rig.probe);
    // 21 m/s is 75.6 km/h, just over the limit, and 10.1 s leaves a small margin past the ten
    // seconds needed.
    rig.probe.player.speed = 21.0f;  // above 75 km/h
    rig.Run(10.1f);
    EXPECT_EQ(75, rig.manager->GetBountyTotal());
    EXPECT_EQ(1, rig.posts.Count(1070));

    // A second rig keeps the 75 points and the combo of the first run out of this check.
    ActionRig scraped;
    auto other = Make<da::CleanRunAction>(scraped);
    other->SetPlayerProbe(&scraped.probe);
    scraped.probe.player.speed = 21.0f;
    scraped.Run(9.0f);
    auto wall = scraped.AddCar(L"wall");
    // Heard while disabled too.
    other->SetEnabled(false);
    scraped.Post(scraped.Collision<zarn::physics::OnCollisionStayEvent>(wall, Vector3(1.0f, 0.0f, 0.0f)));
    other->SetEnabled(true);
    // The two stretches add up to 10.1 s, enough to pay if the scrape had been missed while the
    // action was disabled. Since it set the count back, only 1.1 s have gathered.
    scraped.Run(1.1f);
    EXPECT_EQ(0, scraped.manager->GetBountyTotal());
}

TEST(CleanRunAction, SlowingDownRestartsTheCount)
{
    ActionRig rig;
    auto clean = Make<da::CleanRunAction>(rig);
    clean->SetPlayerProbe(&rig.probe);
    rig.probe.player.speed = 21.0f;
    rig.Run(6.0f);
    // 20 m/s is 72 km/h, below the limit. A single slow frame throws away the six seconds
    // gathered; the count is not merely paused.
    rig.probe.player.speed = 20.0f;
    rig.Run(0.02f);
    EXPECT_FLOAT_EQ(0.0f, clean->GetCleanTime());
}

// Gives the same place whoever is asked about. The test changes it between frames to move the
// player up or down.
class RankedRace : public racetest::TestRaceComponent {
public:
    int32_t GetRanking(const DriverPtr&) const override { return ranking; }
    int32_t ranking = 4;
};

TEST(MovingUpAction, APlaceGainedPaysOnlyAfterTheTimeoutAndNotTwice)
{
    ActionRig rig;
    auto raceActor = boost::make_shared<qx::componentsold::Actor>(L"race");
    auto* race = new RankedRace();
    // The actor holds the component from here on, so raceActor must stay alive while the raw
    // pointer is used to change the place.
    raceActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
    auto action = Make<da::MovingUpAction>(rig);
    action->SetRaceComponent(raceActor->FindComponent<zarn::event::RaceComponent>());
    rig.Run(3.0f);
    // The first gain comes about 3 s in, before the timeout has passed, so it is not paid. It is
    // not noted as paid either, which leaves place 3 open for the second try.
    race->ranking = 3;
    rig.Run(0.02f);
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    race->ranking = 4;
    rig.Run(3.0f);
    race->ranking = 3;
    rig.Run(0.02f);
    // 6 s in: the timeout has passed and place 3 was never paid.
    EXPECT_EQ(250, rig.manager->GetBountyTotal());
    // Losing and regaining the same place pays nothing, even later.
    race->ranking = 4;
    rig.Run(6.0f);
    race->ranking = 3;
    rig.Run(0.02f);
    EXPECT_EQ(250, rig.manager->GetBountyTotal());
}

// No race component is set, so there is no ranking to compare, and ten seconds of updates must
// pass without a payment.
TEST(MovingUpAction, WithoutARaceItStaysIdle)
{
    ActionRig rig;
    auto action = Make<da::MovingUpAction>(rig);
    rig.Run(10.0f);
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
}

}  // namespace
