// The nudge and the grind against cars driven by a probe: contact events on
// the player's car, at the player's speed and with the pair's relative
// velocity the probe reports.

#include <gtest/gtest.h>

#include "ActionRig.h"
#include "zarn/driveractions/GrindAction.h"
#include "zarn/driveractions/NudgeAction.h"

namespace da = zarn::driveractions;
using actionstest::ActionRig;
using Vectormath::Aos::Vector3;
using zarn::physics::OnCollisionEnterEvent;
using zarn::physics::OnCollisionExitEvent;
using zarn::physics::OnCollisionStayEvent;

namespace {

const Vector3 kNormal(1.0f, 0.0f, 0.0f);

// One tracked car two metres from a player at 15 m/s, a speed at which a moderate bump pays. The
// action reads speeds and distances from the rig's probe rather than from simulated bodies, so a
// test changes them by writing to the probe.
struct NudgeRig : ActionRig {
    NudgeRig()
    {
        other = AddCar(L"other");
        nudge = boost::make_shared<da::NudgeAction>(scene, manager, L"NudgeAction",
                                                    da::DriverAction::kDriverActionTypeOther);
        nudge->SetPlayerProbe(&probe);
        nudge->AddDriver(other);
        manager->AddDriverAction(nudge);
        manager->EnableDuringTutorial();
        probe.player.speed = 15.0f;
        Pair(other).squaredDistance = 4.0f;
    }

    // A bump of the given impact speed that parts after the given time.
    void Bump(float impact, float seconds)
    {
        // Set before the enter event so the impact is in place when contact begins; it stays set
        // afterwards.
        Pair(other).relativeVelocity = Vector3(impact, 0.0f, 0.0f);
        Post(Collision<OnCollisionEnterEvent>(other, kNormal));
        Run(seconds);
        Post(Collision<OnCollisionExitEvent>(other, kNormal));
    }

    boost::shared_ptr<zarn::car::RaycastDriver> other;
    boost::shared_ptr<da::NudgeAction> nudge;
};

struct BumpCase {
    const char* name;
    float playerSpeed;
    float impact;
    float contactSeconds;
    int bounty;
};

class NudgeBumpTest : public ::testing::TestWithParam<BumpCase> {};

TEST_P(NudgeBumpTest, PaysOnlyAShortModerateBumpAtSpeed)
{
    const BumpCase& c = GetParam();
    NudgeRig rig;
    rig.probe.player.speed = c.playerSpeed;
    rig.Bump(c.impact, c.contactSeconds);
    EXPECT_EQ(c.bounty, rig.manager->GetBountyTotal()) << c.name;
    EXPECT_EQ(c.bounty > 0 ? 1 : 0, rig.posts.Count(1069)) << c.name;
}

// Both impact limits are inclusive: 2 and 20 pay, 1.5 and 25 do not. Each failing row changes one
// condition of the first, paying row, so its cause is clear.
const BumpCase kBumpCases[] = {
    {"bump_5_at_15_parting_after_0_3_s", 15.0f, 5.0f, 0.3f, 150},
    {"parting_after_0_6_s", 15.0f, 5.0f, 0.6f, 0},
    {"impact_at_the_minimum", 15.0f, 2.0f, 0.3f, 150},
    {"impact_below_the_minimum", 15.0f, 1.5f, 0.3f, 0},
    {"impact_at_the_maximum", 15.0f, 20.0f, 0.3f, 150},
    {"impact_above_the_maximum", 15.0f, 25.0f, 0.3f, 0},
    {"player_below_10_m_s", 9.0f, 5.0f, 0.3f, 0},
};

INSTANTIATE_TEST_SUITE_P(Bumps, NudgeBumpTest, ::testing::ValuesIn(kBumpCases),
                         actionstest::CaseName());

TEST(NudgeAction, TheSameCarRestsFiveSecondsAfterANudge)
{
    NudgeRig rig;
    rig.Bump(5.0f, 0.3f);
    EXPECT_EQ(da::NudgeAction::NudgeInfo::kNudged, rig.nudge->GetNudgeInfo(rig.other->GetActor().get())->state);
    rig.Bump(5.0f, 0.3f);
    EXPECT_EQ(150, rig.manager->GetBountyTotal());
    // The second bump's 0.3 s plus 4.7 s makes 5.0 s since the nudge, still short of the 5.2 s
    // explained below.
    rig.Run(4.7f);
    EXPECT_NE(da::NudgeAction::NudgeInfo::kClear, rig.nudge->GetNudgeInfo(rig.other->GetActor().get())->state);
    // The contact timer left over from the nudge runs out 0.2 s after it
    // and restarts the cooldown, so the car rests 5.2 s in all.
    rig.Run(0.5f);
    // Cooldown over: a new combo starts at 1.
    rig.Bump(5.0f, 0.3f);
    // This is 150 + 150. Had the combo still been running, the second paid nudge would have earned
    // 2 x 150 and made 450.
    EXPECT_EQ(300, rig.manager->GetBountyTotal());
}

// The slow bump is refused and marks the car, so the next one at 15 m/s is refused too. Only about
// 0.2 s pass before the paid bump, far less than the five-second rest, so distance and not time
// lifts the mark.
TEST(NudgeAction, TooSlowMarksTheCarUntilItIsFarAway)
{
    NudgeRig rig;
    rig.probe.player.speed = 9.0f;
    rig.Bump(5.0f, 0.1f);
    rig.probe.player.speed = 15.0f;
    rig.Bump(5.0f, 0.1f);
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    rig.Pair(rig.other).squaredDistance = 21.0f * 21.0f;
    // One 20 ms frame, so that an update sees the car 21 m away before it returns to 2 m.
    rig.Run(0.02f);
    rig.Pair(rig.other).squaredDistance = 4.0f;
    rig.Bump(5.0f, 0.1f);
    EXPECT_EQ(150, rig.manager->GetBountyTotal());
}

TEST(NudgeAction, EventsOfAnUntrackedCarOrWhileDisabledAreIgnored)
{
    NudgeRig rig;
    auto stranger = rig.AddCar(L"stranger");
    // The same impact pays 150 for a tracked car; stranger was made by the rig but not passed to
    // AddDriver.
    rig.Pair(stranger).relativeVelocity = Vector3(5.0f, 0.0f, 0.0f);
    rig.Post(rig.Collision<OnCollisionEnterEvent>(stranger, kNormal));
    rig.Post(rig.Collision<OnCollisionExitEvent>(stranger, kNormal));
    rig.nudge->SetEnabled(false);
    rig.Bump(5.0f, 0.1f);
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
}

// Two tracked cars and a player at 27.78 m/s, the grind's minimum speed. A single stay event is
// enough to mark a contact, which then lasts until the exit event; the tests do not repeat it each
// frame.
struct GrindRig : ActionRig {
    GrindRig()
    {
        a = AddCar(L"a");
        b = AddCar(L"b");
        grind = boost::make_shared<da::GrindAction>(scene, manager, L"GrindAction",
                                                    da::DriverAction::kDriverActionTypeOther);
        grind->SetPlayerProbe(&probe);
        grind->AddDriver(a);
        grind->AddDriver(b);
        manager->AddDriverAction(grind);
        manager->EnableDuringTutorial();
        probe.player.speed = 27.78f;
    }

    boost::shared_ptr<zarn::car::RaycastDriver> a;
    boost::shared_ptr<zarn::car::RaycastDriver> b;
    boost::shared_ptr<da::GrindAction> grind;
};

// Steps of 70 ms keep every interval edge clear of rounding: the grind opens
// in the 8th frame (0.56 s) and banks an interval in frames 12, 16 and 20.
constexpr int kGrindStepMs = 70;

TEST(GrindAction, PaysFifteenPerIntervalWhenTheContactEnds)
{
    GrindRig rig;
    rig.Post(rig.Collision<OnCollisionStayEvent>(rig.a, kNormal));
    rig.Run(7 * 0.07f, kGrindStepMs);
    EXPECT_FALSE(rig.grind->IsGrinding());
    // Frames 8 to 20 bring three intervals, 3 x 15 = 45, on display but not yet paid.
    rig.Run(13 * 0.07f, kGrindStepMs);
    EXPECT_TRUE(rig.grind->IsGrinding());
    EXPECT_EQ(45, rig.grind->GetDisplayPoints());
    rig.Post(rig.Collision<OnCollisionExitEvent>(rig.a, kNormal));
    rig.Run(0.07f, kGrindStepMs);
    EXPECT_FALSE(rig.grind->IsGrinding());
    EXPECT_EQ(45, rig.manager->GetBountyTotal());
}

TEST(GrindAction, TwoCarsMakeOneGrindThatEndsWithTheLastContact)
{
    GrindRig rig;
    rig.Post(rig.Collision<OnCollisionStayEvent>(rig.a, kNormal));
    rig.Post(rig.Collision<OnCollisionStayEvent>(rig.b, kNormal));
    rig.Run(20 * 0.07f, kGrindStepMs);
    rig.Post(rig.Collision<OnCollisionExitEvent>(rig.a, kNormal));
    rig.Run(0.07f, kGrindStepMs);
    EXPECT_TRUE(rig.grind->IsGrinding());
    EXPECT_EQ(0, rig.manager->GetBountyTotal());
    // By the exit of b 21 frames have run and one more follows; the next interval would fall in
    // frame 24, so the total stays 45.
    rig.Post(rig.Collision<OnCollisionExitEvent>(rig.b, kNormal));
    rig.Run(0.07f, kGrindStepMs);
    EXPECT_FALSE(rig.grind->IsGrinding());
    EXPECT_EQ(45, rig.manager->GetBountyTotal());
}

TEST(GrindAction, BelowGrindingSpeedNoGrindStarts)
{
    GrindRig rig;
    rig.probe.player.speed = 27.0f;
    rig.Post(rig.Collision<OnCollisionStayEvent>(rig.a, kNormal));
    rig.Run(20 * 0.07f, kGrindStepMs);
    EXPECT_FALSE(rig.grind->IsGrinding());
}

TEST(GrindAction, ARunningGrindIsPaidAtRaceEnd)
{
    GrindRig rig;
    rig.Post(rig.Collision<OnCollisionStayEvent>(rig.a, kNormal));
    rig.Run(20 * 0.07f, kGrindStepMs);
    // No exit event was posted: ending the race alone must close the grind and pay it.
    rig.manager->OnRaceEnded();
    EXPECT_EQ(45, rig.manager->GetBountyTotal());
}

TEST(GrindAction, KeepsItsCarsOverARestart)
{
    GrindRig rig;
    rig.Post(rig.Collision<OnCollisionStayEvent>(rig.a, kNormal));
    // Ten frames open the grind (frame 8) but end before the first interval (frame 12), so the 45
    // at the end comes from the second grind alone.
    rig.Run(10 * 0.07f, kGrindStepMs);
    rig.manager->Reset();
    EXPECT_EQ(2u, rig.grind->GetTrackedCarCount());
    EXPECT_FALSE(rig.grind->IsGrinding());
    rig.manager->EnableDuringTutorial();
    rig.Post(rig.Collision<OnCollisionStayEvent>(rig.b, kNormal));
    rig.Run(20 * 0.07f, kGrindStepMs);
    rig.Post(rig.Collision<OnCollisionExitEvent>(rig.b, kNormal));
    rig.Run(0.07f, kGrindStepMs);
    EXPECT_EQ(45, rig.manager->GetBountyTotal());
}

}  // namespace
