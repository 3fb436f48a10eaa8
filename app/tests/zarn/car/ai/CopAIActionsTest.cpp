/*
 * Runs the six police manoeuvres through a real manager, with a scripted host supplying distances
 * and lateral offsets and an armed police driver supplying the gadgets. Tests set the host's
 * values, start a manoeuvre at a chosen difficulty and step the manager, then read the phase, the
 * steering offsets and the gadget state. Distances are negative when the police car is behind its
 * target, while rubber-banding offsets are negative for a place ahead of it. When a manoeuvre
 * ends, the manager picks another in the same update, so the tests detect an end by a changed id
 * or a restarted clock.
 */
#include "zarn/car/ai/CopAIActions.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "CopRig.h"
#include "zarn/car/ai/CopAIActionManager.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/powerups/PowerUpEvent.h"

namespace coptest {
namespace {

using zarn::car::BashCopAIAction;
using zarn::car::CopAIAction;
using zarn::car::CopAIActionManager;
using zarn::car::EMPCopAIAction;
using zarn::car::SpikeStripCopAIAction;
namespace powerups = zarn::powerups;

// Durations can be checked no finer than this step, so the time tolerances below are about one
// step wide: 10 s is 100 updates.
constexpr int kStepMs = 100;

// A police manager with the six manoeuvres over a scripted controller and
// an armed police driver.
class CopAIActionsTest : public ::testing::Test {
protected:
    // The gadgets are attached before the actions are added. No difficulty weights are applied
    // here, so the six actions begin with a weight of 1 each.
    CopAIActionsTest() : manager(&host), random(777u)
    {
        host.gadgets = cop.GetPowerUps();
        manager.SetRandom(&random);
        zarn::car::AddCopAIActions(manager);
    }

    // Starts id at difficulty d.
    CopAIAction& Start(int id, float d)
    {
        // The difficulty goes first so that it is already in force when the action starts.
        manager.SetDifficulty(d);
        manager.StartAction(id);
        return *manager.GetAction(id);
    }

    // T must be the class registered at that id, because the result of the cast is dereferenced
    // directly.
    template <class T>
    T& As(int id)
    {
        return *dynamic_cast<T*>(manager.GetAction(id));
    }

    // Steps until the action ends (the next choice may start it again) or
    // the time runs out; the seconds stepped.
    float RunWhile(int id, float seconds)
    {
        float t = 0.0f;
        CopAIAction* action = manager.GetAction(id);
        while (manager.GetCurrentActionID() == id && t < seconds) {
            // The id alone cannot show an end when the same action is chosen again. Its clock then
            // drops, for example from 9.9 s to 0, and that drop stops the loop.
            const float before = action->GetElapsed();
            manager.Update(qx::Timestep(kStepMs));
            // Counted from the steps and not from the action's clock, which a restart sets back to
            // 0. The step that ends the action is included.
            t += kStepMs * 0.001f;
            if (action->GetElapsed() < before)
                break;
        }
        return t;
    }

    // Compares ids only, so an action that finishes and is chosen again at once reads as not
    // ended.
    bool Ended(int id) const { return manager.GetCurrentActionID() != id; }

    ArmedCop cop;
    ScriptedCopHost host;
    CopAIActionManager manager;
    Orvo::StdC::RandomLinearCongruential random;
};

TEST_F(CopAIActionsTest, WeightsBlendEasyToHardWithTheDifficulty)
{
    // The middle row is the mean of the outer two: id 0 gives (1.5 + 1) / 2 = 1.25 and id 3 gives
    // (6 + 12) / 2 = 9. Id 5 has the same weight at both ends and stays at 3.
    const struct {
        float d;
        float weights[6];
    } cases[] = {
        {0.0f, {1.5f, 5.0f, 5.0f, 6.0f, 5.0f, 3.0f}},
        {0.5f, {1.25f, 5.5f, 7.5f, 9.0f, 7.5f, 3.0f}},
        {1.0f, {1.0f, 6.0f, 10.0f, 12.0f, 10.0f, 3.0f}},
    };
    for (int id = 0; id < 6; ++id)
        EXPECT_FLOAT_EQ(manager.GetActionWeight(id), 1.0f) << "before any difficulty, id " << id;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        zarn::car::SetCopAIActionWeights(manager, c.d);
        for (int id = 0; id < 6; ++id)
            EXPECT_FLOAT_EQ(manager.GetActionWeight(id), c.weights[id]) << "id " << id;
    }
}

TEST_F(CopAIActionsTest, GadgetManoeuvresStartOnlyWithTheirGadgetFree)
{
    // 60 m behind with the roadblock and EMP unavailable: the strip cannot
    // start either, so only pursue, bash and block are ever chosen.
    host.distance = -60.0f;
    cop.GetPowerUps()->CancelPowerUp(powerups::Roadblock);
    cop.GetPowerUps()->CancelPowerUp(powerups::EMP);
    std::set<int> chosen;
    // The weights are still equal, so each of the three candidates should come up about 100 times
    // in 300 choices; a set missing one of them by chance is out of the question.
    for (int k = 0; k < 300; ++k) {
        manager.GoToNextAction();
        chosen.insert(manager.GetCurrentActionID());
    }
    EXPECT_EQ(chosen, (std::set<int>{CopAIActionManager::Pursue, CopAIActionManager::Bash, CopAIActionManager::Block}));
}

TEST_F(CopAIActionsTest, SpikeStripStartConditions)
{
    // The 50 m limit is inclusive. The last two rows use distance 0, which passes the distance
    // check, so the refusal comes from the direction or from the busy gadget.
    const struct {
        const char* name;
        float distance;
        bool sameWay;
        bool gadgetBusy;
        bool canStart;
    } cases[] = {
        {"50 m behind", -50.0f, true, false, true},
        {"50.1 m behind", -50.1f, true, false, false},
        {"ahead", 20.0f, true, false, true},
        {"target faces the other way", 0.0f, false, false, false},
        {"strip already active", 0.0f, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver per row keeps a strip activated in one row from blocking the next.
        ArmedCop fresh;
        host.gadgets = fresh.GetPowerUps();
        if (c.gadgetBusy) {
            ASSERT_TRUE(fresh.GetPowerUps()->ActivatePowerUp(powerups::SpikeStrip));
        }
        host.distance = c.distance;
        host.sameWay = c.sameWay;
        EXPECT_EQ(manager.GetAction(CopAIActionManager::SpikeStrip)->CanStart(), c.canStart);
    }
    host.gadgets = nullptr;
    EXPECT_FALSE(manager.GetAction(CopAIActionManager::SpikeStrip)->CanStart()) << "no gadgets";
}

TEST_F(CopAIActionsTest, PursueHoldsAWobblingLeadForTenSeconds)
{
    CopAIAction& pursue = Start(CopAIActionManager::Pursue, 0.5f);
    // At the start the wobble contributes nothing, so the lead is exactly 8.5 m; the minus sign
    // means ahead of the target.
    EXPECT_FLOAT_EQ(pursue.CalculateRubberBandingOffset(), -8.5f);
    float lowest = 100.0f, highest = -100.0f;
    // 99 steps make 9.9 s, one step short of the end. The assertion inside the loop names the
    // moment if the pursuit stops early.
    for (int k = 0; k < 99; ++k) {
        manager.Update(qx::Timestep(kStepMs));
        ASSERT_EQ(manager.GetCurrentActionID(), CopAIActionManager::Pursue) << "at " << pursue.GetElapsed();
        const float lead = -pursue.CalculateRubberBandingOffset();
        lowest = std::min(lowest, lead);
        highest = std::max(highest, lead);
    }
    EXPECT_GE(lowest, 8.5f - 2.0f);
    EXPECT_LE(highest, 8.5f + 2.0f);
    EXPECT_GT(highest - lowest, 0.1f) << "the lead wobbles";
    EXPECT_EQ(manager.GetCurrentActionID(), CopAIActionManager::Pursue);
    // The hundredth step brings the clock to about 10 s and ends the pursuit, so a single step is
    // counted.
    EXPECT_NEAR(RunWhile(CopAIActionManager::Pursue, 1.0f), 0.1f, 0.01f) << "done once past 10 s";

    float offset = 0.0f;
    host.passing = true;
    host.passingOffset = 3.0f;
    // Restarting sets the clock back to 0, so the lead passed along with the passing request is
    // again the plain 8.5 m.
    manager.StartAction(CopAIActionManager::Pursue);
    EXPECT_TRUE(pursue.CalculateLateralOffsetPreTraffic(offset));
    EXPECT_FLOAT_EQ(offset, 3.0f);
    EXPECT_FLOAT_EQ(host.passingRequests.back(), -8.5f);
    EXPECT_FALSE(pursue.CalculateLateralOffsetPostTraffic(offset));
}

TEST_F(CopAIActionsTest, BashNeverRamsBeforeThreeSeconds)
{
    // Two metres behind is inside the ram window, so here the three-second minimum is the one
    // thing holding the ram back.
    host.distance = -2.0f;
    host.targetOffset = 1.0f;
    host.ownOffset = -1.0f;
    Start(CopAIActionManager::Bash, 0.5f);
    auto& bash = As<BashCopAIAction>(CopAIActionManager::Bash);
    EXPECT_FLOAT_EQ(bash.CalculateRubberBandingOffset(), 0.55f);
    float offset = 0.0f;
    EXPECT_FALSE(bash.CalculateLateralOffsetPreTraffic(offset)) << "approach steers freely";

    manager.Update(qx::Timestep(kStepMs));
    EXPECT_EQ(bash.GetPhase(), BashCopAIAction::PhaseLineUp);
    ASSERT_TRUE(bash.CalculateLateralOffsetPreTraffic(offset));
    // The police car is at -1 and the target at 1, so its own side is the lower one: 1 - 4 = -3.
    EXPECT_FLOAT_EQ(offset, 1.0f - 4.0f) << "lines up on its own side of the target";
    // The bound lies between two steps, so rounding cannot change their number. The loop leaves at
    // about 3.0 s with the car still lining up, and the next step, at 3.1 s, begins the ram.
    while (bash.GetElapsed() < 2.95f)
        manager.Update(qx::Timestep(kStepMs));
    EXPECT_EQ(bash.GetPhase(), BashCopAIAction::PhaseLineUp) << "at " << bash.GetElapsed();
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_EQ(bash.GetPhase(), BashCopAIAction::PhaseRam) << "at " << bash.GetElapsed();
    EXPECT_FLOAT_EQ(bash.GetRamStartTime(), bash.GetElapsed());
    ASSERT_TRUE(bash.CalculateLateralOffsetPreTraffic(offset));
    // The aim jumps from -3 to 7, on the far side of the target at 1, so the car's path crosses
    // it.
    EXPECT_FLOAT_EQ(offset, 1.0f + 6.0f) << "swerves through the target";

    EXPECT_NEAR(RunWhile(CopAIActionManager::Bash, 5.0f), 1.5f, kStepMs * 0.0011f) << "the ram lasts 1.5 s";
}

TEST_F(CopAIActionsTest, BashRamWindow)
{
    // The police car's own offset is 0 in each row, so the target's offset is the gap itself.
    const struct {
        const char* name;
        float distance;
        float lateralGap;
        bool rams;
    } cases[] = {
        {"2 m behind, level", -2.0f, 1.0f, true},
        {"0.5 m behind: too close", -0.5f, 1.0f, false},
        {"4 m behind: too far", -4.0f, 1.0f, false},
        {"ahead", 2.0f, 1.0f, false},
        {"5.5 m across", -2.0f, 5.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.distance = c.distance;
        host.targetOffset = c.lateralGap;
        host.ownOffset = 0.0f;
        Start(CopAIActionManager::Bash, 0.5f);
        auto& bash = As<BashCopAIAction>(CopAIActionManager::Bash);
        // 3.5 s is past the three-second minimum but well short of the end of a 1.5 s ram begun at
        // 3.1 s, so the phase can still be read.
        for (int k = 0; k < 35; ++k)
            manager.Update(qx::Timestep(kStepMs));
        EXPECT_EQ(bash.GetPhase() == BashCopAIAction::PhaseRam, c.rams);
    }
}

TEST_F(CopAIActionsTest, BashFallsBackWhenTheTargetGetsAwayAndGivesUpAfterThirtySeconds)
{
    host.distance = -20.0f;
    Start(CopAIActionManager::Bash, 0.5f);
    auto& bash = As<BashCopAIAction>(CopAIActionManager::Bash);
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_EQ(bash.GetPhase(), BashCopAIAction::PhaseApproach);
    host.distance = -9.0f;
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_EQ(bash.GetPhase(), BashCopAIAction::PhaseLineUp);
    // Too far back to ram, so from here the time limit is what ends the manoeuvre.
    host.distance = -15.5f;
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_EQ(bash.GetPhase(), BashCopAIAction::PhaseApproach);

    const float ran = RunWhile(CopAIActionManager::Bash, 40.0f);
    // The three steps above already used 0.3 s of the thirty seconds, leaving 29.7 s.
    EXPECT_NEAR(ran, 30.0f - 0.3f, 0.15f);
}

TEST_F(CopAIActionsTest, SpikeStripGetsAheadAlignsThenDropsTheStrip)
{
    host.distance = 0.0f;
    host.steeringTarget = 2.0f;
    host.targetOffset = -2.0f;
    Start(CopAIActionManager::SpikeStrip, 1.0f);
    auto& strip = As<SpikeStripCopAIAction>(CopAIActionManager::SpikeStrip);
    EXPECT_FLOAT_EQ(strip.CalculateRubberBandingOffset(), -30.0f);
    host.passing = true;
    float offset = 0.0f;
    EXPECT_TRUE(strip.CalculateLateralOffsetPreTraffic(offset));
    EXPECT_FLOAT_EQ(host.passingRequests.back(), -30.0f);

    // The threshold is 0.75 * 30 = 22.5 m and has to be exceeded: exactly 22.5 stays in the first
    // phase and 22.6 moves on.
    host.distance = 22.5f;
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_EQ(strip.GetPhase(), SpikeStripCopAIAction::PhaseGetAhead) << "0.75 of the lead is not past it";
    host.distance = 22.6f;
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_EQ(strip.GetPhase(), SpikeStripCopAIAction::PhaseAlign);
    ASSERT_TRUE(strip.CalculateLateralOffsetPreTraffic(offset));
    // The mean of the steering target, 2, and the target's offset, -2, is 0.
    EXPECT_FLOAT_EQ(offset, 0.0f) << "half-way to the target's line";

    int alignSteps = 0;
    // The cap of 100 steps, 10 s, turns a phase that does not end into a failed check instead of
    // an endless loop.
    for (; alignSteps < 100 && strip.GetPhase() == SpikeStripCopAIAction::PhaseAlign; ++alignSteps)
        manager.Update(qx::Timestep(kStepMs));
    EXPECT_NEAR(alignSteps * kStepMs * 0.001f, 5.0f, 0.15f) << "aligns for 5 s";
    EXPECT_EQ(strip.GetPhase(), SpikeStripCopAIAction::PhaseDeployed);
    EXPECT_TRUE(cop.GetPowerUps()->IsPowerUpActive(powerups::SpikeStrip));
    EXPECT_FALSE(strip.CalculateLateralOffsetPreTraffic(offset));

    // The gadget is active but the host has not yet reported the strip as laid, so the manoeuvre
    // must keep waiting. The flag set below is what completes it.
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_FALSE(Ended(CopAIActionManager::SpikeStrip));
    host.stripDeployed = true;
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_TRUE(Ended(CopAIActionManager::SpikeStrip));
}

TEST_F(CopAIActionsTest, GadgetCalledOffEndsItsManoeuvre)
{
    const struct {
        const char* name;
        int action;
        powerups::PowerUpID gadget;
        // Each distance already meets the firing condition: 30 m ahead is past the strip's 22.5 m,
        // and 30 m behind is past the roadblock's 11.25 m.
        float distance;
    } cases[] = {
        {"spike strip", CopAIActionManager::SpikeStrip, powerups::SpikeStrip, 30.0f},
        {"roadblock", CopAIActionManager::Roadblock, powerups::Roadblock, -30.0f},
        {"EMP", CopAIActionManager::EMP, powerups::EMP, -30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArmedCop fresh;
        host.gadgets = fresh.GetPowerUps();
        host.distance = c.distance;
        // With this flag set the strip manoeuvre would complete by itself, and the cancelled
        // gadget would not be what ended it.
        host.stripDeployed = false;
        Start(c.action, 1.0f);
        // Up to 8 s, which leaves room for the strip's five seconds of aligning.
        for (int k = 0; k < 80 && !fresh.GetPowerUps()->IsPowerUpActive(c.gadget); ++k)
            manager.Update(qx::Timestep(kStepMs));
        ASSERT_TRUE(fresh.GetPowerUps()->IsPowerUpActive(c.gadget));
        for (int k = 0; k < 20; ++k)
            manager.Update(qx::Timestep(kStepMs));
        EXPECT_FALSE(Ended(c.action)) << "waits while the gadget runs";
        fresh.GetPowerUps()->CancelPowerUp(c.gadget);
        manager.Update(qx::Timestep(kStepMs));
        EXPECT_TRUE(Ended(c.action));
        // Replaces whatever was chosen next before this row's driver goes out of scope.
        manager.StartAction(CopAIActionManager::Pursue);
    }
}

TEST_F(CopAIActionsTest, RefusedActivationEndsTheManoeuvreAtOnce)
{
    // One gadget besides nitro at a time: with the roadblock in use the
    // EMP is refused.
    ASSERT_TRUE(cop.GetPowerUps()->ActivatePowerUp(powerups::Roadblock));
    host.distance = -30.0f;
    Start(CopAIActionManager::EMP, 1.0f);
    manager.Update(qx::Timestep(kStepMs));
    EXPECT_TRUE(Ended(CopAIActionManager::EMP));
    EXPECT_FALSE(cop.GetPowerUps()->IsPowerUpActive(powerups::EMP));
}

TEST_F(CopAIActionsTest, HardRoadblockFiresPastThreeQuartersOfFifteenMetresBehind)
{
    // The hard distance is 15 m, so the threshold is 0.75 * 15 = 11.25 m and must be exceeded. The
    // sign is flipped for the host below, so -5 puts the police car 5 m ahead.
    const struct {
        float behind;
        bool fires;
    } cases[] = {{11.3f, true}, {11.25f, false}, {-5.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behind);
        ArmedCop fresh;
        host.gadgets = fresh.GetPowerUps();
        host.distance = -c.behind;
        CopAIAction& roadblock = Start(CopAIActionManager::Roadblock, 1.0f);
        EXPECT_FLOAT_EQ(roadblock.CalculateRubberBandingOffset(), 15.0f);
        manager.Update(qx::Timestep(kStepMs));
        EXPECT_EQ(fresh.GetPowerUps()->IsPowerUpActive(powerups::Roadblock), c.fires);
        // Holds in each row: a roadblock that has not fired keeps waiting for its distance, and
        // one that has fired waits on its gadget.
        EXPECT_EQ(manager.GetCurrentActionID(), CopAIActionManager::Roadblock);
        manager.StartAction(CopAIActionManager::Pursue);
    }
    EXPECT_FLOAT_EQ(Start(CopAIActionManager::Roadblock, 0.0f).CalculateRubberBandingOffset(), 30.0f);
}

TEST_F(CopAIActionsTest, EMPEndsOnTheOutcomeOfItsOwnGadgetOnly)
{
    const struct {
        const char* name;
        bool success;
        int gadget;
        bool ends;
    } cases[] = {
        {"success", true, powerups::EMP, true},
        {"failure", false, powerups::EMP, true},
        {"success of another gadget", true, powerups::SpikeStrip, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArmedCop fresh;
        host.gadgets = fresh.GetPowerUps();
        host.distance = -20.0f;
        Start(CopAIActionManager::EMP, 0.5f);
        auto& emp = As<EMPCopAIAction>(CopAIActionManager::EMP);
        EXPECT_FLOAT_EQ(emp.CalculateRubberBandingOffset(), 15.0f);
        // Listening begins at the start, before the gadget fires, so an outcome cannot arrive
        // unheard.
        EXPECT_TRUE(emp.IsListening());
        manager.Update(qx::Timestep(kStepMs));
        EXPECT_EQ(emp.GetPhase(), EMPCopAIAction::PhaseFired);
        if (c.success)
            fresh.driver->PostEvent(powerups::PowerUpSuccessEvent(c.gadget, false));
        else
            fresh.driver->PostEvent(powerups::PowerUpFailureEvent(c.gadget, false));
        // The event is posted between updates and takes effect as an end on the following one. An
        // outcome carrying another gadget's id leaves the action running.
        manager.Update(qx::Timestep(kStepMs));
        EXPECT_EQ(Ended(CopAIActionManager::EMP), c.ends);
        if (c.ends) {
            EXPECT_FALSE(emp.IsListening());
            EXPECT_TRUE(fresh.driver->GetEventListeners().empty());
        }
        // In the third row the EMP is still running here, so this start cancels it and tests the
        // other way of leaving the driver's listener list.
        manager.StartAction(CopAIActionManager::Pursue);
        EXPECT_TRUE(fresh.driver->GetEventListeners().empty()) << "a cancelled EMP stops listening";
    }
}

TEST_F(CopAIActionsTest, DestroyedEMPActionLeavesTheDriver)
{
    {
        // The manager is destroyed at the closing brace with its EMP still running and registered,
        // so destruction itself has to remove the listener.
        CopAIActionManager other(&host);
        zarn::car::AddCopAIActions(other);
        other.StartAction(CopAIActionManager::EMP);
        ASSERT_EQ(cop.driver->GetEventListeners().size(), 1u);
    }
    EXPECT_TRUE(cop.driver->GetEventListeners().empty());
    // Would reach a destroyed action if the registration had been left behind.
    cop.driver->PostEvent(powerups::PowerUpSuccessEvent(powerups::EMP, false));

    // The driver going first leaves nothing to unregister from.
    auto gadgets = cop.GetPowerUps();
    {
        CopAIActionManager other(&host);
        zarn::car::AddCopAIActions(other);
        other.StartAction(CopAIActionManager::EMP);
        // The driver goes while the EMP is still registered with it; the manager follows at the
        // brace and must cope with the missing driver.
        cop.driver.reset();
    }
    // A null owner confirms that the driver really was destroyed and not kept alive by another
    // reference.
    EXPECT_EQ(gadgets->GetOwner(), nullptr);
}

TEST_F(CopAIActionsTest, BlockSitsAheadForItsLengthAndPassesFirst)
{
    host.steeringTarget = 0.0f;
    host.targetOffset = 3.0f;
    host.passing = true;
    host.passingOffset = -4.0f;
    const struct {
        float d;
        float lead;
        float length;
    } cases[] = {{0.0f, 14.0f, 15.0f}, {1.0f, 12.0f, 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        CopAIAction& block = Start(CopAIActionManager::Block, c.d);
        EXPECT_FLOAT_EQ(block.CalculateRubberBandingOffset(), -c.lead);
        float offset = 0.0f;
        // Passing stops somewhere between 0.95 and 0.9 of the lead. For the 14 m lead these are
        // 13.3 m behind, where the host's passing offset of -4 is used, and 12.6 m behind, where
        // the car moves to (0 + 3) / 2 = 1.5.
        host.distance = -0.95f * c.lead;
        ASSERT_TRUE(block.CalculateLateralOffsetPreTraffic(offset));
        EXPECT_FLOAT_EQ(offset, -4.0f) << "passes from behind";
        host.distance = -0.9f * c.lead;
        ASSERT_TRUE(block.CalculateLateralOffsetPreTraffic(offset));
        EXPECT_FLOAT_EQ(offset, 1.5f) << "half-way onto the target's line";
        const float ran = RunWhile(CopAIActionManager::Block, 30.0f);
        EXPECT_NEAR(ran, c.length, 0.15f);
    }
}

}  // namespace
}  // namespace coptest
