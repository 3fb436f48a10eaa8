/*
 * Checks a timed engine boost from activation through a one-second warm-up to its end at six
 * seconds, and that it puts back what it changed. Most tests update the gadget directly in
 * quarter-second steps; those about its state or the nitro go through the car's power-up manager
 * instead. Results show in the engine's scales and flags, the health component, the rigid body,
 * and the voice calls and camera shakes the doubles record. The last tests exchange records with
 * another device, where a gadget switched to multiplayer mirrors its peer and a local one keeps
 * its own values.
 */
#include "zarn/powerups/OverdrivePowerUp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "GadgetDoubles.h"
#include "support/Captured.h"
#include "vectormath/Quat.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/effects/OverdriveComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/powerups/NitroPowerUp.h"
#include "zarn/powerups/PowerUpManager.h"

namespace {

namespace cs = qx::componentsold;
namespace pu = zarn::powerups;
using gadgettest::GadgetCars;
using gadgettest::RecordingRace;
using gadgettest::RecordingVoice;
using qx::testsupport::CapturedStderr;
using Vectormath::Aos::Vector3;
using zarn::car::EngineComponent;
using zarn::car::HealthComponent;
using zarn::car::RaycastDriver;
using pu::OverdrivePowerUp;

// Steps a binary fraction of a second long, so that the elapsed time lands
// on the warm-up and the end exactly.
constexpr int kStepMilliseconds = 250;

// A racer at path distance 100 whose car carries a rigid body, an engine
// (scales not 1, so a restore that writes 1 shows), the overdrive effect on
// a child actor, a health and a voice; the overdrive and a nitro in its
// manager; a police car beside it in the race.
class OverdrivePowerUpTest : public ::testing::Test {
protected:
    // Fits the car with its engine, effect and health before the gadget is handed over, so that
    // they are all there when the overdrive looks for them.
    void SetUp() override
    {
        m_Racer = m_Cars.Make(L"racer", 100.0f);
        m_Cop = m_Cars.Make(L"cop", 90.0f, false, true);
        m_Race.drivers = {m_Racer, m_Cop};
        m_Voice = gadgettest::GiveVoice(*m_Racer);
        m_CopVoice = gadgettest::GiveVoice(*m_Cop);
        // The component pointer passed to the actor below takes hold of the engine; m_Engine is a
        // plain view of it, valid while the racer's actor lives.
        m_Engine = new EngineComponent();
        m_Racer->GetActor()->AddComponent(cs::component_ptr<cs::Component>(m_Engine));
        m_Engine->SetSpeedScale(1.1f);
        m_Engine->SetAccelerationScale(0.9f);
        boost::shared_ptr<cs::Actor> effectActor = boost::make_shared<cs::Actor>(L"overdrive");
        m_Racer->GetActor()->AddChild(effectActor);
        // Capturing stderr keeps whatever the effect component prints on creation out of the test
        // output.
        CapturedStderr([&] {
            effectActor->AddComponent(cs::component_ptr<cs::Component>(
                new zarn::car::OverdriveComponent(m_Racer->GetActor().get(), false)));
        });
        m_Health = boost::make_shared<HealthComponent>();
        m_Racer->SetHealthComponent(m_Health);

        m_Overdrive = boost::make_shared<OverdrivePowerUp>();
        m_State = gadgettest::GiveGadget(*m_Racer, m_Overdrive);
        // The nitro gets the same engine as the overdrive, so the two compete for one pair of
        // scales; it has no sound component.
        m_Nitro = boost::make_shared<pu::NitroPowerUp>(true, cs::component_ptr<EngineComponent>(m_Engine, m_Racer->GetActor()),
                                                       cs::component_ptr<zarn::car::CarSoundComponent>());
        m_NitroState = boost::make_shared<pu::PowerUpState>(m_Nitro, 0.0f, 0.0f, 0.0f);
        m_Racer->GetPowerUpManager()->AddPowerUp(m_NitroState);
    }

    // Updates the overdrive alone. Its state and the nitro do not advance, so tests that need them
    // call the manager's Update.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_Overdrive->Update(qx::Timestep(kStepMilliseconds));
    }
    // Activated and stepped to the first step past the warm-up.
    void Boost()
    {
        // Five steps are 1.25 s, one step beyond the warm-up, which still holds at exactly 1.0 s.
        m_Overdrive->Activate();
        Step(5);
        ASSERT_TRUE(m_Overdrive->IsActive());
    }
    zarn::physics::RigidBodyComponent& Body() { return *m_Racer->GetRigidBody(); }

    RecordingRace m_Race;
    // Takes the address of m_Race, which therefore has to be declared first and so is destroyed
    // later.
    GadgetCars m_Cars{&m_Race};
    boost::shared_ptr<RaycastDriver> m_Racer;
    boost::shared_ptr<RaycastDriver> m_Cop;
    RecordingVoice* m_Voice = nullptr;
    RecordingVoice* m_CopVoice = nullptr;
    EngineComponent* m_Engine = nullptr;
    boost::shared_ptr<HealthComponent> m_Health;
    boost::shared_ptr<OverdrivePowerUp> m_Overdrive;
    boost::shared_ptr<pu::PowerUpState> m_State;
    boost::shared_ptr<pu::NitroPowerUp> m_Nitro;
    boost::shared_ptr<pu::PowerUpState> m_NitroState;
};

TEST_F(OverdrivePowerUpTest, TheBoostStartsPastTheWarmUpAndEndsAtSixSeconds)
{
    m_Overdrive->Activate();
    EXPECT_TRUE(m_Overdrive->HasCarParts());
    // Through the warm-up, up to exactly 1.0 s: nothing changes.
    Step(4);
    EXPECT_FLOAT_EQ(m_Overdrive->GetElapsed(), 1.0f);
    // IsActive stays false through the warm-up although the gadget has been activated and its time
    // runs.
    EXPECT_FALSE(m_Overdrive->IsActive());
    EXPECT_FALSE(m_Overdrive->IsEffectActive());
    EXPECT_FLOAT_EQ(m_Engine->GetSpeedScale(), 1.1f);
    EXPECT_FALSE(m_Engine->IsOverdriveActive());

    // At 1.25 s the boost begins: the engine's old scales are saved, the raised ones written and
    // damage from any source switched off.
    Step();
    EXPECT_TRUE(m_Overdrive->IsActive());
    EXPECT_FLOAT_EQ(m_Engine->GetSpeedScale(), 1.4f);
    EXPECT_FLOAT_EQ(m_Engine->GetAccelerationScale(), 1.85f);
    EXPECT_TRUE(m_Engine->IsOverdriveActive());
    EXPECT_FLOAT_EQ(m_Overdrive->GetSavedSpeedScale(), 1.1f);
    EXPECT_FLOAT_EQ(m_Overdrive->GetSavedAccelerationScale(), 0.9f);
    EXPECT_FALSE(m_Health->GetAnySourceDamage());

    // Up to exactly 6.0 s it holds; the next step ends it and restores.
    Step(19);
    // 5 + 19 steps of 0.25 s are exactly 6.0 s, and the end, like the warm-up, comes only past its
    // mark.
    EXPECT_FLOAT_EQ(m_Overdrive->GetElapsed(), 6.0f);
    EXPECT_TRUE(m_Overdrive->IsActive());
    Step();
    // Asks the base class, because the overdrive's own IsActive is also false during a warm-up and
    // could not tell that from an end.
    EXPECT_FALSE(m_Overdrive->PowerUp::IsActive());
    EXPECT_FLOAT_EQ(m_Engine->GetSpeedScale(), 1.1f);
    EXPECT_FLOAT_EQ(m_Engine->GetAccelerationScale(), 0.9f);
    EXPECT_FALSE(m_Engine->IsOverdriveActive());
    EXPECT_TRUE(m_Health->GetAnySourceDamage());

    // The whole lists are compared, so a line spoken twice or to the wrong car fails too. The
    // racer hears the activation and the success, the police car the start and the end.
    const std::vector<std::string> own = {"vo overdrive/activated 0", "vo overdrive/succeeded 1"};
    EXPECT_EQ(m_Voice->calls, own);
    const std::vector<std::string> cops = {"vo overdrive/started 2", "vo overdrive/ended 2"};
    EXPECT_EQ(m_CopVoice->calls, cops);
}

TEST_F(OverdrivePowerUpTest, TheStateCountsItActiveOnlyPastTheWarmUp)
{
    pu::PowerUpManager& manager = *m_Racer->GetPowerUpManager();
    m_State->AddChargeSeconds(100.0f);
    // A step of 0 ms lets the state take up the added charge without any time passing, so that the
    // activation below is accepted.
    manager.Update(qx::Timestep(0));
    ASSERT_TRUE(manager.ActivatePowerUp(pu::Overdrive));
    EXPECT_FALSE(manager.IsPowerUpActive(pu::Overdrive));
    // Four steps bring the gadget to exactly 1.0 s, the last moment of the warm-up.
    for (int i = 0; i < 4; ++i)
        manager.Update(qx::Timestep(kStepMilliseconds));
    EXPECT_FALSE(manager.IsPowerUpActive(pu::Overdrive));
    manager.Update(qx::Timestep(kStepMilliseconds));
    EXPECT_TRUE(manager.IsPowerUpActive(pu::Overdrive));
}

TEST_F(OverdrivePowerUpTest, TheBoostStopsABurningNitro)
{
    // Starts full, so that the nitro does not run out by itself before the boost can stop it.
    m_Nitro->SetNitroLevel(1.0f);
    pu::PowerUpManager& manager = *m_Racer->GetPowerUpManager();
    m_State->AddChargeSeconds(100.0f);
    manager.Update(qx::Timestep(1));
    ASSERT_TRUE(manager.ActivatePowerUp(pu::Nitro));
    ASSERT_TRUE(manager.ActivatePowerUp(pu::Overdrive));
    // The manager updates both gadgets, so the nitro burns while the overdrive warms up to 1.0 s.
    for (int i = 0; i < 4; ++i)
        manager.Update(qx::Timestep(kStepMilliseconds));
    // The nitro burns on through the warm-up...
    EXPECT_TRUE(m_Nitro->IsActive());
    manager.Update(qx::Timestep(kStepMilliseconds));
    // ...and stops when the boost starts.
    EXPECT_FALSE(m_Nitro->IsActive());
    EXPECT_FALSE(m_Engine->IsNitroActive());
    // The overdrive's scales stand, not the nitro's restore.
    EXPECT_FLOAT_EQ(m_Engine->GetSpeedScale(), 1.4f);
    // No new burn while the overdrive runs.
    EXPECT_FALSE(manager.CanPowerUpBeActivated(pu::Nitro));
}

TEST_F(OverdrivePowerUpTest, OnlyThePlayersCameraShakes)
{
    for (bool player : {false, true}) {
        SCOPED_TRACE(player ? "the player" : "an AI racer");
        // Both rounds share one fixture, so the record is emptied to count the shakes of this
        // round alone.
        m_Race.shakes.clear();
        // The same racer boosts in both rounds; what changes is which car the race calls the
        // player.
        m_Race.player = player ? m_Racer.get() : m_Cop.get();
        Boost();
        // An assertion, because the lines below read element 0.
        ASSERT_EQ(m_Race.shakes.size(), player ? 1u : 0u);
        if (player) {
            EXPECT_FLOAT_EQ(m_Race.shakes[0].strength, 0.05f);
            EXPECT_FLOAT_EQ(m_Race.shakes[0].seconds, 0.65f);
        }
        // Once per boost.
        Step(3);
        EXPECT_EQ(m_Race.shakes.size(), player ? 1u : 0u);
        // Ends the boost so that the next round's activation starts with a new warm-up.
        m_Overdrive->Deactivate();
    }
}

TEST_F(OverdrivePowerUpTest, AnEndDuringTheWarmUpLeavesTheEngineAlone)
{
    m_Overdrive->Activate();
    // 0.5 s is inside the warm-up, before any scale has been saved. An end that restored
    // regardless would write values that did not come from this engine.
    Step(2);
    m_Overdrive->Deactivate();
    EXPECT_FLOAT_EQ(m_Engine->GetSpeedScale(), 1.1f);
    EXPECT_FLOAT_EQ(m_Engine->GetAccelerationScale(), 0.9f);
    EXPECT_TRUE(m_Health->GetAnySourceDamage());
    // The closing lines are spoken even though the boost itself did not begin.
    EXPECT_EQ(m_Voice->calls.back(), "vo overdrive/succeeded 1");
    EXPECT_EQ(m_CopVoice->calls.back(), "vo overdrive/ended 2");
}

TEST_F(OverdrivePowerUpTest, AHitTakingMoreThanHalfTheSpeedIsUndoneThatStep)
{
    // The held speed is 20 m/s, so the limit is 10: at 10.0 the hit stands, at 9.9 it is undone. A
    // car at 1.0 m/s or less counts as nearly at rest and is left alone, hence the pair 1.1 and
    // 1.0.
    const struct {
        const char* name;
        float speedAfterHit;  // m/s, from a held 20 m/s
        bool undone;
    } cases[] = {
        {"exactly half is kept", 10.0f, false},
        {"just under half is undone", 9.9f, true},
        {"a stop is undone", 1.1f, true},
        {"nearly at rest is not pushed", 1.0f, false},
        {"a faster car is kept", 25.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Speed and heading are set before the boost, because its start records what a hit is
        // later measured against.
        Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -20.0f));
        Body().SetTransform(Vectormath::Aos::Matrix4::translation(Vector3(0.0f, 0.0f, -100.0f)));
        Boost();
        EXPECT_FLOAT_EQ(m_Overdrive->GetHeldVelocity().getZ(), -20.0f);

        // The hit slows the car and turns it.
        Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -c.speedAfterHit));
        // The hit turns the car by 0.5 rad and moves it 1 m sideways, so that heading and position
        // can be judged separately.
        Body().SetTransform(Vectormath::Aos::Matrix4(Vectormath::Aos::Quat::rotationY(0.5f), Vector3(1.0f, 0.0f, -101.0f)));
        Step();
        const Vectormath::Aos::Matrix4 placed = Body().GetWorldTransform();
        EXPECT_FLOAT_EQ(Body().GetLinearVelocity().getZ(), c.undone ? -20.0f : -c.speedAfterHit);
        // The first column's x is the cosine of the heading: 1 when the turn has been undone,
        // about 0.878 when it stands.
        EXPECT_NEAR(placed.getCol(0).getX(), c.undone ? 1.0f : std::cos(0.5f), 1e-5f);
        // The car stays where the hit put it.
        EXPECT_NEAR(placed.getTranslation().getX(), 1.0f, 1e-5f);
        // A speed that is kept becomes the new held one: after the 25 m/s case the next hit would
        // be measured against 25, not 20.
        EXPECT_FLOAT_EQ(m_Overdrive->GetHeldVelocity().getZ(), c.undone ? -20.0f : -c.speedAfterHit);
        m_Overdrive->Deactivate();
    }
}

TEST_F(OverdrivePowerUpTest, ACarWithoutItsPartsRunsTheTimeAndChangesNothing)
{
    const boost::shared_ptr<RaycastDriver> bare = m_Cars.Make(L"bare", 50.0f);
    const boost::shared_ptr<OverdrivePowerUp> overdrive = boost::make_shared<OverdrivePowerUp>();
    gadgettest::GiveGadget(*bare, overdrive);
    // Made the player so that a camera shake, if the boost asked for one, would be recorded.
    m_Race.player = bare.get();
    std::string log = CapturedStderr([&] {
        // 25 steps are 6.25 s, so each round runs past the end of the boost; the second round is
        // there to show that the message does not repeat.
        for (int round = 0; round < 2; ++round) {
            overdrive->Activate();
            for (int i = 0; i < 25; ++i)
                overdrive->Update(qx::Timestep(kStepMilliseconds));
        }
    });
    EXPECT_NE(log.find("the car has no overdrive effect engine; the overdrive changes nothing"), std::string::npos)
        << log;
    // One line, however often it runs.
    EXPECT_EQ(log.find("the car has no", log.find("the car has no") + 1), std::string::npos) << log;
    EXPECT_FALSE(overdrive->PowerUp::IsActive());
    EXPECT_TRUE(m_Race.shakes.empty());
    // Never activated with its effect: a cancel leaves the race alone.
    bare->SetPowerUpEffectActive(pu::Overdrive, true);
    overdrive->Cancel();
    EXPECT_TRUE(bare->IsPowerUpEffectActive(pu::Overdrive));
}

TEST_F(OverdrivePowerUpTest, ACancelOnceActivatedEndsEveryOverdriveEffect)
{
    // Set on the other car, not the owner, to show that Cancel clears the effect across the race's
    // drivers. This is the opposite of the bare car above, whose gadget did not take effect.
    m_Cop->SetPowerUpEffectActive(pu::Overdrive, true);
    Boost();
    m_Overdrive->Cancel();
    EXPECT_FALSE(m_Cop->IsPowerUpEffectActive(pu::Overdrive));
    EXPECT_FALSE(m_Overdrive->PowerUp::IsActive());
    EXPECT_FLOAT_EQ(m_Engine->GetSpeedScale(), 1.1f);
}

// Copies the bytes, which is the well-defined way to see a float's bit pattern; a pointer cast
// would break the aliasing rules.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// IEEE single-precision patterns with all exponent bits set: a non-zero fraction makes a NaN, a
// zero fraction infinity.
constexpr uint32_t kNaNBits = 0x7FC00000u;
constexpr uint32_t kInfinityBits = 0x7F800000u;

// The gadget's record as the other device sends it: the activation count,
// then the saved top-speed and acceleration scales and the elapsed time.
zarn::multiplayer::PowerupUpdate Record(int32_t count, uint32_t speedScale, uint32_t accelerationScale,
                                        uint32_t elapsed)
{
    zarn::multiplayer::PowerupUpdate record;
    record.words[0] = static_cast<uint32_t>(count);
    record.words[1] = speedScale;
    record.words[2] = accelerationScale;
    record.words[3] = elapsed;
    return record;
}

TEST_F(OverdrivePowerUpTest, TheRecordCarriesTheSavedScalesAndTheElapsedTime)
{
    Boost();
    zarn::multiplayer::PowerupUpdate record;
    m_Overdrive->PrepareUpdate(record);
    EXPECT_EQ(record.words[0], 1u);
    // The saved scales are sent, not the boosted ones: 1.1 and 0.9 while the engine runs at 1.4
    // and 1.85. The elapsed time is that of five steps, 1.25 s.
    EXPECT_EQ(record.words[1], Bits(1.1f));
    EXPECT_EQ(record.words[2], Bits(0.9f));
    EXPECT_EQ(record.words[3], Bits(1.25f));
    // The gadget uses the first four words, and the next one stays zero.
    EXPECT_EQ(record.words[4], 0u);
}

TEST_F(OverdrivePowerUpTest, AMirrorTakesAPeersValuesOnlyWhenTheyAreSound)
{
    // The limits themselves are accepted: 0.5 and 3 for a scale, 0 for the elapsed time. The
    // refused rows spoil one value and leave the other two sound, so each check is tested alone.
    const struct {
        const char* name;
        uint32_t speedScale;
        uint32_t accelerationScale;
        uint32_t elapsed;
        bool taken;
    } cases[] = {
        {"sound values", Bits(1.2f), Bits(0.8f), Bits(2.5f), true},
        {"the range's ends", Bits(0.5f), Bits(3.0f), Bits(0.0f), true},
        {"a NaN speed scale", kNaNBits, Bits(0.8f), Bits(2.5f), false},
        {"an infinite acceleration scale", Bits(1.2f), kInfinityBits, Bits(2.5f), false},
        {"a scale below 0.5", Bits(0.49f), Bits(0.8f), Bits(2.5f), false},
        {"a scale above 3", Bits(1.2f), Bits(3.01f), Bits(2.5f), false},
        {"a negative elapsed time", Bits(1.2f), Bits(0.8f), Bits(-0.25f), false},
        {"a NaN elapsed time", Bits(1.2f), Bits(0.8f), kNaNBits, false},
        {"an infinite elapsed time", Bits(1.2f), Bits(0.8f), kInfinityBits, false},
    };
    // Makes the gadget a mirror, which takes its values from records.
    m_Overdrive->EnableMultiplayer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A mirror made active by record (state and gadget), once.
        zarn::multiplayer::PowerupStateUpdate record;
        // Going through Enabled with a count of 0 puts the gadget back to the start, as a case
        // before may have left the count at 2; Active then raises it to 1.
        record.state = pu::PowerUpState::Enabled;
        record.update = Record(0, Bits(1.0f), Bits(1.0f), Bits(0.0f));
        m_State->ApplyUpdate(record);
        record.state = pu::PowerUpState::Active;
        m_State->ApplyUpdate(record);
        ASSERT_EQ(m_Overdrive->GetActivationCount(), 1);

        // The same count: the values alone. A higher count would re-activate
        // (starting the time over): a refused record does not.
        const zarn::multiplayer::PowerupUpdate sent = Record(1, c.speedScale, c.accelerationScale, c.elapsed);
        std::string log = CapturedStderr([&] { m_Overdrive->ApplyUpdate(sent); });
        if (c.taken) {
            EXPECT_EQ(log, "");
            // Compared exactly, since the values are taken over bit for bit and not computed.
            EXPECT_EQ(m_Overdrive->GetSavedSpeedScale(), sent.GetFloat(1));
            EXPECT_EQ(m_Overdrive->GetSavedAccelerationScale(), sent.GetFloat(2));
            EXPECT_EQ(m_Overdrive->GetElapsed(), sent.GetFloat(3));
            // (Past the warm-up, where the state counts the mirror active.)
            m_Overdrive->ApplyUpdate(Record(2, c.speedScale, c.accelerationScale, Bits(2.5f)));
            // A count of 2 is above the mirror's 1, so it activates again and its time restarts at
            // 0 although the record says 2.5.
            EXPECT_EQ(m_Overdrive->GetActivationCount(), 2);
            EXPECT_FLOAT_EQ(m_Overdrive->GetElapsed(), 0.0f);
        } else {
            EXPECT_NE(log.find("gadget record ignored"), std::string::npos) << log;
            // The same unsound values with a higher count: the refusal must come before the count
            // is acted on, or the mirror would start over.
            log = CapturedStderr(
                [&] { m_Overdrive->ApplyUpdate(Record(2, c.speedScale, c.accelerationScale, c.elapsed)); });
            EXPECT_NE(log.find("gadget record ignored"), std::string::npos) << log;
            // The values of the setup record still stand, because a bad value refuses the record
            // as a whole: with a NaN speed scale, the sound 0.8 for acceleration is not taken
            // either.
            EXPECT_FLOAT_EQ(m_Overdrive->GetSavedSpeedScale(), 1.0f);
            EXPECT_FLOAT_EQ(m_Overdrive->GetSavedAccelerationScale(), 1.0f);
            EXPECT_FLOAT_EQ(m_Overdrive->GetElapsed(), 0.0f);
            EXPECT_EQ(m_Overdrive->GetActivationCount(), 1);
        }
    }
}

TEST_F(OverdrivePowerUpTest, ALocalGadgetIgnoresThePeersValuesAndAMirrorEndsOnlyByRecord)
{
    Boost();
    // The scales of 2.0 lie within the accepted range, so they are ignored because the gadget is
    // local and not because they are unsound.
    m_Overdrive->ApplyUpdate(Record(0, Bits(2.0f), Bits(2.0f), Bits(0.0f)));
    EXPECT_FLOAT_EQ(m_Overdrive->GetSavedSpeedScale(), 1.1f);
    EXPECT_FLOAT_EQ(m_Overdrive->GetElapsed(), 1.25f);
    m_Overdrive->Deactivate();

    // The same gadget now becomes a mirror, after its local run has been ended.
    m_Overdrive->EnableMultiplayer();
    m_Overdrive->Activate();
    // 40 steps are 10 s, well past the six seconds that end a local boost; a mirror stays boosted
    // because no record has told it to stop.
    Step(40);
    EXPECT_TRUE(m_Overdrive->IsActive());
    EXPECT_FLOAT_EQ(m_Engine->GetSpeedScale(), 1.4f);
}

}  // namespace
