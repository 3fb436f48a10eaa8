/*
 * Drives the roadblock gadget through its life against test doubles: choosing a slot, fading in,
 * being hit, smashed or evaded, fading out, and being mirrored from a multiplayer record. The
 * fixture arms a cop with the gadget; Activate picks a slot from the shared slot manager, Update
 * moves the fades on and decides when the use ends, and OnRoadBlockHit is called directly in place
 * of a collision. Results are read from the gadget, from the manager's slot bookkeeping and from
 * the race's text log. Tests that give the gadget a slot manager of their own must end the use or
 * drop the gadget before that manager goes.
 */
#include "zarn/powerups/RoadBlockPowerUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../multiplayer/CarStateRecordBuilder.h"
#include "GadgetDoubles.h"
#include "RoadGadgetDoubles.h"
#include "microedition/m3g/AppearanceBase.h"
#include "support/Captured.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"
#include "zarn/powerups/PowerUpState.h"

namespace {

using namespace roadgadgettest;
using zarn::powerups::RoadblockPowerUp;
namespace pu = zarn::powerups;

// Matches a whole log line, not a part of one, so the number at the end has to agree too.
bool Contains(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

int Count(const std::vector<std::string>& log, const std::string& line)
{
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// The gadget part of a car-state record from the builder, read as it
// travels; record 0 carries the roadblock: the state word, the activation
// count, the flag word (its first byte the placed flag) and the slot.
zarn::multiplayer::PowerupManagerUpdate RoadblockRecord(int32_t state, uint32_t activations, uint32_t slot)
{
    const std::vector<uint8_t> bytes =
        mptest::CarStateRecordBuilder().Gadget(0, state, {activations, 1u, slot, 0u, 0u}).Bytes();
    zarn::multiplayer::RaycastCarUpdate record;
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // After a failed read the test carries on with whatever the record holds.
    EXPECT_TRUE(zarn::multiplayer::ReadRaycastCarUpdate(bytes.data(), bytes.size(), record));
    return record.powerups;
}

// A cop with the roadblock, a racer ranked first ahead of it and the
// track's slots at 200, 300 and 500 m; the slots outlive the race.
class RoadBlockPowerUpTest : public ::testing::Test {
protected:
    // The initialisers run in the order the members are declared, so the slots get the indices 0,
    // 1 and 2 for 200, 300 and 500 m. Tests rely on these indices when they ask the manager about
    // a slot.
    RoadBlockPowerUpTest()
        : near(slots.AddSlot(200.0f)),
          ahead(slots.AddSlot(300.0f)),
          far(slots.AddSlot(500.0f)),
          cop(race.AddCar("cop")),
          racer(race.AddCar("racer")),
          gadget(boost::make_shared<RoadblockPowerUp>(&slots.manager))
    {
        race.ranking[&racer] = 0;
        race.ranking[&cop] = 1;
        cop.PlaceAt(0.0f);
        // With the racer at 100 the nearest allowed slot is at 250 m or beyond, so by default slot
        // 1 at 300 m is taken: slot 0 at 200 m is too close.
        racer.PlaceAt(100.0f);
        cop.Arm(gadget);
    }

    void Step(int milliseconds) { gadget->Update(qx::Timestep(milliseconds)); }
    // Reports an impact straight to the gadget, so the speed is exactly the one given and no car
    // has to be moved to the roadblock.
    void Hit(RoadCar& car, float speed) { gadget->OnRoadBlockHit(car.Body(), speed); }
    bool Ended() const { return !gadget->IsActive(); }

    Slots slots;
    ActorPtr near;
    ActorPtr ahead;
    ActorPtr far;
    RoadRace race;
    // References to cars the race owns: they must not be used once a test has cleared race.cars.
    RoadCar& cop;
    RoadCar& racer;
    boost::shared_ptr<RoadblockPowerUp> gadget;
};

// The target at 100 needs a slot at 250 m or more, which rules out 200 and makes 300 the nearest.
// The world position follows from the slot's distance: 300 m along the track is z = -300.
TEST_F(RoadBlockPowerUpTest, RaisesTheNearestSlotAtLeast150MetresAheadOfTheTargetAndFadesItIn)
{
    gadget->Activate();
    ASSERT_TRUE(gadget->IsPlaced());
    EXPECT_EQ(1u, gadget->GetSlotIndex());
    EXPECT_EQ(ahead, gadget->GetCurrentRoadblock());
    EXPECT_FLOAT_EQ(300.0f, gadget->GetTrackDistance());
    EXPECT_TRUE(slots.manager.IsSlotInUse(1));
    EXPECT_EQ(static_cast<const void*>(&cop), slots.manager.GetRoadBlock(0)->GetDriver());
    EXPECT_TRUE(Contains(race.log, "racer target 4"));
    EXPECT_EQ(1u, gadget->GetBodies().size());
    EXPECT_FLOAT_EQ(-300.0f, gadget->GetWorldPosition().getZ());

    // A prop drawn by replacement blends from now on, starting transparent.
    m3g::Mesh& mesh = Slots::MeshOf(ahead);
    EXPECT_EQ(m3g::CompositingMode::ALPHA, mesh.GetAppearance(0)->GetCompositingMode()->GetBlending());
    EXPECT_FLOAT_EQ(0.0f, mesh.GetAlphaFactor());

    // The steps add up to 250, 500, 999 and 1000 ms of a fade lasting one second, so alpha is the
    // elapsed time over 1000. At 999 ms it still counts as fading and at 1000 it is done; the last
    // step shows that alpha stays at 1 afterwards.
    struct Case {
        int step;
        float alpha;
        bool fading;
    } cases[] = {{250, 0.25f, true}, {250, 0.5f, true}, {499, 0.999f, true}, {1, 1.0f, false}, {500, 1.0f, false}};
    for (const Case& c : cases) {
        Step(c.step);
        SCOPED_TRACE(gadget->GetFadeIn().elapsed);
        EXPECT_NEAR(c.alpha, mesh.GetAlphaFactor(), 0.002f);
        EXPECT_EQ(c.fading, gadget->IsFadingIn());
    }
    EXPECT_FALSE(Ended());
}

// Ahead is taken in the direction of driving. From 400 going backwards the slot must be at 250 m
// or less, so 300 is too close and 200 is taken. Going forwards, 500 would be only 100 m away.
TEST_F(RoadBlockPowerUpTest, TheTargetDrivingTheWrongWayGetsTheSlotBehindItsBack)
{
    racer.PlaceAt(400.0f);
    race.wrongWay[&racer] = true;
    gadget->Activate();
    ASSERT_TRUE(gadget->IsPlaced());
    EXPECT_EQ(0u, gadget->GetSlotIndex());
}

TEST_F(RoadBlockPowerUpTest, WithoutAFreeSlotNothingStandsAndTheUseFails)
{
    Slots none;
    gadget = boost::make_shared<RoadblockPowerUp>(&none.manager);
    cop.Arm(gadget);
    gadget->Activate();
    EXPECT_FALSE(gadget->IsPlaced());
    EXPECT_FALSE(gadget->GetCurrentRoadblock());
    EXPECT_EQ(0u, none.manager.GetNumRoadBlocks());
    // The failed use is expected to be over after one update, with the failure credited to the cop
    // and its voice line logged.
    Step(33);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(Contains(race.log, "cop failure 4"));
    EXPECT_TRUE(Contains(race.log, "vo roadblock/failed 2"));
}

// The limit is strict: exactly 5 m/s does not count, 5.01 does. The same gadget is activated again
// for each case, and the log is cleared first so that lines from an earlier case cannot satisfy
// this one.
TEST_F(RoadBlockPowerUpTest, OnlyAnImpactAboveTheMinimumSpeedCounts)
{
    struct Case {
        const char* name;
        float speed;
        bool hit;
    } cases[] = {{"below", 4.0f, false}, {"exactly 5 m/s", 5.0f, false}, {"5.01 m/s", 5.01f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race.log.clear();
        gadget->Activate();
        Hit(racer, c.speed);
        EXPECT_EQ(c.hit, Contains(race.log, "racer hit 4"));
        EXPECT_EQ(c.hit, Contains(race.log, "cop success 4"));
        EXPECT_EQ(c.hit, Contains(race.log, "vo roadblock/succeeded 0"));
        EXPECT_EQ(c.hit, gadget->HasSucceeded());
    }
}

// Each counted car is told of its hit once, however often it touches the roadblock, and the second
// racer is still told although the success has already been given. Traffic and the owning cop are
// not counted at all.
TEST_F(RoadBlockPowerUpTest, EveryCarIsCountedOnceAndOnlyTheFirstHitSucceeds)
{
    RoadCar& second = race.AddCar("second");
    RoadCar& traffic = race.AddCar("traffic");
    traffic.traffic = true;
    gadget->Activate();
    Hit(racer, 20.0f);
    Hit(racer, 20.0f);
    Hit(second, 20.0f);
    Hit(traffic, 20.0f);
    Hit(cop, 20.0f);
    EXPECT_EQ(1, Count(race.log, "racer hit 4"));
    EXPECT_EQ(1, Count(race.log, "second hit 4"));
    EXPECT_EQ(1, Count(race.log, "cop success 4"));
    EXPECT_FALSE(Contains(race.log, "traffic hit 4"));
    EXPECT_FALSE(Contains(race.log, "cop hit 4"));
}

TEST_F(RoadBlockPowerUpTest, OverdriveSmashesThroughWithoutCreditingTheCop)
{
    struct Case {
        const char* name;
        bool player;
    } cases[] = {{"ai racer", false}, {"the player", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadRace other;  // a race of its own for each case
        Slots props;
        props.AddSlot(300.0f);
        RoadCar& police = other.AddCar("cop");
        RoadCar& speeder = other.AddCar("racer");
        other.ranking[&speeder] = 0;
        other.ranking[&police] = 1;
        speeder.PlaceAt(100.0f);
        if (c.player)
            other.MakeLocal(speeder);
        auto overdrive = boost::make_shared<gadgettest::RecordingGadget>(pu::Overdrive);
        speeder.Arm(overdrive);
        pu::PowerUpState& state = *speeder.GetPowerUpManager()->GetPowerUpState(pu::Overdrive);
        state.Update(qx::Timestep(1));
        // The overdrive has to be running before the impact, since that is what turns the hit into
        // a smash.
        ASSERT_TRUE(state.Activate());
        auto block = boost::make_shared<RoadblockPowerUp>(&props.manager);
        police.Arm(block);
        block->Activate();
        // Cleared after both gadgets have been activated, so the counts below cover the impact
        // alone.
        other.log.clear();
        block->OnRoadBlockHit(speeder.Body(), 30.0f);
        EXPECT_TRUE(Contains(other.log, "racer success 0"));
        EXPECT_FALSE(Contains(other.log, "racer hit 4"));
        EXPECT_FALSE(Contains(other.log, "cop success 4"));
        EXPECT_FALSE(block->HasSucceeded());
        // The event and the voice line appear only when the speeding car is the local player; the
        // line is then logged twice, and for an AI racer not at all.
        EXPECT_EQ(c.player, Contains(other.log, "racer event 1073"));
        EXPECT_EQ(c.player ? 2 : 0, Count(other.log, "vo roadblock/failed_overdrive 0"));
        // Ends the use while props still exists: props is declared after other, so it is destroyed
        // before the race and its cars.
        block->Cancel();
        EXPECT_FALSE(block->IsActive());
    }
}

// The roadblock stands at 300, so a car is past it once beyond 400. The use ends only when the
// cop, the racer and the second car are all beyond that: a cop at 0 or a racer at exactly 400
// keeps it standing, while 400.5 lets it go.
TEST_F(RoadBlockPowerUpTest, AnEvadedRoadblockTellsEveryoneNotHitTheOwnerIncluded)
{
    RoadCar& second = race.AddCar("second");
    RoadCar& traffic = race.AddCar("traffic");
    traffic.traffic = true;
    second.PlaceAt(120.0f);
    traffic.PlaceAt(250.0f);  // traffic never holds the roadblock up
    gadget->Activate();
    // This hit makes the use a success and takes the second car out of those told that they evaded
    // the roadblock.
    Hit(second, 10.0f);

    struct Case {
        const char* name;
        float cop;
        float racer;
        float second;
        bool ended;
    } cases[] = {
        {"the cop behind", 0.0f, 401.0f, 401.0f, false},
        {"the racer exactly 100 m past", 401.0f, 400.0f, 401.0f, false},
        {"everyone more than 100 m past", 401.0f, 400.5f, 450.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cop.PlaceAt(c.cop);
        racer.PlaceAt(c.racer);
        second.PlaceAt(c.second);
        Step(33);
        EXPECT_EQ(c.ended, Ended());
    }
    EXPECT_TRUE(Contains(race.log, "cop evaded 4"));
    EXPECT_TRUE(Contains(race.log, "racer evaded 4"));
    EXPECT_TRUE(Contains(race.log, "traffic evaded 4"));
    EXPECT_FALSE(Contains(race.log, "second evaded 4"));
    // Succeeded by the hit: no failure.
    EXPECT_FALSE(Contains(race.log, "cop failure 4"));
    // Ending the use also gives back the slot, disables the prop and removes the roadblock from
    // the manager.
    EXPECT_FALSE(slots.manager.IsSlotInUse(1));
    EXPECT_FALSE(ahead->IsEnabled());
    EXPECT_EQ(0u, slots.manager.GetNumRoadBlocks());
}

TEST_F(RoadBlockPowerUpTest, AnUnhitRoadblockFailsOnceEvaded)
{
    // Both cars are put 150 m past the roadblock at 300, so the first update ends the use. With no
    // hit counted, the owner gets the failure as well as the evaded message.
    gadget->Activate();
    cop.PlaceAt(450.0f);
    racer.PlaceAt(450.0f);
    Step(33);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(1, Count(race.log, "cop failure 4"));
    EXPECT_EQ(1, Count(race.log, "vo roadblock/failed 2"));
    EXPECT_TRUE(Contains(race.log, "cop evaded 4"));
    EXPECT_TRUE(Contains(race.log, "racer evaded 4"));
}

// At most one old roadblock fades while the current one stands. The cop stays at 0, behind every
// roadblock, so none of the long steps ends the use by evasion.
TEST_F(RoadBlockPowerUpTest, ASecondUseFadesTheFirstOutAndAThirdRemovesItAtOnce)
{
    gadget->Activate();
    const ActorPtr first = gadget->GetCurrentRoadblock();
    ASSERT_EQ(ahead, first);
    // From 300 the slot must be at 450 m or more, so the second use takes the one at 500.
    racer.PlaceAt(300.0f);
    gadget->Activate();
    EXPECT_EQ(first, gadget->GetFadingRoadblock());
    EXPECT_EQ(far, gadget->GetCurrentRoadblock());
    EXPECT_TRUE(gadget->IsFadingOut());
    EXPECT_TRUE(gadget->IsFadingIn());

    // Half of the 5 s fade-out, hence alpha 0.5. The fading prop is still enabled and still holds
    // its slot, so no other roadblock can be placed there yet.
    Step(2500);
    EXPECT_NEAR(0.5f, Slots::MeshOf(first).GetAlphaFactor(), 0.001f);
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_TRUE(slots.manager.IsSlotInUse(1));

    // A third use within the 5 s: the first goes at once.
    const ActorPtr last = slots.AddSlot(800.0f);
    // From 600 the limit is 750 m, which leaves the new slot at 800, index 3. The roadblock at 500
    // now becomes the fading one and pushes the first out.
    racer.PlaceAt(600.0f);
    gadget->Activate();
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_FALSE(slots.manager.IsSlotInUse(1));
    EXPECT_EQ(far, gadget->GetFadingRoadblock());
    EXPECT_EQ(last, gadget->GetCurrentRoadblock());
    EXPECT_TRUE(slots.manager.IsSlotInUse(2));
    EXPECT_TRUE(slots.manager.IsSlotInUse(3));

    // The whole fade-out in one step: the prop at 500 is disabled and its slot freed, while the
    // current roadblock keeps slot 3.
    Step(5000);
    EXPECT_FALSE(gadget->IsFadingOut());
    EXPECT_FALSE(gadget->GetFadingRoadblock());
    EXPECT_FALSE(slots.manager.IsSlotInUse(2));
    EXPECT_FALSE(far->IsEnabled());
    EXPECT_TRUE(slots.manager.IsSlotInUse(3));
}

TEST_F(RoadBlockPowerUpTest, AReuseThatFindsNoSlotStillFreesTheOneItWasFadingOut)
{
    Slots single;
    const ActorPtr only = single.AddSlot(300.0f);
    gadget = boost::make_shared<RoadblockPowerUp>(&single.manager);
    cop.Arm(gadget);
    gadget->Activate();
    ASSERT_TRUE(gadget->IsPlaced());
    gadget->Activate();  // the only slot is still taken by the first
    EXPECT_FALSE(gadget->IsPlaced());
    EXPECT_EQ(only, gadget->GetFadingRoadblock());
    // The failed use ends after 33 ms, far short of the 5 s fade-out, so the fading roadblock must
    // be released by the ending itself or its slot would stay taken.
    Step(33);
    EXPECT_TRUE(Ended());
    EXPECT_FALSE(single.manager.IsSlotInUse(0));
    EXPECT_FALSE(only->IsEnabled());
    EXPECT_EQ(0u, single.manager.GetNumRoadBlocks());
    // The gadget points at the manager in single, which dies with this body while the fixture's
    // members live on. The fixture's pointer and the cars armed with the gadget are therefore
    // dropped here.
    gadget.reset();
    race.cars.clear();
}

// A duration of zero must not leave alpha undefined or a fade running forever. The second use puts
// the roadblock at 300 into its fade-out and the one at 500 into its fade-in, so one step checks
// both ends.
TEST_F(RoadBlockPowerUpTest, ZeroFadeTimesFinishAtOnce)
{
    RoadblockPowerUp::Tuning tuning;
    tuning.fadeInSeconds = 0.0f;
    tuning.fadeOutSeconds = 0.0f;
    gadget->SetTuning(tuning);
    gadget->Activate();
    racer.PlaceAt(300.0f);
    gadget->Activate();
    Step(33);
    EXPECT_FALSE(gadget->IsFadingIn());
    EXPECT_FLOAT_EQ(1.0f, Slots::MeshOf(far).GetAlphaFactor());
    EXPECT_FALSE(gadget->IsFadingOut());
    EXPECT_FALSE(slots.manager.IsSlotInUse(1));
}

// Elapsed time has to stay between 0 and the duration: a negative step must not take it below 0,
// and the largest 32-bit step must finish the fade instead of overflowing.
TEST_F(RoadBlockPowerUpTest, StepsOfAnyLengthOnlyRunTheFadesToTheirEnds)
{
    gadget->Activate();
    const struct {
        const char* name;
        int step;
        bool fading;
    } cases[] = {{"backwards", -1000, true}, {"none", 0, true}, {"the longest", 2147483647, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Step(c.step);
        EXPECT_EQ(c.fading, gadget->IsFadingIn());
        EXPECT_GE(gadget->GetFadeIn().elapsed, 0);
        EXPECT_LE(gadget->GetFadeIn().elapsed, gadget->GetFadeIn().duration);
    }
    EXPECT_FLOAT_EQ(1.0f, Slots::MeshOf(ahead).GetAlphaFactor());
}

TEST_F(RoadBlockPowerUpTest, TheRecordCarriesThePlacedFlagAndTheSlot)
{
    zarn::multiplayer::PowerupUpdate update;
    // Filled with ones so that the zeros expected below must have been written by PrepareUpdate
    // and cannot be left over.
    std::memset(update.words, 0xFF, sizeof(update.words));
    gadget->PrepareUpdate(update);
    EXPECT_EQ(0, reinterpret_cast<const uint8_t*>(update.words)[RoadblockPowerUp::kPlacedByteOffset]);
    EXPECT_EQ(0, update.GetActivationCount());

    gadget->Activate();
    gadget->PrepareUpdate(update);
    // The placed flag is addressed as a byte offset into the words, the slot as a word index,
    // hence the cast for one and not the other.
    EXPECT_EQ(1, reinterpret_cast<const uint8_t*>(update.words)[RoadblockPowerUp::kPlacedByteOffset]);
    EXPECT_EQ(1u, update.words[RoadblockPowerUp::kSlotWord]);
    EXPECT_EQ(1, update.GetActivationCount());
}

// The record's slot decides, not a search: with the racer at 100 a search would give slot 1, while
// the cases that place use 0 and 2. With three slots, index 3 is just past the end; it is kept as
// received but nothing is placed.
TEST_F(RoadBlockPowerUpTest, ARemoteCopyStandsItsRoadblockAtTheReceivedSlot)
{
    struct Case {
        const char* name;
        uint32_t slot;
        bool placed;
    } cases[] = {{"the near slot", 0u, true}, {"the far slot", 2u, true}, {"past the slots", 3u, false},
                 {"no slot", RoadblockPowerUp::kNoSlot, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slots props;
        props.AddSlot(200.0f);
        props.AddSlot(300.0f);
        props.AddSlot(500.0f);
        auto remote = boost::make_shared<RoadblockPowerUp>(&props.manager);
        RoadCar& mirror = race.AddCar("mirror");
        mirror.Arm(remote);
        remote->EnableMultiplayer();
        zarn::multiplayer::PowerupUpdate update;
        reinterpret_cast<uint8_t*>(update.words)[RoadblockPowerUp::kPlacedByteOffset] = 1;
        update.words[RoadblockPowerUp::kSlotWord] = c.slot;
        // The slot must be received before Activate, which places the roadblock from it.
        remote->ApplyUpdate(update);
        EXPECT_EQ(c.slot, remote->GetSlotIndex());
        remote->Activate();
        EXPECT_EQ(c.placed, remote->IsPlaced());
        if (c.placed) {
            EXPECT_TRUE(props.manager.IsSlotInUse(c.slot));
            EXPECT_EQ(c.slot, remote->GetSlotIndex());
        }
        remote->Deactivate();
        EXPECT_EQ(0u, props.manager.GetNumRoadBlocks());
        // Takes the mirror car out before props goes, since the car was armed with a gadget
        // pointing at that manager.
        race.cars.pop_back();
    }
}

// With the racer made local, the activation line is logged twice, but the charge line still once.
TEST_F(RoadBlockPowerUpTest, TheLinesAreHeardByTheLocalDriverTooButNotTheCharge)
{
    race.MakeLocal(racer);
    gadget->PlayChargedVO();
    gadget->Activate();
    EXPECT_EQ(1, Count(race.log, "vo roadblock/charged 2"));
    EXPECT_EQ(2, Count(race.log, "vo roadblock/activated 1"));
}

TEST_F(RoadBlockPowerUpTest, AGadgetDestroyedWhileItsRoadblockStandsLeavesTheManagerClean)
{
    gadget->Activate();
    racer.PlaceAt(300.0f);
    gadget->Activate();
    // Two slots are taken here, 1 by the roadblock fading out and 2 by the current one, yet the
    // manager counts one roadblock. Both slots have to come back when the gadget is destroyed.
    ASSERT_EQ(1u, slots.manager.GetNumRoadBlocks());
    // The cars go first, so that the reset below drops the last reference and really destroys the
    // gadget.
    race.cars.clear();
    gadget.reset();
    EXPECT_EQ(0u, slots.manager.GetNumRoadBlocks());
    EXPECT_FALSE(slots.manager.IsSlotInUse(1));
    EXPECT_FALSE(slots.manager.IsSlotInUse(2));
}

// Records here go through the car's power-up manager. A repeated activation count means the same
// use and must not move the roadblock; a higher one starts a new use at the slot it names.
TEST_F(RoadBlockPowerUpTest, AStandingRemoteRoadblockKeepsItsSlotUntilItsNextActivation)
{
    RoadCar& mirror = race.AddCar("mirror");
    const boost::shared_ptr<RoadblockPowerUp> remote = boost::make_shared<RoadblockPowerUp>(&slots.manager);
    mirror.Arm(remote);
    pu::PowerUpManager& manager = *mirror.GetPowerUpManager();
    manager.EnableMultiplayer();
    manager.ApplyUpdate(RoadblockRecord(pu::PowerUpState::Active, 1u, 0u));
    ASSERT_TRUE(remote->IsActive());
    ASSERT_EQ(near, remote->GetCurrentRoadblock());

    // The same activation naming another slot: the roadblock stands where
    // it stood and the track manager still finds it there.
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { manager.ApplyUpdate(RoadblockRecord(pu::PowerUpState::Active, 1u, 2u)); });
    EXPECT_NE(std::string::npos, log.find("standing on slot 0")) << log;
    EXPECT_EQ(0u, remote->GetSlotIndex());
    EXPECT_EQ(near, remote->GetCurrentRoadblock());
    float distance = 0.0f;
    // The distance is still that of slot 0, 200 m; had the second record been followed, it would
    // be 500.
    ASSERT_TRUE(slots.manager.GetRoadBlockTrackDistance(0, distance));
    EXPECT_FLOAT_EQ(200.0f, distance);

    // Its next activation takes the slot it names.
    manager.ApplyUpdate(RoadblockRecord(pu::PowerUpState::Active, 2u, 2u));
    EXPECT_EQ(2u, remote->GetSlotIndex());
    EXPECT_EQ(far, remote->GetCurrentRoadblock());
    race.cars.pop_back();
}

}  // namespace
