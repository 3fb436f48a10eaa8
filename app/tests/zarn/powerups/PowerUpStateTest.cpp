/*
 * Follows a single PowerUpState through its two linked conditions: whether the gadget is enabled,
 * active or disabled, and whether it is charging, charged or in use. The normal round is charge,
 * activate, cooldown, charge again, with one timer serving the charge and the cooldown. StateRig
 * joins the state to a gadget that writes down the calls it gets, so tests can see what is passed
 * on and in what order. The later tests feed a mirror with records and check that it follows them,
 * ignoring its own effect and states outside the range.
 */
#include "zarn/powerups/PowerUpState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "GadgetDoubles.h"

namespace {

using gadgettest::RecordingGadget;
using zarn::multiplayer::PowerupStateUpdate;
using zarn::powerups::PowerUpState;
namespace pu = zarn::powerups;

// Kept apart from the fixture so that a table test can build a fresh one for each case. The order
// of the members matters: state is built from gadget and seeds, so both have to be declared before
// it.
struct StateRig {
    gadgettest::FixedSeeds seeds{12345u};
    boost::shared_ptr<RecordingGadget> gadget = boost::make_shared<RecordingGadget>(pu::Jammer);
    // Cooldown 4 s, charge 6 s; charge times drawn from the seeds.
    PowerUpState state{gadget, 4.0f, 6.0f, 6.0f, seeds};

    void Charge()
    {
        state.AddChargeSeconds(100.0f);
        state.Update(0);
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_EQ(PowerUpState::Charged, state.GetCharge());
    }
};

struct StateFixture : ::testing::Test, StateRig {};

TEST_F(StateFixture, StartsEnabledAndChargingForItsMaximumTime)
{
    EXPECT_EQ(PowerUpState::Enabled, state.GetState());
    EXPECT_EQ(PowerUpState::Charging, state.GetCharge());
    EXPECT_FLOAT_EQ(6.0f, state.GetTimer());
    EXPECT_FLOAT_EQ(6.0f, state.GetChargeTotal());
    EXPECT_EQ(&state, gadget->GetState());
    EXPECT_EQ(pu::Jammer, state.GetType());
}

TEST_F(StateFixture, ZeroChargeTimesReadAsFiveAndTen)
{
    // Zeros stand for the defaults of 5 and 10 s. The running timer is set to the new maximum, but
    // the total that the display divides by stays at the old 6 s.
    state.SetChargeTimes(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(5.0f, state.GetMinChargeTime());
    EXPECT_FLOAT_EQ(10.0f, state.GetMaxChargeTime());
    EXPECT_FLOAT_EQ(10.0f, state.GetTimer());
    EXPECT_FLOAT_EQ(6.0f, state.GetChargeTotal());
}

TEST(PowerUpStateCheat, InstantRechargeChargesAfterOneUpdate)
{
    gadgettest::ScopedInstantRecharge cheat;
    PowerUpState state(boost::make_shared<RecordingGadget>(pu::Overdrive), 4.0f, 30.0f, 30.0f);
    // The cheat removes the wait and not the step: the gadget is charged only once an update has
    // seen the empty timer.
    EXPECT_FLOAT_EQ(0.0f, state.GetTimer());
    state.Update(16);
    EXPECT_EQ(PowerUpState::Charged, state.GetCharge());
}

TEST_F(StateFixture, ChargesOverTimeWithItsVoiceLine)
{
    // Five seconds leave 1 s of 6. While charging, the display shows the part still to go, so it
    // reads 1/6 and falls to 0.
    for (int i = 0; i < 5; ++i)
        state.Update(1000);
    EXPECT_EQ(PowerUpState::Charging, state.GetCharge());
    EXPECT_NEAR(1.0f, state.GetTimer(), 1e-4f);
    EXPECT_NEAR(1.0f / 6.0f, state.GetDisplayLevel(), 1e-4f);
    // One millisecond beyond the remaining second, so that rounding in the float timer cannot
    // leave it just short.
    state.Update(1001);
    EXPECT_EQ(PowerUpState::Charged, state.GetCharge());
    EXPECT_EQ(0.0f, state.GetDisplayLevel());
    EXPECT_EQ(1, std::count(gadget->calls.begin(), gadget->calls.end(), "charged vo"));
}

TEST_F(StateFixture, AddChargeSecondsOnlyWhileChargingAndNotInTutorial)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing and get the rig
        // to prepare as an argument.
        void (*setup)(StateRig&);
    } cases[] = {
        {"charged", [](StateRig& f) { f.Charge(); }},
        {"in use",
         [](StateRig& f) {
             f.Charge();
             ASSERT_TRUE(f.state.Activate());
         }},
        {"tutorial-disabled", [](StateRig& f) { f.state.DisableForTutorial(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateRig f;
        c.setup(f);
        // Read after the setup, since each case leaves the timer at a different value and the
        // check is only that nothing moves.
        const float timer = f.state.GetTimer();
        const int charge = f.state.GetCharge();
        f.state.AddChargeSeconds(2.0f);
        EXPECT_EQ(timer, f.state.GetTimer());
        EXPECT_EQ(charge, f.state.GetCharge());
    }
    // The fixture's own state is untouched by the table and still charging, so here the 2 s do
    // count: 6 becomes 4.
    state.AddChargeSeconds(2.0f);
    EXPECT_FLOAT_EQ(4.0f, state.GetTimer());
}

TEST_F(StateFixture, ActivationRunsTheCooldownThenRecharges)
{
    EXPECT_FALSE(state.Activate());  // still charging
    Charge();
    ASSERT_TRUE(state.Activate());
    EXPECT_EQ(PowerUpState::Active, state.GetState());
    EXPECT_EQ(PowerUpState::InUse, state.GetCharge());
    EXPECT_TRUE(gadget->IsActive());
    EXPECT_FLOAT_EQ(4.0f, state.GetTimer());

    // The effect ends early; the gadget stays in use for the whole cooldown.
    gadget->finished = true;
    state.Update(1000);
    EXPECT_FALSE(gadget->IsActive());
    EXPECT_EQ(PowerUpState::Enabled, state.GetState());
    EXPECT_EQ(PowerUpState::InUse, state.GetCharge());
    // In use, the display counts up instead of down: 1 s of the 4 s cooldown reads as 0.25.
    EXPECT_NEAR(0.25f, state.GetDisplayLevel(), 1e-5f);
    for (int i = 0; i < 3; ++i)
        state.Update(1000);
    // A full 4 s have passed and the gadget still counts as in use. The extra millisecond below
    // takes it to Charging.
    EXPECT_EQ(PowerUpState::InUse, state.GetCharge());
    state.Update(1);
    EXPECT_EQ(PowerUpState::Charging, state.GetCharge());
    EXPECT_FLOAT_EQ(6.0f, state.GetTimer());
    EXPECT_FLOAT_EQ(6.0f, state.GetChargeTotal());
    EXPECT_EQ(1, std::count(gadget->calls.begin(), gadget->calls.end(), "recharging vo"));
}

TEST_F(StateFixture, ActiveGadgetCanBeNeitherDisabledNorTutorialDisabled)
{
    Charge();
    ASSERT_TRUE(state.Activate());
    // Both kinds of disabling are ignored while the effect runs, so a caller that needs the gadget
    // disabled has to end the effect first.
    state.Disable(3.0f);
    EXPECT_EQ(PowerUpState::Active, state.GetState());
    state.DisableForTutorial();
    EXPECT_EQ(PowerUpState::Active, state.GetState());
}

TEST_F(StateFixture, DisabledChargedGadgetWaitsWithoutUpdatingItself)
{
    Charge();
    // Charging has already left a voice line in the list, which would spoil the checks below.
    gadget->calls.clear();
    state.Disable(1.5f);
    EXPECT_FALSE(state.Activate());
    state.Update(1000);
    EXPECT_EQ(PowerUpState::Disabled, state.GetState());
    EXPECT_TRUE(gadget->calls.empty());
    // At 2 s the 1.5 s are over and the state is enabled again, but this update does not yet reach
    // the gadget. The next one does, which is why the list ends with a single entry.
    state.Update(1000);
    EXPECT_EQ(PowerUpState::Enabled, state.GetState());
    state.Update(16);
    EXPECT_EQ(std::vector<std::string>{"update inactive"}, gadget->calls);
}

TEST_F(StateFixture, TutorialDisabledFreezesTheTimerAndEnableRestores)
{
    state.DisableForTutorial();
    // These 2 s are lost to the charge: the timer stays at 6 and starts to fall only after Enable.
    state.Update(2000);
    EXPECT_FLOAT_EQ(6.0f, state.GetTimer());
    state.Enable();
    EXPECT_EQ(PowerUpState::Enabled, state.GetState());
    state.Update(2000);
    EXPECT_FLOAT_EQ(4.0f, state.GetTimer());
}

TEST_F(StateFixture, CancelReturnsToChargingWithADrawnTime)
{
    // A real range, unlike the rig's 6 to 6, so that a drawn time differs from the fixed maximum.
    state.SetChargeTimes(2.0f, 8.0f);
    Charge();
    ASSERT_TRUE(state.Activate());
    state.Cancel();
    EXPECT_EQ(PowerUpState::Enabled, state.GetState());
    EXPECT_EQ(PowerUpState::Charging, state.GetCharge());
    EXPECT_FALSE(gadget->IsActive());
    // One step of the generator: 12345 * 663608941 read as signed, scaled
    // into [0, 1).
    const uint32_t value = 12345u * 663608941u;
    // The product wraps to 1749743173. Divided by 2^32 that is about 0.407, and adding one half
    // gives 0.907, so the new charge time is 2 + 0.907 * 6, or about 7.44 s.
    const double u = static_cast<int32_t>(value) / 4294967296.0 + 0.5;
    EXPECT_FLOAT_EQ(static_cast<float>(2.0 + u * 6.0), state.GetTimer());
    EXPECT_EQ(state.GetTimer(), state.GetChargeTotal());
}

TEST(PowerUpStateDisplay, ZeroTotalsReadAsTheEndOfTheirPhase)
{
    auto gadget = boost::make_shared<RecordingGadget>(pu::OilSlick);
    // With totals of zero there is nothing to divide by. A charging display ends at 0 and one in
    // use ends at 1, so those values are given directly.
    PowerUpState state(gadget, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0.0f, state.GetDisplayLevel());
    state.Update(1);
    ASSERT_TRUE(state.Activate());
    EXPECT_EQ(1.0f, state.GetDisplayLevel());
}

TEST(PowerUpStateDisplay, NitroShowsItsLevel)
{
    auto gadget = boost::make_shared<RecordingGadget>(pu::Nitro);
    gadget->level = 0.6f;
    PowerUpState state(gadget, 1.0f, 3.0f, 3.0f);
    // A timer display would read 1 here, with 3 s of 3 s still to go. Nitro shows the gadget's
    // level instead.
    EXPECT_FLOAT_EQ(0.6f, state.GetDisplayLevel());
}

TEST_F(StateFixture, OverdriveCountsAsActiveOnlyOnceItsEffectHolds)
{
    Charge();
    ASSERT_TRUE(state.Activate());
    // A successful activation is not enough for IsActive, which also needs the gadget to report
    // that its effect holds.
    gadget->effectActive = false;
    EXPECT_FALSE(state.IsActive());
    gadget->effectActive = true;
    EXPECT_TRUE(state.IsActive());
}

TEST_F(StateFixture, KeepGraphicForwardsOnlyWhileActive)
{
    // Still charging, so the keep is dropped while the kill goes through. Of the two keeps in this
    // test one arrives, and the only kill does.
    state.OnKeepGraphicAfterDeactivated();
    state.OnKillGraphicAfterDeactivated();
    Charge();
    ASSERT_TRUE(state.Activate());
    state.OnKeepGraphicAfterDeactivated();
    EXPECT_EQ(1, std::count(gadget->calls.begin(), gadget->calls.end(), "keep"));
    EXPECT_EQ(1, std::count(gadget->calls.begin(), gadget->calls.end(), "kill"));
}

TEST_F(StateFixture, RecordCarriesStateAndActivationCount)
{
    Charge();
    ASSERT_TRUE(state.Activate());
    PowerupStateUpdate record;
    state.PrepareUpdate(record);
    EXPECT_EQ(PowerUpState::Active, record.state);
    EXPECT_EQ(1, record.update.GetActivationCount());
}

TEST(PowerUpStateRecord, RemoteGadgetFollowsTheRecords)
{
    auto gadget = boost::make_shared<RecordingGadget>(pu::Jammer);
    PowerUpState mirror(gadget, 4.0f, 6.0f, 6.0f);
    mirror.EnableMultiplayer();
    ASSERT_TRUE(gadget->IsRemote());

    PowerupStateUpdate record;
    record.state = PowerUpState::Active;
    record.update.SetActivationCount(1);
    mirror.ApplyUpdate(record);
    EXPECT_TRUE(gadget->IsActive());
    // Unlike a local activation, which goes to InUse, following a record leaves the charge at
    // Charged.
    EXPECT_EQ(PowerUpState::Charged, mirror.GetCharge());
    EXPECT_EQ(1, gadget->GetActivationCount());

    // Its own effect ending does not end it.
    gadget->finished = true;
    mirror.Update(100);
    EXPECT_TRUE(gadget->IsActive());

    // A higher count while active re-activates once.
    gadget->calls.clear();
    record.update.SetActivationCount(2);
    mirror.ApplyUpdate(record);
    EXPECT_EQ((std::vector<std::string>{"reactivate", "activate", "activated vo"}), gadget->calls);
    // Applying the same record again changes nothing, because only a count higher than the known
    // one starts the gadget again. Repeated records are therefore harmless.
    mirror.ApplyUpdate(record);
    EXPECT_EQ(2, gadget->GetActivationCount());

    record.state = PowerUpState::Enabled;
    mirror.ApplyUpdate(record);
    EXPECT_FALSE(gadget->IsActive());
    EXPECT_EQ(PowerUpState::Enabled, mirror.GetState());
}

TEST(PowerUpStateRecord, StateOutsideZeroToThreeIsRefused)
{
    // The values directly below and above the range, followed by larger ones.
    for (int32_t bad : {-1, 4, 7, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(bad);
        auto gadget = boost::make_shared<RecordingGadget>(pu::Jammer);
        PowerUpState mirror(gadget, 4.0f, 6.0f, 6.0f);
        PowerupStateUpdate record;
        record.state = bad;
        // Would count as a new activation if the record were accepted, so the gadget staying
        // inactive shows that the whole record is dropped.
        record.update.SetActivationCount(5);
        mirror.ApplyUpdate(record);
        EXPECT_EQ(PowerUpState::Enabled, mirror.GetState());
        EXPECT_EQ(PowerUpState::Charging, mirror.GetCharge());
        EXPECT_FALSE(gadget->IsActive());
    }
}

}  // namespace
