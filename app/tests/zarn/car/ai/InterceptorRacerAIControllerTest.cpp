/*
 * Calls a fleeing racer's controller hook by hook and checks its speed banding, its nitro and
 * gadget choices and its answer to roadblocks. Flee builds the scene: it sets the player's car
 * behind the rig's car, hands the controller a callback that reads the fixture's roadblock list,
 * and gives it the difficulty. A test then changes speeds, roadblocks or the police car, calls a
 * hook and reads the result from the getters. Tweaks and debug options are global, so tests change
 * them through scoped objects, and the tweak overrides stand before the call to Flee.
 */
#include "zarn/car/ai/InterceptorRacerAIController.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "AIRig.h"
#include "CopRig.h"
#include "PowerUpDoubles.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpUsageRules.h"
#include "zarn/track/PathComponent.h"

namespace cartest {
namespace {

using zarn::car::InterceptorRacerAIController;
using Vectormath::Aos::Matrix4;

// The racer controller with the player as its rubber-banding target and
// its hooks within reach.
class ProbeRacer : public InterceptorRacerAIController {
public:
    using InterceptorRacerAIController::InterceptorRacerAIController;
    using InterceptorRacerAIController::OnUpdateEventLogicPostTraffic;
    using InterceptorRacerAIController::OnUpdateEventLogicPreTraffic;
    using InterceptorRacerAIController::OnUpdateRubberBanding;
    using InterceptorRacerAIController::OnUsePowerup;
    using InterceptorRacerAIController::ShouldUpdateNitroTimer;
    using InterceptorRacerAIController::ShouldUseNitro;

    boost::shared_ptr<zarn::car::Driver> GetRubberBandingTarget() const override { return bandingTarget; }

    boost::shared_ptr<zarn::car::Driver> bandingTarget;
};

// The rig's box car under the racer controller; the player's car placed
// behind it along the first straight.
class InterceptorRacerAIControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Load(m_Dir)); }

    // The lead equals playerBehind along the spline, since both cars are placed from the same
    // starting distance. The returned racer holds a callback into this fixture, so it must not
    // outlive the test.
    boost::shared_ptr<ProbeRacer> Flee(float playerBehind, float difficulty)
    {
        // Read before the race is added and used again by PlaceAt at the end, so the racer stands
        // exactly at the distance the player was measured from.
        const float distance = m_Rig.Position()->pathCoordinate.distance;
        m_Rig.AddRace(RoadPose(m_Rig.Position()->currentPath->GetSplinePointInfo({distance - playerBehind, 0.0f})));
        InterceptorRacerAIController::Services services;
        // The list is read when the controller asks, not when it is built, so a test can add or
        // clear roadblocks after Flee. The callback appends to what out already holds.
        services.getRoadblockDistances = [this](orvostl::vector<float>& out) {
            out.insert(out.end(), roadblocks.begin(), roadblocks.end());
        };
        auto racer = boost::make_shared<ProbeRacer>(boost::shared_ptr<zarn::traffic::TrafficManager>(), services);
        racer->SetPowerUpManager(m_Rig.gadgets);
        racer->SetVehicle(m_Rig.Drive().CarActor());
        racer->SetTrackComponent(m_Rig.Drive().Track());
        racer->SetActive(true);
        racer->bandingTarget = m_Rig.player;
        // Comes before any hook is called, because the panic, match and relax distances, the
        // roadblock chance and the nitro wait depend on the difficulty.
        racer->SetDifficulty(difficulty);
        m_Rig.PlaceAt(distance, 0.0f);
        return racer;
    }

    // Sets the speed along the player's own heading, which is the negative z axis of its pose. Any
    // sideways or vertical velocity it had is replaced.
    void GivePlayerSpeed(float metresPerSecond)
    {
        const auto& body = m_Rig.player->GetRigidBody();
        const Matrix4 pose = body->GetWorldTransform();
        // The velocity is written before the car's update, so that update already runs with the
        // new speed.
        body->SetLinearVelocity(-pose.getCol(2).getXYZ() * metresPerSecond);
        m_Rig.player->GetCar()->Update(qx::Timestep(33));
    }

    qx::testsupport::TempDir m_Dir;
    AIRig m_Rig;
    // Distances along the main path, handed to the controller through the callback in Flee; empty
    // means no roadblock stands.
    std::vector<float> roadblocks;
};

// The debug freeze holds the fleeing racer still, turned a quarter about
// the vertical, at every update; off, the update leaves the body alone.
TEST_F(InterceptorRacerAIControllerTest, TheFreezeOptionHoldsTheRacerStillAndTurned)
{
    // Clears the global option on every way out, also when an ASSERT returns early, so later tests
    // do not inherit a frozen racer.
    struct Restore {
        ~Restore() { zarn::debug::DebugOptions::GetInstance()->FreezeInterceptorTarget = false; }
    } restore;
    const boost::shared_ptr<ProbeRacer> racer = Flee(100.0f, 0.5f);
    const auto& body = racer->GetCar()->GetRigidBody();
    ASSERT_TRUE(body);
    // The free pass runs first: it shows that the hook alone leaves the velocities and the pose as
    // they were, so the changes in the second pass come from the option.
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        zarn::debug::DebugOptions::GetInstance()->FreezeInterceptorTarget = frozen;
        // Set anew in each pass, so the frozen pass has a moving, spinning body to stop and zero
        // velocities cannot pass by chance.
        body->SetLinearVelocity(Vectormath::Aos::Vector3(1.0f, 0.0f, -12.0f));
        body->SetAngularVelocity(Vectormath::Aos::Vector3(0.0f, 0.5f, 0.0f));
        const Matrix4 before = body->GetWorldTransform();
        racer->OnUpdateEventLogicPreTraffic(qx::Timestep(33));
        const Matrix4 after = body->GetWorldTransform();
        if (!frozen) {
            EXPECT_FLOAT_EQ(-12.0f, body->GetLinearVelocity().getZ());
            EXPECT_FLOAT_EQ(0.5f, body->GetAngularVelocity().getY());
            EXPECT_FLOAT_EQ(before.getCol(0).getX(), after.getCol(0).getX());
            continue;
        }
        EXPECT_EQ(0.0f, Vectormath::Aos::length(body->GetLinearVelocity()));
        EXPECT_EQ(0.0f, Vectormath::Aos::length(body->GetAngularVelocity()));
        // A quarter turn about y takes x to -z and z to x.
        EXPECT_NEAR(0.0f, after.getCol(0).getX(), 1.0e-5f);
        EXPECT_NEAR(-1.0f, after.getCol(0).getZ(), 1.0e-5f);
        EXPECT_NEAR(1.0f, after.getCol(2).getX(), 1.0e-5f);
        EXPECT_NEAR(1.0f, after.getCol(1).getY(), 1.0e-5f);
        // The position stays.
        EXPECT_FLOAT_EQ(before.getTranslation().getX(), after.getTranslation().getX());
    }
}

// Halfway between easy (0) and hard (1), each value must lie between its two ends. The match
// distance, for instance, is 20 m on easy and 22.5 m here.
TEST_F(InterceptorRacerAIControllerTest, DifficultyBlendsTheRacersValues)
{
    auto racer = Flee(20.0f, 0.5f);
    EXPECT_FLOAT_EQ(racer->GetPanicDistance(), 10.25f);
    EXPECT_FLOAT_EQ(racer->GetMatchDistance(), 22.5f);
    EXPECT_FLOAT_EQ(racer->GetRelaxDistance(), 95.5f);
    EXPECT_FLOAT_EQ(racer->GetRoadblockAvoidChance(), 0.4f);
    EXPECT_FLOAT_EQ(racer->GetMaxNitroWaitTime(), 22.5f);
}

// The easy band runs from 20 m to 90 m, so a lead of 55 m gives k = (55 - 20) / (90 - 20) = 0.5.
// The speed limit is then three quarters of the player's 20 m/s, that is 15 m/s.
TEST_F(InterceptorRacerAIControllerTest, LeadingByFiftyFiveMetresOnEasyRelaxesHalfWay)
{
    auto racer = Flee(55.0f, 0.0f);
    GivePlayerSpeed(20.0f);
    // 40 m/s is far above the 15 m/s limit, which selects the branch that eases the throttle to 1
    // - k instead of pushing.
    m_Rig.HoldForwardSpeed(40.0f);
    racer->OnUpdateRubberBanding(qx::Timestep(33));
    EXPECT_NEAR(racer->GetLeadFactor(), 0.5f, 0.01f);
    EXPECT_NEAR(racer->GetSpeedLimitBeforeNoise(), 0.75f * 20.0f, 0.2f);
    EXPECT_NEAR(racer->GetThrottle().target, 0.5f, 0.01f) << "above the limit: throttle 1 - k";
    EXPECT_FALSE(racer->GetIgnoreRacers()) << "racers avoid each other from their first banding on";
}

// A lead of 3 m lies inside the panic distance, where the throttle target goes above full. Neither
// car is given a speed here.
TEST_F(InterceptorRacerAIControllerTest, JustAheadOfThePlayerPushesWithThePanicAcceleration)
{
    auto racer = Flee(3.0f, 0.0f);
    racer->OnUpdateRubberBanding(qx::Timestep(33));
    EXPECT_FLOAT_EQ(racer->GetThrottle().target, 1.03f);
}

TEST_F(InterceptorRacerAIControllerTest, EqualBandEndsStepInsteadOfDividingByZero)
{
    // With equal ends the factor is a step: 0 up to and including the end, 1 beyond it. With a
    // real band it is linear and clamped, so -5 gives 0 and 100 gives 1.
    const struct {
        float value, low, high, factor;
    } cases[] = {
        {19.0f, 20.0f, 20.0f, 0.0f}, {20.0f, 20.0f, 20.0f, 0.0f}, {21.0f, 20.0f, 20.0f, 1.0f},
        {55.0f, 20.0f, 90.0f, 0.5f}, {-5.0f, 20.0f, 90.0f, 0.0f}, {100.0f, 20.0f, 90.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(InterceptorRacerAIController::BandFactor(c.value, c.low, c.high), c.factor)
            << c.value << " in " << c.low << ".." << c.high;

    // Panic, match and relax all 20 m: a lead of 55 m relaxes fully.
    auto& t = *zarn::debug::Tweaks::GetInstance();
    // The easy match distance is 20 m already, so these two overrides close the band completely.
    ScopedTweak<float> panic(t.m_AIRacerRubberbandingEasyPanicDistance, 20.0f);
    ScopedTweak<float> relax(t.m_AIRacerRubberbandingEasyRelaxDistance, 20.0f);
    auto racer = Flee(55.0f, 0.0f);
    GivePlayerSpeed(20.0f);
    m_Rig.HoldForwardSpeed(40.0f);
    racer->OnUpdateRubberBanding(qx::Timestep(33));
    EXPECT_FLOAT_EQ(racer->GetLeadFactor(), 1.0f);
    // A division by the zero width of the band would show up here as an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(racer->GetSpeedLimitBeforeNoise()));
    // The same rule as with the open band, throttle 1 - k, now with k = 1.
    EXPECT_FLOAT_EQ(racer->GetThrottle().target, 0.0f);
}

// The first nitro needs no police car and is spent by asking: ShouldUseNitro clears the pending
// flag and leaves a wait on the timer. The order of the checks therefore matters.
TEST_F(InterceptorRacerAIControllerTest, FirstNitroAtOnceThenOnlyWithThePoliceClose)
{
    auto racer = Flee(10.0f, 0.5f);
    EXPECT_FLOAT_EQ(racer->GetTimeUntilNitro(), 0.0f);
    EXPECT_TRUE(racer->ShouldUpdateNitroTimer());
    EXPECT_TRUE(racer->ShouldUseNitro());
    EXPECT_FALSE(racer->IsFirstNitroPending());
    EXPECT_GT(racer->GetTimeUntilNitro(), 0.0f);
    EXPECT_FALSE(racer->ShouldUseNitro()) << "no police car";

    // The player's car stands in for the police car, 10 m behind.
    racer->SetCop(m_Rig.player);
    // The same question that was just refused is now granted, and only the police car has changed.
    EXPECT_TRUE(racer->ShouldUseNitro());
    EXPECT_TRUE(racer->ShouldUpdateNitroTimer());
}

TEST_F(InterceptorRacerAIControllerTest, APoliceCarFifteenOrMoreBehindLeavesTheNitro)
{
    auto racer = Flee(20.0f, 0.5f);
    // Spends the first nitro, which would otherwise be granted whatever the distance and hide the
    // rule under test.
    racer->ShouldUseNitro();
    racer->SetCop(m_Rig.player);
    EXPECT_FALSE(racer->ShouldUseNitro());
    EXPECT_FALSE(racer->ShouldUpdateNitroTimer());
}

// The distance to a roadblock must wrap at the lap's end. A car 10 m before the end and a
// roadblock 20 m after the start are 30 m apart, though their plain difference is nearly a whole
// lap.
TEST_F(InterceptorRacerAIControllerTest, RoadblockAcrossTheStartLineIsEvadedTheShorterWayRound)
{
    auto& t = *zarn::debug::Tweaks::GetInstance();
    // A chance of 1 takes the luck out of the decision, so only the distance decides whether the
    // racer steers away.
    ScopedTweak<float> always(t.m_AIRacerRoadblockAvoidChanceEasy, 1.0f);
    auto racer = Flee(20.0f, 0.0f);
    const auto main = m_Rig.Position()->currentPath->GetMainPath();
    ASSERT_TRUE(main->IsLooped());
    const struct {
        const char* name;
        float carBeforeEnd;
        float roadblockAfterStart;
        bool evades;
    } cases[] = {
        {"30 m away across the line", 10.0f, 20.0f, true},
        {"100 m away across the line", 50.0f, 50.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Rig.PlaceAt(main->endDistance - c.carBeforeEnd, 0.6f * m_Rig.Position()->pointInfo.maximumRoadWidth);
        roadblocks = {main->startDistance + c.roadblockAfterStart};
        // A marker value: the hook leaves it alone unless it evades, so any other offset
        // afterwards means that an evasion line was chosen.
        racer->GetSteeringAssist()->SetTargetLateralOffset(1.0f);
        racer->OnUpdateEventLogicPostTraffic(qx::Timestep(33));
        EXPECT_TRUE(racer->IsRoadblockSeen());
        EXPECT_FALSE(racer->IsIgnoringRoadblock());
        EXPECT_EQ(racer->GetSteeringAssist()->GetTargetLateralOffset() != 1.0f, c.evades);
        roadblocks.clear();
        // An update with an empty list makes the racer forget, so the next case starts with a
        // roadblock it has not seen.
        racer->OnUpdateEventLogicPostTraffic(qx::Timestep(33));
        EXPECT_FALSE(racer->IsRoadblockSeen()) << "forgotten once no roadblock stands";
    }
}

// With the chance at 0 the racer decides to ignore the roadblock, and that decision must hold over
// repeated updates while the roadblock stands.
TEST_F(InterceptorRacerAIControllerTest, TheEvasionDecisionIsDrawnOncePerRoadblock)
{
    auto& t = *zarn::debug::Tweaks::GetInstance();
    ScopedTweak<float> never(t.m_AIRacerRoadblockAvoidChanceEasy, 0.0f);
    auto racer = Flee(20.0f, 0.0f);
    roadblocks = {m_Rig.Position()->GetMainPathDistance() + 30.0f};
    for (int k = 0; k < 5; ++k) {
        // Put back before each update, so a change made in any single one of the five is caught.
        racer->GetSteeringAssist()->SetTargetLateralOffset(1.0f);
        racer->OnUpdateEventLogicPostTraffic(qx::Timestep(33));
        EXPECT_TRUE(racer->IsIgnoringRoadblock());
        EXPECT_FLOAT_EQ(racer->GetSteeringAssist()->GetTargetLateralOffset(), 1.0f);
    }
}

TEST_F(InterceptorRacerAIControllerTest, TheRoadblockDrawsRepeatFromTheRacesSeed)
{
    auto& t = *zarn::debug::Tweaks::GetInstance();
    ScopedTweak<float> half(t.m_AIRacerRoadblockAvoidChanceEasy, 0.5f);
    auto racer = Flee(20.0f, 0.0f);
    const float ahead = m_Rig.Position()->GetMainPathDistance() + 30.0f;
    // Each run: reseed, then twenty roadblock appearances.
    auto decisions = [&]() {
        // Both runs start from the same seed, otherwise the second would go on from where the
        // first left the generator.
        zarn::car::GetAIDecisionRandom(racer->GetVehicle().get()).ReseedRoadblocks(4242u);
        std::vector<bool> out;
        for (int k = 0; k < 20; ++k) {
            roadblocks = {ahead};
            racer->OnUpdateEventLogicPostTraffic(qx::Timestep(33));
            out.push_back(racer->IsIgnoringRoadblock());
            // The empty update between appearances ends the roadblock; without it the twenty
            // rounds would be one roadblock with one decision.
            roadblocks.clear();
            racer->OnUpdateEventLogicPostTraffic(qx::Timestep(33));
        }
        return out;
    };
    const std::vector<bool> first = decisions();
    EXPECT_EQ(decisions(), first);
    // Guards against a comparison that passes trivially: at a chance of 0.5 both outcomes must
    // turn up among the twenty.
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0) << "some roadblocks are ignored";
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0) << "some are evaded";
}

// Gadgets of one side, charged: real states under the side's rules.
boost::shared_ptr<zarn::powerups::PowerUpManager> ChargedGadgets(bool cop, std::initializer_list<int> ids)
{
    boost::shared_ptr<zarn::powerups::PowerUpUsageRules> rules;
    if (cop)
        rules = boost::make_shared<zarn::powerups::CopPowerUpUsageRules>();
    else
        rules = boost::make_shared<zarn::powerups::RacerPowerUpUsageRules>();
    auto gadgets = boost::make_shared<zarn::powerups::PowerUpManager>(rules);
    for (int id : ids) {
        auto gadget = boost::make_shared<coptest::StubGadget>(static_cast<zarn::powerups::PowerUpID>(id));
        gadgets->AddPowerUp(boost::make_shared<zarn::powerups::PowerUpState>(gadget, 1000.0f, 0.0f, 0.0f));
    }
    // One short update after the gadgets are added, so their states have run once before a test
    // tries to fire them.
    gadgets->Update(qx::Timestep(1));
    return gadgets;
}

// The cases follow the order of priority. In the first a roadblock stands too, yet the jammer wins
// over the overdrive; in the third the jammer is ready as well, yet the oil goes first.
TEST_F(InterceptorRacerAIControllerTest, GadgetUseAnswersThePoliceCar)
{
    namespace pu = zarn::powerups;
    const struct {
        const char* name;
        std::initializer_list<int> ready;
        bool copEMPActive;
        bool roadblockOnTrack;
        int expected;  // the gadget fired; -1 for none
    } cases[] = {
        {"an EMP locking on: the jammer", {pu::Overdrive, pu::OilSlick, pu::Jammer}, true, true, pu::Jammer},
        {"a roadblock: the overdrive", {pu::Overdrive, pu::OilSlick, pu::Jammer}, false, true, pu::Overdrive},
        {"police 20 m behind in line: the oil", {pu::Overdrive, pu::OilSlick, pu::Jammer}, false, false, pu::OilSlick},
        {"police within jammer range: the jammer", {pu::Overdrive, pu::Jammer}, false, false, pu::Jammer},
        {"nothing else ready: the overdrive", {pu::Overdrive}, false, false, pu::Overdrive},
        {"nothing ready", {}, false, false, -1},
    };
    auto racer = Flee(20.0f, 0.5f);
    racer->SetCop(m_Rig.player);
    m_Rig.HoldForwardSpeed(20.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case, since a gadget fired in one case would still be active or spent
        // in the next.
        auto own = ChargedGadgets(false, c.ready);
        racer->SetPowerUpManager(own);
        auto copGadgets = ChargedGadgets(true, {pu::EMP});
        m_Rig.player->SetPowerUpManager(copGadgets);
        if (c.copEMPActive) {
            // The EMP must be running before OnUsePowerup is called, as the racer answers the
            // state it finds at that moment.
            ASSERT_TRUE(copGadgets->ActivatePowerUp(pu::EMP));
        }
        roadblocks.clear();
        if (c.roadblockOnTrack)
            roadblocks.push_back(m_Rig.Position()->GetMainPathDistance() + 100.0f);
        EXPECT_EQ(racer->OnUsePowerup(), c.expected >= 0);
        // Checks that the expected gadget fired and that the other two did not. With -1 no id
        // matches, so all three must be idle.
        for (int id = 0; id < 3; ++id)
            EXPECT_EQ(own->IsPowerUpActive(static_cast<pu::PowerUpID>(id)), id == c.expected) << "gadget " << id;
    }
    // The overdrive alone was enough to fire with a police car set, so the refusal here comes from
    // the missing police car.
    racer->SetCop(nullptr);
    racer->SetPowerUpManager(ChargedGadgets(false, {pu::Overdrive}));
    EXPECT_FALSE(racer->OnUsePowerup()) << "no police car, no gadgets";
}

}  // namespace
}  // namespace cartest
