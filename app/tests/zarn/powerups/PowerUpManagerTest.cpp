/*
 * Runs a PowerUpManager through whole gadget lives: charging, starting, stopping, disabling,
 * cancelling and copying to a remote mirror. ManagerRig fills the manager with one side's four
 * recording gadgets, and that side's usage rules decide what may start or stop. A gadget has to be
 * charged and the manager updated before an activation can succeed, so most tests begin with
 * ChargeAll. Time moves only through Update, in milliseconds, while cooldowns and charge times are
 * in seconds. The tests steer a gadget through its public fields and then read the result from the
 * manager, the state and the gadget itself.
 */
#include "zarn/powerups/PowerUpManager.h"

#include <limits>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "GadgetDoubles.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/powerups/PowerUpUsageRules.h"

namespace {

using gadgettest::RecordingGadget;
using zarn::powerups::PowerUpManager;
using zarn::powerups::PowerUpState;
namespace pu = zarn::powerups;

// A manager with the given side's rules and gadgets; each gadget has a
// 3 s cooldown and charges in 6 s.
struct ManagerRig {
    explicit ManagerRig(bool cop)
        : manager(cop ? boost::shared_ptr<pu::PowerUpUsageRules>(boost::make_shared<pu::CopPowerUpUsageRules>())
                      : boost::shared_ptr<pu::PowerUpUsageRules>(boost::make_shared<pu::RacerPowerUpUsageRules>()))
    {
        // Each side has four consecutive ids, and Nitro belongs to both: it is among the racer's
        // four and is the first of the cop's.
        const int first = cop ? pu::Nitro : pu::Overdrive;
        for (int id = first; id < first + 4; ++id) {
            gadgets[id] = boost::make_shared<RecordingGadget>(static_cast<pu::PowerUpID>(id));
            // The last two arguments are the shortest and longest charge time. Making them equal
            // keeps random draws out of the expected numbers.
            manager.AddPowerUp(boost::make_shared<PowerUpState>(gadgets[id], 3.0f, 6.0f, 6.0f));
        }
    }

    PowerUpState& State(pu::PowerUpID id) { return *manager.GetPowerUpState(id); }
    // Every gadget charged at once.
    void ChargeAll()
    {
        // Slots of the other side stay null and are skipped. The 100 s granted is far more than
        // the 6 s a gadget needs.
        for (int id = 0; id < PowerUpManager::kSlotCount; ++id) {
            if (gadgets[id])
                State(static_cast<pu::PowerUpID>(id)).AddChargeSeconds(100.0f);
        }
        // The added seconds use up the charge timer; this update of zero length then moves each
        // gadget on to Charged without spending cooldown or disable time.
        manager.Update(0);
    }

    PowerUpManager manager;
    boost::shared_ptr<RecordingGadget> gadgets[PowerUpManager::kSlotCount];
};

TEST(PowerUpManager, EmptySlotsAndIdsOutsideTheTableAnswerFalseOrNull)
{
    ManagerRig racer(false);
    // Two slots that a racer leaves empty, and an id past the end of the table that must be caught
    // before it is used as an index.
    for (int id : {static_cast<int>(pu::Roadblock), static_cast<int>(pu::EMP), 7}) {
        SCOPED_TRACE(id);
        const pu::PowerUpID gadget = static_cast<pu::PowerUpID>(id);
        EXPECT_FALSE(racer.manager.IsPowerUpAvailable(gadget));
        EXPECT_FALSE(racer.manager.IsPowerUpReady(gadget));
        EXPECT_FALSE(racer.manager.IsPowerUpActive(gadget));
        EXPECT_FALSE(racer.manager.ActivatePowerUp(gadget));
        EXPECT_FALSE(racer.manager.DeactivatePowerUp(gadget));
        EXPECT_EQ(nullptr, racer.manager.GetPowerUpUnsafe(gadget));
        // Returns nothing to compare; the check is that the call does no harm on an empty slot.
        racer.manager.CancelPowerUp(gadget);
    }
    EXPECT_EQ(racer.gadgets[pu::Jammer].get(), racer.manager.GetPowerUpUnsafe(pu::Jammer));
    // Adding a state to the manager also gives the state its way back to that manager.
    EXPECT_EQ(&racer.manager, racer.State(pu::Jammer).GetManager());
}

TEST(PowerUpManager, WithoutRulesNothingStarts)
{
    PowerUpManager manager;
    auto gadget = boost::make_shared<RecordingGadget>(pu::Jammer);
    // Zero charge times given to the constructor let a single update finish the charge.
    // SetChargeTimes treats zeros differently and reads them as 5 and 10 s.
    manager.AddPowerUp(boost::make_shared<PowerUpState>(gadget, 3.0f, 0.0f, 0.0f));
    manager.Update(1);
    // The query can say yes while the activation is refused, so callers have to look at what
    // ActivatePowerUp returns.
    EXPECT_TRUE(manager.CanPowerUpBeActivated(pu::Jammer));
    EXPECT_FALSE(manager.ActivatePowerUp(pu::Jammer));
}

TEST(PowerUpManager, OneNonNitroGadgetInUseAtATimeNitroStaysFree)
{
    ManagerRig racer(false);
    // Above the level that the racer's rules demand, so nitro cannot be refused here for lack of
    // charge.
    racer.gadgets[pu::Nitro]->level = 1.0f;
    racer.ChargeAll();
    ASSERT_TRUE(racer.manager.ActivatePowerUp(pu::Jammer));
    EXPECT_FALSE(racer.manager.CanPowerUpBeActivated(pu::OilSlick));
    EXPECT_FALSE(racer.manager.ActivatePowerUp(pu::OilSlick));
    EXPECT_TRUE(racer.manager.CanPowerUpBeActivated(pu::Nitro));

    // The jammer's effect ends at once; its cooldown still blocks the slick.
    racer.gadgets[pu::Jammer]->finished = true;
    // One second of the 3 s cooldown is gone. The effect is over, but the jammer still counts as
    // the gadget in use for another 2 s.
    racer.manager.Update(1000);
    EXPECT_FALSE(racer.manager.IsPowerUpActive(pu::Jammer));
    EXPECT_FALSE(racer.manager.CanPowerUpBeActivated(pu::OilSlick));
    // One millisecond more than the 2 s that remain, which takes the total to 3001 ms and puts the
    // cooldown clearly behind.
    racer.manager.Update(2001);
    EXPECT_FALSE(racer.manager.IsPowerUpDischarging(pu::Jammer));
    EXPECT_TRUE(racer.manager.ActivatePowerUp(pu::OilSlick));
}

TEST(PowerUpManager, RacerNitroNeedsMoreThanTheThresholdAndNoOverdrive)
{
    // The threshold itself is not enough: 0.35 is refused and 0.36 starts. The last case has a
    // full level, so only the running overdrive can be the reason for its refusal.
    struct Case {
        const char* name;
        float level;
        bool overdrive;
        bool canStart;
    } cases[] = {
        {"exactly the threshold", 0.35f, false, false},
        {"above the threshold", 0.36f, false, true},
        {"full in overdrive", 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, because a gadget started in one case would still be in use in
        // the next.
        ManagerRig racer(false);
        racer.gadgets[pu::Nitro]->level = c.level;
        racer.ChargeAll();
        if (c.overdrive) {
            ASSERT_TRUE(racer.manager.ActivatePowerUp(pu::Overdrive));
        }
        EXPECT_EQ(c.canStart, racer.manager.ActivatePowerUp(pu::Nitro));
    }
}

TEST(PowerUpManager, RacerMayStopNitroOnlyInOverdrive)
{
    ManagerRig racer(false);
    racer.gadgets[pu::Nitro]->level = 1.0f;
    racer.ChargeAll();
    // Nitro has to be started first, since a racer cannot start it once overdrive is running.
    ASSERT_TRUE(racer.manager.ActivatePowerUp(pu::Nitro));
    EXPECT_FALSE(racer.manager.DeactivatePowerUp(pu::Nitro));
    ASSERT_TRUE(racer.manager.ActivatePowerUp(pu::Overdrive));
    EXPECT_TRUE(racer.manager.DeactivatePowerUp(pu::Nitro));
    EXPECT_FALSE(racer.manager.IsPowerUpActive(pu::Nitro));
    // Overdrive itself cannot be stopped by request, even though it is what allowed nitro to be
    // stopped.
    EXPECT_FALSE(racer.manager.DeactivatePowerUp(pu::Overdrive));
}

// A cop whose jamming the test switches by hand, so that no opposing gadget is needed to cause it.
// It answers for the jammer's id only.
class JammableCop : public zarn::car::RaycastDriver {
public:
    JammableCop() : RaycastDriver(L"cop", true) {}
    bool IsAffectedByPowerUp(int powerUp) override { return jammed && powerUp == pu::Jammer; }
    bool jammed = false;
};

TEST(PowerUpManager, JammedCopCanUseNothing)
{
    ManagerRig cop(true);
    JammableCop driver;
    // The manager learns about jamming by asking its owner, so it needs one before the checks
    // below.
    cop.manager.SetOwner(&driver);
    cop.gadgets[pu::Nitro]->level = 1.0f;
    cop.ChargeAll();
    // Jammed only after charging, so that the refusals come from the jam and not from empty
    // gadgets.
    driver.jammed = true;
    for (int id = pu::Nitro; id <= pu::EMP; ++id)
        EXPECT_FALSE(cop.manager.CanPowerUpBeActivated(static_cast<pu::PowerUpID>(id))) << id;
    driver.jammed = false;
    EXPECT_TRUE(cop.manager.ActivatePowerUp(pu::EMP));
    // The EMP is in use by now and does not hold nitro back, just as on the racer's side.
    EXPECT_TRUE(cop.manager.ActivatePowerUp(pu::Nitro));
    EXPECT_FALSE(cop.manager.DeactivatePowerUp(pu::Nitro));
}

TEST(PowerUpManager, ChargedButDisabledCanBeActivatedYetIsRefused)
{
    for (bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "disabled");
        ManagerRig racer(false);
        racer.ChargeAll();
        if (tutorial)
            racer.manager.DisablePowerUpsForTutorial();
        else
            racer.manager.DisablePowerUps(5.0f);
        // This query does not take the disabled state into account; ActivatePowerUp does, and
        // refuses.
        EXPECT_TRUE(racer.manager.CanPowerUpBeActivated(pu::Jammer));
        EXPECT_FALSE(racer.manager.ActivatePowerUp(pu::Jammer));
        racer.manager.EnablePowerUps();
        EXPECT_TRUE(racer.manager.ActivatePowerUp(pu::Jammer));
    }
}

TEST(PowerUpManager, BountyChargesEveryGadgetButNitro)
{
    ManagerRig racer(false);
    // The timers below depend on this rate. At 0.5 s per 100 points, 400 points are worth 2 s and
    // bring a 6 s timer down to 4 s.
    ASSERT_FLOAT_EQ(0.5f, zarn::debug::Tweaks::GetInstance()->m_DriverActionsPowerupRechargePer100Points);
    racer.manager.DistributePointsForCharge(0);
    EXPECT_FLOAT_EQ(6.0f, racer.State(pu::Jammer).GetTimer());
    racer.manager.DistributePointsForCharge(400);
    for (int id = pu::Overdrive; id <= pu::Jammer; ++id)
        EXPECT_FLOAT_EQ(4.0f, racer.State(static_cast<pu::PowerUpID>(id)).GetTimer()) << id;
    EXPECT_FLOAT_EQ(6.0f, racer.State(pu::Nitro).GetTimer());

    // Worth 500 s against the 4 s that are left. The surplus is harmless, and the next update
    // completes the charge.
    racer.manager.DistributePointsForCharge(100000);
    racer.manager.Update(16);
    EXPECT_TRUE(racer.manager.IsPowerUpReady(pu::Jammer));
    EXPECT_FALSE(racer.manager.IsPowerUpReady(pu::Nitro));
}

TEST(PowerUpManager, DisableEndsOverdriveButLeavesAnActiveSlick)
{
    ManagerRig racer(false);
    racer.ChargeAll();
    ASSERT_TRUE(racer.manager.ActivatePowerUp(pu::Overdrive));
    // A gadget in use normally ignores being disabled. Overdrive is the exception: its effect is
    // ended and it reads Disabled afterwards.
    racer.manager.DisablePowerUps(4.0f);
    EXPECT_FALSE(racer.gadgets[pu::Overdrive]->IsActive());
    EXPECT_EQ(PowerUpState::Disabled, racer.State(pu::Overdrive).GetState());

    // A second rig, because the slick could not start beside an overdrive that is still in use.
    ManagerRig slick(false);
    slick.ChargeAll();
    ASSERT_TRUE(slick.manager.ActivatePowerUp(pu::OilSlick));
    slick.manager.DisablePowerUps(4.0f);
    EXPECT_TRUE(slick.gadgets[pu::OilSlick]->IsActive());
    EXPECT_EQ(PowerUpState::Active, slick.State(pu::OilSlick).GetState());
    EXPECT_EQ(PowerUpState::Disabled, slick.State(pu::Jammer).GetState());
}

TEST(PowerUpManager, CopDisableSparesAnActiveSpikeStrip)
{
    ManagerRig cop(true);
    cop.ChargeAll();
    ASSERT_TRUE(cop.manager.ActivatePowerUp(pu::SpikeStrip));
    cop.manager.DisablePowerUps(4.0f);
    // The strip that is already out keeps running, while the idle roadblock in the same manager is
    // disabled.
    EXPECT_EQ(PowerUpState::Active, cop.State(pu::SpikeStrip).GetState());
    EXPECT_EQ(PowerUpState::Disabled, cop.State(pu::Roadblock).GetState());
}

TEST(PowerUpManager, CancelNonRoadBlockLeavesTheRoadblock)
{
    ManagerRig cop(true);
    cop.ChargeAll();
    ASSERT_TRUE(cop.manager.ActivatePowerUp(pu::Roadblock));
    cop.manager.CancelNonRoadBlockPowerUps();
    EXPECT_TRUE(cop.gadgets[pu::Roadblock]->IsActive());
    EXPECT_EQ(PowerUpState::InUse, cop.State(pu::Roadblock).GetCharge());
    // Cancelling costs an idle gadget its charge too: the EMP was Charged without being used, and
    // now has to charge again.
    EXPECT_EQ(PowerUpState::Charging, cop.State(pu::EMP).GetCharge());
    cop.manager.CancelAllPowerUps();
    EXPECT_FALSE(cop.gadgets[pu::Roadblock]->IsActive());
}

TEST(PowerUpManager, NitroForTutorialAndFullCharge)
{
    ManagerRig racer(false);
    racer.manager.DisablePowerUpsForTutorial();
    // Follows the general tutorial lock and lifts it for nitro alone. The level becomes one half,
    // which is above the 0.35 a racer needs to start it.
    racer.manager.EnableNitroForTutorial();
    EXPECT_FLOAT_EQ(0.5f, racer.gadgets[pu::Nitro]->level);
    EXPECT_EQ(PowerUpState::Enabled, racer.State(pu::Nitro).GetState());
    EXPECT_EQ(PowerUpState::TutorialDisabled, racer.State(pu::Jammer).GetState());
    racer.manager.SetNitroFullyCharged();
    EXPECT_FLOAT_EQ(1.0f, racer.gadgets[pu::Nitro]->level);
}

TEST(PowerUpManager, RecordRoundTripsToAMirror)
{
    for (bool cop : {false, true}) {
        SCOPED_TRACE(cop ? "cop" : "racer");
        ManagerRig local(cop);
        ManagerRig mirror(cop);
        // Makes the mirror's gadgets remote, so that they follow the records they receive instead
        // of their own effects.
        mirror.manager.EnableMultiplayer();
        local.ChargeAll();
        const pu::PowerUpID used = cop ? pu::EMP : pu::Jammer;
        ASSERT_TRUE(local.manager.ActivatePowerUp(used));

        zarn::multiplayer::PowerupManagerUpdate record;
        local.manager.PrepareUpdate(record);
        // Index 2 holds the jammer for a racer and the EMP for a cop. The two have different ids,
        // so a record's index must not be taken for a gadget id.
        EXPECT_EQ(PowerUpState::Active, record.records[2].state);
        EXPECT_EQ(1, record.records[2].update.GetActivationCount());
        mirror.manager.ApplyUpdate(record);
        EXPECT_TRUE(mirror.manager.IsPowerUpActive(used));
        EXPECT_TRUE(mirror.gadgets[used]->IsRemote());
        EXPECT_EQ(1, mirror.gadgets[used]->GetActivationCount());

        // Only the local gadget is told that its effect is over. The mirror stops because the
        // second record no longer says Active.
        local.gadgets[used]->finished = true;
        local.manager.Update(16);
        local.manager.PrepareUpdate(record);
        mirror.manager.ApplyUpdate(record);
        EXPECT_FALSE(mirror.manager.IsPowerUpActive(used));
    }
}

TEST(PowerUpEvents, TheTwo1132EventsDifferByClass)
{
    const pu::PowerUpDisablePowerUpsEvent gadgetsLost(pu::Jammer, false);
    const pu::PowerUpDisableMiniMapEvent miniMap(pu::Jammer, true);
    // Code that switches on the id alone would treat losing the gadgets and losing the mini map as
    // the same thing.
    EXPECT_EQ(pu::PowerUpDisablePowerUpsEvent::kEventId, pu::PowerUpDisableMiniMapEvent::kEventId);
    EXPECT_EQ(1132, pu::PowerUpDisableMiniMapEvent::kEventId);
    EXPECT_EQ(qx::String(L"_PowerUpDisableMiniMapEvent"), miniMap.ToString());
    EXPECT_NE(gadgetsLost.ToString(), miniMap.ToString());
    EXPECT_EQ(qx::String(L"_ActivatedPowerUpEvent"), pu::ActivatedPowerUpEvent(pu::Nitro, true).ToString());
    EXPECT_EQ(1125, pu::DeactivatedPowerUpEvent::kEventId);
}

}  // namespace

namespace {

TEST(PowerUpManager, RaycastDriverGetsTheRulesOfItsSide)
{
    for (bool cop : {false, true}) {
        SCOPED_TRACE(cop ? "cop" : "racer");
        zarn::car::RaycastDriver driver(L"car", cop);
        const pu::PowerUpUsageRules* rules = driver.GetPowerUpManager()->GetRules().get();
        // Both casts are checked, so a manager without rules or with the other side's rules fails
        // as well.
        EXPECT_EQ(cop, dynamic_cast<const pu::CopPowerUpUsageRules*>(rules) != nullptr);
        EXPECT_EQ(!cop, dynamic_cast<const pu::RacerPowerUpUsageRules*>(rules) != nullptr);
        EXPECT_EQ(&driver, driver.GetPowerUpManager()->GetOwner());
    }
}

}  // namespace
