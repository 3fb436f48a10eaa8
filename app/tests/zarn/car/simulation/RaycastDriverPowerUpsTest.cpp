/*
 * Hits a driver's car with gadgets and checks what follows for steering, spin, grip, damage,
 * sounds, events and the gadget manager. A hit starts an effect, UpdateRuinedHandling moves it on
 * in time, and its end or a cancel undoes it; the fixture calls these directly, without stepping
 * the physics world. Sounds and gadget events share one log, so the expected lists also fix their
 * order. Who drives matters: the player, an AI car, a cop and a remote car are treated
 * differently. The later tests cover the spark effects of a wreck, which FrameUpdate continues in
 * bursts after the first shower.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CarRig.h"
#include "ControllerDoubles.h"
#include "DriverDoubles.h"
#include "PowerUpDoubles.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/multiplayer/car/MultiplayerCarController.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/rendering/EffectInstance.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/track/TrackComponent.h"

namespace cartest {
namespace {

using zarn::car::PowerUpEffect;
using zarn::car::RaycastDriver;
using zarn::car::VehicleInputStateComponent;
using zarn::debug::Tweaks;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
namespace powerups = zarn::powerups;

// A gadget event of one kind as heard: "1131 gadget 2 flag 1".
template <class E>
std::string DescribeAs(const qx::Event& event)
{
    const E& e = static_cast<const E&>(event);
    return std::to_string(event.GetEventId()) + " gadget " + std::to_string(e.GetPowerUp()) + " flag " +
           std::to_string(e.GetFlag() ? 1 : 0);
}

// The id selects the class, and DescribeAs casts to it without a check, so each case has to name
// the class that carries its id. An id without a case gives the bare number.
std::string Describe(const qx::Event& event)
{
    switch (event.GetEventId()) {
    case 1126: return DescribeAs<powerups::BecamePowerUpTargetEvent>(event);
    case 1128: return DescribeAs<powerups::HitByPowerUpEvent>(event);
    case 1130: return DescribeAs<powerups::PowerUpFailureEvent>(event);
    case 1131: return DescribeAs<powerups::StoppedBeingPowerUpTargetEvent>(event);
    case 1132: return DescribeAs<powerups::PowerUpDisablePowerUpsEvent>(event);
    default: return std::to_string(event.GetEventId());
    }
}

class HealthWithClock : public RecordingHealth {
public:
    float GetTimeSinceDamage() const override { return timeSinceDamage; }
    // One second is long enough ago for a spike strip to do damage; the 0.2 s used in the table
    // test is not.
    float timeSinceDamage = 1.0f;
};

// The box car with a driver that holds car and track, a silent recording
// sound, a recording gadget manager, a seeded generator and a listener
// that writes the gadget events into the same log as the sounds, so that
// their order shows. The rig's world is not stepped.
class RaycastDriverPowerUpsTest : public ::testing::Test {
protected:
    RaycastDriverPowerUpsTest()
        : trackActor(NamedActor(L"track", Vector3(0.0f))),
          track(Add<zarn::track::TrackComponent>(trackActor)),
          random(12345u),
          manager(boost::make_shared<RecordingPowerUpManager>()),
          health(boost::make_shared<HealthWithClock>()),
          race(boost::make_shared<FakeRace>())
    {
        MakeDriver(L"ai", false);
    }

    // Can be called again to replace the driver, as the cop test does. Each call also makes a new
    // sound, so the log starts empty.
    void MakeDriver(const wchar_t* name, bool cop)
    {
        driver = boost::make_shared<RaycastDriver>(name, cop);
        driver->SetVehicleActor(rig.CarActor());
        driver->SetTrackComponent(track);
        sound = new RecordingCarSound();
        rig.CarActor()->AddComponent(cs::component_ptr<cs::Component>(sound));
        driver->SetSoundComponent(cs::component_ptr<zarn::car::CarSoundComponent>(sound));
        driver->SetPowerUpManager(manager);
        driver->SetRandom(&random);
        driver->SetHealthComponent(health);
        driver->SetRace(race);
        // Captures the fixture rather than the sound, so after a second MakeDriver the events go
        // to the new log.
        listener.onEvent = [this](const qx::Event& event) { sound->calls.push_back(Describe(event)); };
        driver->AddEventListener(&listener);
    }
    // Stores a bare pointer to the current driver, so it has to come after any further MakeDriver
    // call.
    void MakePlayer() { race->localDriver = driver.get(); }

    float Steering() { return rig.Inputs().GetInput(VehicleInputStateComponent::kSteeringAngle); }
    void SetSteering(float degrees) { rig.Inputs().SetInput(VehicleInputStateComponent::kSteeringAngle, degrees); }
    // Fixed steps of the ruined handling alone, up to the given time since
    // the first of them, in steps of 250 ms (whose seconds add up
    // exactly).
    void RunTo(int milliseconds)
    {
        // The count carries over between calls, so times are absolute: RunTo(750) followed by
        // RunTo(1000) runs a single further step. A second hit or a Reset does not set it back,
        // and steps made directly on the driver are not counted.
        for (; elapsed < milliseconds; elapsed += kStep)
            driver->UpdateRuinedHandling(qx::Timestep(kStep));
    }
    static constexpr int kStep = 250;
    // Drives the car forward (negative: backward) at a speed the car model
    // has measured.
    void RollAt(float forwardSpeed)
    {
        // Forward is -Z, hence the minus sign.
        rig.Body().SetLinearVelocity(Vector3(0.0f, 0.0f, -forwardSpeed));
        rig.Car().Update(qx::Timestep(33));
    }
    std::vector<std::string>& Log() { return sound->calls; }
    // Takes ids 0 to 6; for others GetPowerUpEffect gives null, which must not be dereferenced.
    const PowerUpEffect& Effect(int id) { return *driver->GetPowerUpEffect(id); }
    // The direction is drawn at random when the hit lands, so tests multiply the expected angle or
    // spin by this sign and must ask for it after the hit.
    float Sign(int id) { return Effect(id).direction ? -1.0f : 1.0f; }

    CarRig rig;
    ActorPtr trackActor;
    cs::component_ptr<zarn::track::TrackComponent> track;
    // The driver gets a pointer to the generator, so the generator is declared first and outlives
    // it.
    Orvo::StdC::RandomLinearCongruential random;
    boost::shared_ptr<RecordingPowerUpManager> manager;
    boost::shared_ptr<HealthWithClock> health;
    boost::shared_ptr<FakeRace> race;
    boost::shared_ptr<RaycastDriver> driver;
    RecordingCarSound* sound = nullptr;
    RecordingListener listener;
    int elapsed = 0;
};

TEST_F(RaycastDriverPowerUpsTest, AnEMPOnAnAICarSwaysItsSteeringAndFadesOut)
{
    struct Case {
        int milliseconds;
        float offset;  // degrees, for a direction that is not set
    };
    // The values fit a cosine with a half period of 1 s whose 35 degree swing shrinks to nothing
    // over 3 s. At 1 s that is 35 * (1 - 1/3) * cos(pi) = -23.333, at 2 s 35 * (1/3) * cos(2 pi) =
    // 11.667, and at 0.5 s the cosine is 0.
    const Case cases[] = {{0, 35.0f}, {500, 0.0f}, {1000, -23.333f}, {2000, 11.667f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        // Ends the effect of the case before, so that the one step below covers the whole time
        // since the hit.
        driver->Reset();
        driver->OnHitByPowerUp(powerups::EMP);
        SetSteering(0.0f);
        driver->UpdateRuinedHandling(qx::Timestep(c.milliseconds));
        EXPECT_NEAR(Sign(powerups::EMP) * c.offset, Steering(), 0.01f);
    }
}

TEST_F(RaycastDriverPowerUpsTest, TheHitDirectionIsDrawnFromTheInjectedGenerator)
{
    // The same seed draws the same directions; both directions turn up.
    std::vector<bool> first, second;
    bool seen[2] = {};
    for (std::vector<bool>* run : {&first, &second}) {
        random.Seed(777u);
        for (int i = 0; i < 16; ++i) {
            // No step runs between the hits, so a hit on an effect that is still running has to
            // draw a new direction too.
            driver->OnHitByPowerUp(powerups::Overdrive);
            run->push_back(Effect(powerups::Overdrive).direction);
            seen[run->back()] = true;
        }
    }
    EXPECT_EQ(first, second);
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(RaycastDriverPowerUpsTest, AnEMPOnThePlayerInvertsSteeringAndDisablesItsGadgets)
{
    MakePlayer();
    driver->OnHitByPowerUp(powerups::EMP);
    EXPECT_TRUE(rig.Engine()->IsEMPActive());
    EXPECT_EQ((std::vector<std::string>{"1128 gadget 6 flag 0", "StartEMPHitSound", "vo emp/started 0"}), Log());
    EXPECT_EQ((std::vector<std::string>{"disable 4"}), manager->calls);
    Log().clear();

    // The controller writes the steering anew before every step.
    for (; elapsed < 2750; elapsed += kStep) {
        // The inversion acts on the value it finds. Left alone, the steering would go from 10 to
        // -10 and back to 10 on the next step.
        SetSteering(10.0f);
        driver->UpdateRuinedHandling(qx::Timestep(kStep));
        ASSERT_FLOAT_EQ(-10.0f, Steering()) << elapsed;
    }
    EXPECT_TRUE(Log().empty());

    SetSteering(10.0f);
    // The loop shares the fixture's step count, so this is one more step, from 2.75 s to 3 s. The
    // step that reaches the end no longer inverts the steering.
    RunTo(3000);
    EXPECT_FLOAT_EQ(10.0f, Steering());
    EXPECT_FALSE(driver->IsAffectedByPowerUp(powerups::EMP));
    EXPECT_FALSE(rig.Engine()->IsEMPActive());
    EXPECT_EQ((std::vector<std::string>{"StopEMPHitSound", "vo emp/ended 1", "1131 gadget 6 flag 1"}), Log());
}

TEST_F(RaycastDriverPowerUpsTest, AnEMPLeavesTheRemoteCarsSteeringToTheNetwork)
{
    driver->SetRemote(true);
    driver->OnHitByPowerUp(powerups::EMP);
    SetSteering(12.0f);
    // An AI car that is not remote would be swayed by 23.333 degrees at this moment; here the 12
    // degrees have to stay as they are.
    RunTo(1000);
    EXPECT_FLOAT_EQ(12.0f, Steering());
}

TEST_F(RaycastDriverPowerUpsTest, TheCarIsRemoteWhileTheOtherPlayersRecordsDriveIt)
{
    // The race's own controllers switch: the remote flag follows whichever
    // drives the car, and with it the EMP's steering rule.
    const boost::shared_ptr<zarn::car::MultiplayerCarController> remote =
        boost::make_shared<zarn::car::MultiplayerCarController>(zarn::multiplayer::Opponent(),
                                                               boost::shared_ptr<multiplayer::IConnectionManager>());
    const boost::shared_ptr<RecordingController> local = boost::make_shared<RecordingController>();
    // SetRemote is not called in this test: the flag has to change through SetController alone.
    EXPECT_FALSE(driver->IsRemote());
    driver->SetController(remote);
    EXPECT_TRUE(driver->IsRemote());
    driver->OnHitByPowerUp(powerups::EMP);
    SetSteering(12.0f);
    RunTo(1000);
    EXPECT_FLOAT_EQ(12.0f, Steering()) << "the remote car's steering is the network's";
    driver->SetController(local);
    EXPECT_FALSE(driver->IsRemote());
    // Going back to the remote controller shows that the flag follows each switch and is not
    // settled by the first ones.
    driver->SetController(remote);
    EXPECT_TRUE(driver->IsRemote());
}

TEST_F(RaycastDriverPowerUpsTest, AnEMPWithAHalfPeriodOfZeroSwaysNothing)
{
    // The sway's phase depends on time measured against the half period, so zero has no usable
    // phase. The steering must keep its 5 degrees instead of turning into something that is not a
    // number.
    ScopedTweak<float> halfPeriod(Tweaks::GetInstance()->m_PowerUpsEMPHitScale, 0.0f);
    driver->OnHitByPowerUp(powerups::EMP);
    SetSteering(5.0f);
    RunTo(1000);
    EXPECT_FLOAT_EQ(5.0f, Steering());
}

TEST_F(RaycastDriverPowerUpsTest, AJammerOnACopPlayerTakesItsGadgetsAfterTheLockOn)
{
    // Player and cop are separate conditions: the new driver is a cop, and MakePlayer then makes
    // that same driver the local one.
    MakeDriver(L"cop", true);
    MakePlayer();
    driver->OnHitByPowerUp(powerups::Jammer);
    EXPECT_EQ((std::vector<std::string>{"1128 gadget 2 flag 0", "StartJammerSound", "vo jammer/lockon 0"}), Log());
    Log().clear();

    // The lock-on lasts 2 s. Nothing is heard up to 1.75 s, and the gadgets go in the step that
    // reaches 2 s.
    RunTo(1750);
    EXPECT_TRUE(Log().empty());
    RunTo(2000);
    EXPECT_EQ((std::vector<std::string>{"1132 gadget 2 flag 0", "vo jammer/started 0"}), Log());
    EXPECT_EQ((std::vector<std::string>{"disable 4"}), manager->calls);
    Log().clear();

    // The jam itself takes 4 s after the lock-on, so the end falls at 2 + 4 = 6 s, and the step
    // before it is still silent.
    RunTo(5750);
    EXPECT_TRUE(Log().empty());
    RunTo(6000);
    EXPECT_EQ((std::vector<std::string>{"StopJammerSound", "vo jammer/ended 1", "1131 gadget 2 flag 1"}), Log());
    EXPECT_FALSE(driver->IsAffectedByPowerUp(powerups::Jammer));
}

TEST_F(RaycastDriverPowerUpsTest, AJammerOnARacerKeepsItsGadgetsButEndsItsEMP)
{
    // Marks the car's own EMP as running. The jammer ends it with one cancel call and posts 1130
    // for it, while the disable call that the cop player gets does not appear.
    manager->active[powerups::EMP] = true;
    driver->OnHitByPowerUp(powerups::Jammer);
    SetSteering(7.0f);
    RunTo(6000);
    EXPECT_FLOAT_EQ(7.0f, Steering());
    EXPECT_EQ((std::vector<std::string>{"cancel 6"}), manager->calls);
    // The flags depend on the driver: 1128 carries 1 for this AI car and 0 for the player, and
    // 1131 carries them the other way round.
    EXPECT_EQ((std::vector<std::string>{"1128 gadget 2 flag 1", "StartJammerSound", "vo jammer/lockon 0",
                                        "1130 gadget 6 flag 0", "StopJammerSound", "vo jammer/ended 1",
                                        "1131 gadget 2 flag 0"}),
              Log());
}

TEST_F(RaycastDriverPowerUpsTest, ASpikeStripOnThePlayerDamagesSpinsAndTakesTheGrip)
{
    MakePlayer();
    // The spin depends on the forward speed the car model has measured, so the car must roll
    // before the hit.
    RollAt(30.0f);
    driver->OnHitByPowerUp(powerups::SpikeStrip);

    ASSERT_EQ(1u, health->hits.size());
    // Half of the 25 that an AI car takes; the spin of 7.25 is likewise lower than the AI car's
    // 12.
    EXPECT_FLOAT_EQ(12.5f, health->hits[0].amount);
    EXPECT_TRUE(health->hits[0].forced);
    EXPECT_NEAR(Sign(powerups::SpikeStrip) * 7.25f, rig.Body().GetAngularVelocity().getY(), 1e-4f);
    EXPECT_FLOAT_EQ(0.3f, driver->GetGripInterpolator().GetValue());
    EXPECT_EQ((std::vector<std::string>{"1128 gadget 5 flag 0", "StartSpikeStripHitSound"}), Log());

    SetSteering(20.0f);
    // The steering was set once, yet it reads 0 after three steps: the strip holds the wheels
    // straight. The grip stays at 0.3 as well, since its return starts at 1 s.
    RunTo(750);
    EXPECT_FLOAT_EQ(0.0f, Steering());
    EXPECT_FLOAT_EQ(0.3f, driver->GetGripInterpolator().GetValue());
    // From 1 s the grip comes back linearly over the second second.
    RunTo(1000);
    zarn::car::GripInterpolator& grip = driver->GetGripInterpolator();
    EXPECT_EQ(0, grip.type);
    EXPECT_FLOAT_EQ(0.3f, grip.start);
    EXPECT_FLOAT_EQ(1.0f, grip.target);
    EXPECT_EQ(1000, grip.duration);
    // Halfway through the 1000 ms the grip is 0.3 + 0.7 * 0.5 = 0.65. Advance adds to the time
    // already passed, so the next 500 ms reach the target.
    EXPECT_FLOAT_EQ(0.65f, grip.Advance(500));
    EXPECT_FLOAT_EQ(1.0f, grip.Advance(500));
    RunTo(2000);
    EXPECT_FALSE(driver->IsAffectedByPowerUp(powerups::SpikeStrip));
}

TEST_F(RaycastDriverPowerUpsTest, ASpikeStripsSpinAndDamageDependOnSpeedCarAndLastDamage)
{
    struct Case {
        const char* name;
        bool player;
        float speed;
        float timeSinceDamage;
        // Forward speed from which the spin is full. Below it the spin shrinks in proportion: 0.5
        // of 1.0 gives 12 * 0.5 = 6. With 0 a car rolling forward gets the full spin and one
        // rolling backward still none, so the ratio must not be formed by dividing by zero.
        float fullSpinSpeed;
        float spin;  // for a direction that is not set
        // Zero means that no hit at all reaches the health object, not a hit with an amount of 0.
        float damage;
    };
    const Case cases[] = {
        {"AI car at speed", false, 30.0f, 1.0f, 1.0f, 12.0f, 25.0f},
        {"rolling backwards", false, -5.0f, 1.0f, 1.0f, 0.0f, 25.0f},
        {"below the full-spin speed", false, 0.5f, 1.0f, 1.0f, 6.0f, 25.0f},
        {"damaged just before", true, 30.0f, 0.2f, 1.0f, 7.25f, 0.0f},
        {"full-spin speed 0", true, 30.0f, 1.0f, 0.0f, 7.25f, 12.5f},
        {"full-spin speed 0, backwards", true, -3.0f, 1.0f, 0.0f, 0.0f, 12.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTweak<float> fullSpin(Tweaks::GetInstance()->m_PowerUpsSpikeStripSpeedScaleMps, c.fullSpinSpeed);
        // Without a local driver the car counts as an AI car again, so each case settles this
        // anew.
        race->localDriver = c.player ? driver.get() : nullptr;
        health->hits.clear();
        health->timeSinceDamage = c.timeSinceDamage;
        driver->Reset();
        // Spin left over from the case before would spoil the cases that expect none.
        rig.Body().SetAngularVelocity(Vector3(0.0f));
        RollAt(c.speed);
        driver->OnHitByPowerUp(powerups::SpikeStrip);
        EXPECT_NEAR(Sign(powerups::SpikeStrip) * c.spin, rig.Body().GetAngularVelocity().getY(), 1e-3f);
        if (c.damage > 0.0f) {
            ASSERT_EQ(1u, health->hits.size());
            EXPECT_FLOAT_EQ(c.damage, health->hits[0].amount);
        } else {
            EXPECT_TRUE(health->hits.empty());
        }
    }
}

// The health component's own damage clock keeps two strips close together
// from both doing damage.
TEST_F(RaycastDriverPowerUpsTest, ASpikeStripRightAfterDamageDoesNoMoreOnTheCarsHealth)
{
    const auto carHealth = boost::make_shared<zarn::car::HealthComponent>();
    carHealth->SetMaxHealth(100.0f);
    driver->SetHealthComponent(carHealth);
    MakePlayer();

    // The car stands still here: a strip's damage does not depend on speed, unlike its spin.
    driver->OnHitByPowerUp(powerups::SpikeStrip);
    EXPECT_FLOAT_EQ(87.5f, carHealth->GetHealth());
    // At 0.4 s the hit is too close to the last damage, so the health stays at 87.5.
    carHealth->Update(qx::Timestep(400));
    driver->OnHitByPowerUp(powerups::SpikeStrip);
    EXPECT_FLOAT_EQ(87.5f, carHealth->GetHealth());
    // This makes 400 + 200 = 600 ms since the damage, which is enough for 87.5 - 12.5 = 75. The
    // refused hit must not restart the clock: counted from there, just 200 ms would have passed.
    carHealth->Update(qx::Timestep(200));
    driver->OnHitByPowerUp(powerups::SpikeStrip);
    EXPECT_FLOAT_EQ(75.0f, carHealth->GetHealth());
}

TEST_F(RaycastDriverPowerUpsTest, WithoutHealthOrSoundAGadgetHitStillRuinsTheHandling)
{
    driver->SetHealthComponent(nullptr);
    // The recording sound is taken from the driver but stays on the car actor, so Log() can still
    // be read below.
    driver->SetSoundComponent(cs::component_ptr<zarn::car::CarSoundComponent>());
    for (int id = 0; id < RaycastDriver::kPowerUpCount; ++id) {
        SCOPED_TRACE(id);
        driver->OnBecameTargetForPowerUp(id);
        driver->OnHitByPowerUp(id);
        EXPECT_TRUE(driver->IsAffectedByPowerUp(id));
    }
    // Outlasts the longest effect, the jammer with its 6 s; the oil slick needs 5 s and the EMP 3
    // s.
    RunTo(7000);
    for (int id = 0; id < RaycastDriver::kPowerUpCount; ++id)
        EXPECT_FALSE(driver->IsAffectedByPowerUp(id)) << id;
    EXPECT_TRUE(Log().size() > 0);  // the events still reach the listeners
}

// With the default tuning the hit is over before its grip loss is due.
TEST_F(RaycastDriverPowerUpsTest, AnOverdriveHitPushesTheSteeringAndEndsBeforeItsGripLoss)
{
    // With its own strip marked active, the car would deploy it when the grip loss comes. The
    // empty call list at the end shows that this point was not reached.
    manager->active[powerups::SpikeStrip] = true;
    driver->OnHitByPowerUp(powerups::Overdrive);
    SetSteering(0.0f);
    // This step is made directly and not counted, so RunTo(1500) brings the hit to 1.6 s in all.
    driver->UpdateRuinedHandling(qx::Timestep(100));
    EXPECT_FLOAT_EQ(Sign(powerups::Overdrive) * 45.0f, Steering());
    RunTo(1500);
    EXPECT_FALSE(driver->IsAffectedByPowerUp(powerups::Overdrive));
    EXPECT_FLOAT_EQ(1.0f, driver->GetGripInterpolator().GetValue());
    EXPECT_TRUE(manager->calls.empty());
}

TEST_F(RaycastDriverPowerUpsTest, ALongerOverdriveHitLosesGripAndDropsTheCarsOwnStrip)
{
    // Two seconds keep the hit alive past its grip loss, which comes in the step that reaches 1 s.
    ScopedTweak<float> duration(Tweaks::GetInstance()->m_PowerUpsOverdriveHitDuration, 2.0f);
    manager->active[powerups::SpikeStrip] = true;
    driver->OnHitByPowerUp(powerups::Overdrive);
    RunTo(750);
    EXPECT_TRUE(manager->calls.empty());
    RunTo(1000);
    EXPECT_EQ((std::vector<std::string>{"deploy strip"}), manager->calls);
    const zarn::car::GripInterpolator& grip = driver->GetGripInterpolator();
    EXPECT_FLOAT_EQ(0.04f, grip.start);
    EXPECT_EQ(500, grip.duration);
}

TEST_F(RaycastDriverPowerUpsTest, ASecondHitDuringAnEffectPostsNothingButRestartsIt)
{
    driver->OnHitByPowerUp(powerups::EMP);
    RunTo(2000);
    driver->OnHitByPowerUp(powerups::EMP);
    EXPECT_FLOAT_EQ(0.0f, Effect(powerups::EMP).elapsed);
    EXPECT_EQ(1, std::count(listener.ids.begin(), listener.ids.end(), 1128));
    // The second hit came at 2 s, so its 3 s end at 5 s. Had it not restarted the effect, the
    // first hit would have ended at 3 s and the check below would fail.
    RunTo(4500);
    EXPECT_TRUE(driver->IsAffectedByPowerUp(powerups::EMP));
}

TEST_F(RaycastDriverPowerUpsTest, CancellingEndsAnEffectWithoutVoiceLines)
{
    struct Case {
        const char* name;
        int gadget;
        // False cancels a gadget that has not hit the car: nitro still tells the manager to
        // deactivate it, while an EMP that is not running does nothing.
        bool hitFirst;
        // A cancelled EMP stops its sound and posts no event; a cancelled jammer also posts 1131.
        std::vector<std::string> log;
        std::vector<std::string> managerCalls;
    };
    const Case cases[] = {
        {"EMP", powerups::EMP, true, {"StopEMPHitSound"}, {}},
        {"jammer", powerups::Jammer, true, {"StopJammerSound", "1131 gadget 2 flag 0"}, {}},
        {"nitro, never hit", powerups::Nitro, false, {}, {"deactivate 3"}},
        {"EMP, not running", powerups::EMP, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->Reset();
        if (c.hitFirst)
            driver->OnHitByPowerUp(c.gadget);
        // Set by hand, so the check after the cancel shows that cancelling cleared the engine's
        // flag, whatever the hit did to it.
        rig.Engine()->SetEMPActive(c.gadget == powerups::EMP && c.hitFirst);
        // Drops what the hit itself logged, so that both lists hold the effects of the cancel
        // alone.
        Log().clear();
        manager->calls.clear();
        driver->OnCancelPowerUp(c.gadget);
        EXPECT_FALSE(driver->IsAffectedByPowerUp(c.gadget));
        EXPECT_FALSE(rig.Engine()->IsEMPActive());
        EXPECT_EQ(c.log, Log());
        EXPECT_EQ(c.managerCalls, manager->calls);
    }
}

TEST_F(RaycastDriverPowerUpsTest, AGadgetIdOutsideTheSevenIsRefusedWithALogLine)
{
    // Valid ids run from 0 to 6, so -1 and 7 are the nearest wrong values on either side. The two
    // queries at the end of the loop must also accept them and answer false and null.
    for (int id : {-1, 7, 1000}) {
        SCOPED_TRACE(id);
        std::string log = qx::testsupport::CapturedStderr([&] { driver->OnHitByPowerUp(id); });
        EXPECT_NE(std::string::npos, log.find("gadget " + std::to_string(id))) << log;
        log = qx::testsupport::CapturedStderr([&] { driver->OnCancelPowerUp(id); });
        EXPECT_NE(std::string::npos, log.find("gadget " + std::to_string(id))) << log;
        EXPECT_FALSE(driver->IsAffectedByPowerUp(id));
        EXPECT_EQ(nullptr, driver->GetPowerUpEffect(id));
    }
    // Running on for a second shows that no refused id left an effect behind that would act later.
    RunTo(1000);
    EXPECT_TRUE(manager->calls.empty());
}

TEST_F(RaycastDriverPowerUpsTest, NitroAndRoadblockMarkTheCarForOneStepOnly)
{
    for (int id : {powerups::Nitro, powerups::Roadblock}) {
        SCOPED_TRACE(id);
        driver->OnHitByPowerUp(id);
        EXPECT_TRUE(driver->IsAffectedByPowerUp(id));
        // The mark is cleared by the next step however short it is, so code that reacts to it has
        // to ask before this call.
        driver->UpdateRuinedHandling(qx::Timestep(33));
        EXPECT_FALSE(driver->IsAffectedByPowerUp(id));
    }
}

TEST_F(RaycastDriverPowerUpsTest, BecomingAnEMPTargetPlaysItsLockOn)
{
    // The jammer plays its lock-on when it hits, not when it targets, so its targeting adds just
    // the event to the log.
    driver->OnBecameTargetForPowerUp(powerups::EMP);
    driver->OnBecameTargetForPowerUp(powerups::Jammer);
    EXPECT_EQ((std::vector<std::string>{"1126 gadget 6 flag 1", "StartEMPLockOnSound", "vo emp/lockon 0",
                                        "1126 gadget 2 flag 1"}),
              Log());
}

TEST_F(RaycastDriverPowerUpsTest, AnOilSlickTakesTheGripAndGivesItBackOverItsDuration)
{
    driver->OnHitByPowerUp(powerups::OilSlick);
    const zarn::car::GripInterpolator& grip = driver->GetGripInterpolator();
    // Unlike the spike strip, the slick does not hold the low value first: the ramp up from 0.25
    // starts with the hit and takes the effect's whole 5 s.
    EXPECT_FLOAT_EQ(0.25f, grip.start);
    EXPECT_EQ(5000, grip.duration);
    RunTo(5000);
    EXPECT_FALSE(driver->IsAffectedByPowerUp(powerups::OilSlick));
}

// --- death sparks -----------------------------------------------------------

class DeathSparksTest : public RaycastDriverPowerUpsTest {
protected:
    DeathSparksTest()
        : scene(boost::make_shared<cs::Scene>()), effects(boost::make_shared<zarn::rendering::EffectsManager>(scene))
    {
        // The base fixture has already made the driver, without an effects manager. A driver made
        // by a later MakeDriver would lack this one.
        driver->SetEffectsManager(effects);
    }
    std::vector<std::string> ActiveNames() const
    {
        std::vector<std::string> names;
        for (const auto& instance : effects->GetActiveInstances())
            names.push_back(Narrow(instance->m_Actor->GetName()));
        return names;
    }
    // Where an instance ends up: the car's world matrix times its offset.
    Matrix4 Placement(const zarn::rendering::EffectsManager::InstancePtr& instance) const
    {
        return instance->m_FollowTransform->GetWorldTransform() * instance->m_Offset;
    }

    boost::shared_ptr<cs::Scene> scene;
    boost::shared_ptr<zarn::rendering::EffectsManager> effects;
};

TEST_F(DeathSparksTest, AWreckThrowsNineEffectsThatFollowTheCar)
{
    cs::component_ptr<cs::transforms::TransformComponent> transform =
        On<cs::transforms::TransformComponent>(rig.CarActor());
    // A place and heading of its own for the car, so that an effect left at the origin, or one
    // that ignores the car's turn, is noticed.
    transform->SetLocalTransform(Matrix4::translation(Vector3(4.0f, 1.0f, -6.0f)) *
                                 Matrix4::rotation(Quat::rotationY(0.7f)));
    const Matrix4 car = transform->GetWorldTransform();
    driver->SpawnDeathSparks();

    const std::string p = "effect-/published/particles/";
    // Two effects at the car, five scattered ones and two more at the car make nine. The loop
    // below tells them apart by this order.
    EXPECT_EQ((std::vector<std::string>{p + "deathsparks.bin", p + "deathsmoke.bin", p + "deathsparks2.bin",
                                        p + "deathsparks2.bin", p + "deathsparks2.bin", p + "deathsparks2.bin",
                                        p + "deathsparks2.bin", p + "deathsparks3.bin", p + "deathsparks4.bin"}),
              ActiveNames());
    EXPECT_TRUE(driver->IsWrecked());
    EXPECT_EQ(4, driver->GetDeathSparkBurstsLeft());

    int index = 0;
    for (const auto& instance : effects->GetActiveInstances()) {
        SCOPED_TRACE(index);
        EXPECT_EQ(transform.get(), instance->m_FollowTransform);
        const Matrix4 placed = Placement(instance);
        const Vector3 offset = placed.getTranslation() - car.getTranslation();
        if (index < 2) {
            // Quarter-turned: the effect's +Y along the car's back (+Z).
            EXPECT_NEAR(0.0f, length(offset), 1e-4f);
            // Both columns are unit axes, so a dot product of 1 means that they point the same
            // way.
            EXPECT_NEAR(1.0f, dot(placed.getCol(1).getXYZ(), car.getCol(2).getXYZ()), 1e-4f);
        } else if (index < 7) {
            // The limits are measured along the world's axes. Scattered along the axes of the car,
            // turned by 0.7 rad, a corner of the box could reach 1.5 * cos(0.7) + 1.9 * sin(0.7) =
            // 2.37 in X and break the limit of 1.5.
            EXPECT_LE(std::fabs(offset.getX()), 1.5f);
            EXPECT_LE(std::fabs(offset.getY()), 0.6f);
            EXPECT_LE(std::fabs(offset.getZ()), 1.9f);
            EXPECT_NEAR(1.0f, placed.getCol(1).getY(), 1e-4f);  // world-aligned
        } else {
            EXPECT_NEAR(0.0f, length(offset), 1e-4f);
            EXPECT_NEAR(1.0f, placed.getCol(1).getY(), 1e-4f);
        }
        ++index;
    }
}

TEST_F(DeathSparksTest, FourBurstsFollowTheFirstAfterAThirdOfASecondOneAFrameAtMost)
{
    driver->SpawnDeathSparks();
    const size_t shower = effects->GetActiveInstances().size();
    std::vector<int> burstFrames;
    // The first burst comes at frame 10 and the other three within 4 frames of each other, so
    // frame 22 is the latest for the last one. The remaining frames show that no fifth follows.
    for (int frame = 1; frame <= 60; ++frame) {
        const size_t before = effects->GetActiveInstances().size();
        driver->FrameUpdate(qx::Timestep(33));
        // Unsigned arithmetic: if the number of effects fell during a frame, this would wrap to a
        // huge value and fail the check below.
        const size_t made = effects->GetActiveInstances().size() - before;
        ASSERT_LE(made, 1u) << "frame " << frame;
        if (made)
            burstFrames.push_back(frame);
    }
    ASSERT_EQ(4u, burstFrames.size());
    EXPECT_EQ(shower + 4, effects->GetActiveInstances().size());
    EXPECT_EQ(10, burstFrames[0]);  // 0.33 s: the first frame past 0.3 s
    // A gap just under 100 ms can need four frames, because three frames cover only 99 ms.
    for (size_t i = 1; i < burstFrames.size(); ++i)
        EXPECT_LE(burstFrames[i] - burstFrames[i - 1], 4) << i;  // gaps below 0.1 s
    EXPECT_EQ("effect-/published/particles/deathsparks3.bin", ActiveNames().back());
    EXPECT_EQ(0, driver->GetDeathSparkBurstsLeft());
}

TEST_F(DeathSparksTest, ResetEndsTheBurstsAndTheWreck)
{
    driver->SpawnDeathSparks();
    driver->Reset();
    // The shower already thrown stays after the reset; what must not come any more are the four
    // bursts that were still due.
    const size_t shower = effects->GetActiveInstances().size();
    // Thirty frames of 33 ms are 0.99 s, past the time by which all four bursts would have come.
    for (int frame = 0; frame < 30; ++frame)
        driver->FrameUpdate(qx::Timestep(33));
    EXPECT_EQ(shower, effects->GetActiveInstances().size());
    EXPECT_FALSE(driver->IsWrecked());
}

TEST_F(RaycastDriverPowerUpsTest, WithoutAnEffectsManagerAWreckIsStillMarked)
{
    driver->SpawnDeathSparks();
    for (int frame = 0; frame < 30; ++frame)
        driver->FrameUpdate(qx::Timestep(33));
    EXPECT_TRUE(driver->IsWrecked());
    // The bursts are counted down even when there is nothing to show them with, so the count still
    // reaches 0.
    EXPECT_EQ(0, driver->GetDeathSparkBurstsLeft());
}

}  // namespace
}  // namespace cartest
