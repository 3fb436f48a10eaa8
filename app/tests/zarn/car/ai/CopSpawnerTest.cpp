/*
 * Steps the police car's spawner against a racer on an oval track and checks when the car appears,
 * where it is put and when it is taken away. The spawner moves between off, waiting to spawn, in
 * play and wrecked, and reports wrecks and arrivals through two callbacks that the fixture counts.
 * Distances run along the track from racer to police car, positive when the police car is ahead.
 * The cars' track positions are stored values, so they must be refreshed from the transforms after
 * a car is moved.
 */
#include "zarn/car/ai/CopSpawner.h"

#include <cmath>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "AIRig.h"
#include "CarRig.h"
#include "PowerUpDoubles.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"

namespace cartest {
namespace {

using zarn::car::CopSpawner;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// Delays are tested by counting steps: 30 steps are 3 s and 50 are 5 s.
constexpr int kStepMs = 100;

// The rig's box car as the police car, the race's player car as the racer
// at the oval's start, the spawner counting its callbacks.
class CopSpawnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Load(m_Dir));
        // The racer is added at this same road pose, so the value also serves as the racer's place
        // on the track for InPlayAt.
        m_Start = m_Rig.Position()->pathCoordinate.distance;
        m_Rig.AddRace(RoadPose(m_Rig.Position()->pointInfo));
        health = Add<zarn::car::HealthComponent>(m_Rig.Drive().CarActor());
        health->SetMaxHealth(100.0f);
        // The spawner measures along the track, so the racer's stored position has to match its
        // pose before the first update.
        racer()->GetTrackPositionComponent()->UpdateFromTransformComponent();
        spawner.reset(new CopSpawner(
            police(), [this]() { ++wrecked; }, [this]() { ++spawned; }, false));
    }

    const boost::shared_ptr<zarn::car::RaycastDriver>& police() { return m_Rig.self; }
    const boost::shared_ptr<zarn::car::RaycastDriver>& racer() { return m_Rig.player; }

    void Step(int steps = 1)
    {
        for (int k = 0; k < steps; ++k) {
            spawner->UpdateCop(qx::Timestep(kStepMs), racer());
            // An update may teleport the car, so its stored track position is refreshed for the
            // distances read afterwards and for the next step.
            police()->GetTrackPositionComponent()->UpdateFromTransformComponent();
        }
    }

    // The racer moving along its heading at the speed.
    void GiveRacerSpeed(float metresPerSecond)
    {
        const Matrix4 pose = racer()->GetRigidBody()->GetWorldTransform();
        // Forward is the negative z column of the pose, and a negative speed therefore reverses
        // the car. The velocity is set again after the car's update so that the body holds exactly
        // this speed whatever that update did to it.
        racer()->GetRigidBody()->SetLinearVelocity(-pose.getCol(2).getXYZ() * metresPerSecond);
        racer()->GetCar()->Update(qx::Timestep(33));
        racer()->GetRigidBody()->SetLinearVelocity(-pose.getCol(2).getXYZ() * metresPerSecond);
    }

    // The police car in play, placed along the oval relative to the racer.
    void InPlayAt(float relative)
    {
        // Goes through the normal three-second spawn and only then moves the car. The arrival
        // count is cleared so that callers see later arrivals alone. A failed assertion leaves
        // just this helper, not the calling test.
        spawner->EnableCop();
        Step(30);
        ASSERT_EQ(spawner->GetState(), CopSpawner::StateInPlay);
        spawned = 0;
        m_Rig.PlaceAt(m_Start + relative, 0.0f);
    }

    float MainPathLength()
    {
        const auto main = m_Rig.Position()->currentPath->GetMainPath();
        return main->endDistance - main->startDistance;
    }

    qx::testsupport::TempDir m_Dir;
    AIRig m_Rig;
    float m_Start = 0.0f;
    cs::component_ptr<zarn::car::HealthComponent> health;
    // Declared after the rig, so it is destroyed while the cars still exist.
    std::unique_ptr<CopSpawner> spawner;
    int wrecked = 0;
    int spawned = 0;
};

TEST_F(CopSpawnerTest, EnabledCopArrivesAfterThreeSecondsAheadWithTheRacersSpeedAndSiren)
{
    GiveRacerSpeed(20.0f);
    // Brings health down to 70, so the full 100 and the cleared damage time at the end show that
    // spawning repairs the car.
    health->ApplyDamage(30.0f, true);
    spawner->EnableCop();
    Step(29);
    EXPECT_EQ(spawner->GetState(), CopSpawner::StateWaitingToSpawn) << "2.9 s";
    EXPECT_EQ(spawned, 0);
    Step();
    ASSERT_EQ(spawner->GetState(), CopSpawner::StateInPlay) << "3.0 s";
    EXPECT_EQ(spawned, 1);
    EXPECT_NEAR(spawner->CalculatedSplineDistanceBetweenCopRacer(*racer()), 60.0f, 0.5f);
    EXPECT_TRUE(police()->IsSirenOn());
    EXPECT_TRUE(police()->IsEnabled());
    EXPECT_FALSE(police()->GetRigidBody()->IsKinematic());
    const Vector3 v = police()->GetRigidBody()->GetLinearVelocity();
    EXPECT_NEAR(length(v), 20.0f, 0.05f);
    const Vector3 tangent = normalize(police()->GetTrackPositionComponent()->pointInfo.tangent);
    // A dot product of 1 between unit vectors means the same direction, so the car does not arrive
    // driving against the track.
    EXPECT_NEAR(dot(normalize(v), tangent), 1.0f, 1e-3f) << "along the track";
    EXPECT_FLOAT_EQ(health->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(health->GetTimeSinceDamage(), zarn::car::HealthComponent::kNeverDamaged);
}

TEST_F(CopSpawnerTest, AReversingRacerGetsACopAtRest)
{
    // The backward speed must not be copied: the spawned car stands still instead of reversing.
    GiveRacerSpeed(-5.0f);
    spawner->EnableCop();
    Step(30);
    ASSERT_EQ(spawner->GetState(), CopSpawner::StateInPlay);
    EXPECT_NEAR(length(police()->GetRigidBody()->GetLinearVelocity()), 0.0f, 1e-4f);
}

TEST_F(CopSpawnerTest, FallingBehindByTheRespawnDistanceBringsTheCopBackBehindSilently)
{
    // The oval's lap is about 308 m, so nothing is 200 m away the shorter
    // way round: the respawn distance is brought down to 100 m for it.
    ScopedTweak<float> respawn(zarn::debug::Tweaks::GetInstance()->m_AICopRespawnDistance, 100.0f);
    // Distances take the shorter way round, so a lap over 250 m keeps 120 m ahead from being read
    // as a distance behind.
    ASSERT_GT(MainPathLength(), 2.0f * 125.0f) << "the oval is too short for these distances";
    // The sign matters: 120 m ahead is beyond the 100 m limit in size but leaves the car where it
    // is. A car that is brought back lands 60 m behind, not ahead as on a first arrival.
    const struct {
        const char* name;
        float relative;
        bool teleported;
    } cases[] = {
        {"99 m behind", -99.0f, false},
        {"100 m behind", -100.5f, true},
        {"120 m ahead", 120.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InPlayAt(c.relative);
        Step();
        const float d = spawner->CalculatedSplineDistanceBetweenCopRacer(*racer());
        if (c.teleported)
            EXPECT_NEAR(d, -60.0f, 0.5f);
        else
            EXPECT_NEAR(d, c.relative, 0.5f);
        EXPECT_EQ(spawner->GetState(), CopSpawner::StateInPlay);
        // The return does not go through the arrival callback, which is what makes it silent.
        EXPECT_EQ(spawned, 0);
        spawner->DisableCop();
    }
}

TEST_F(CopSpawnerTest, AFlippedCopIsNotTeleported)
{
    auto& t = *zarn::debug::Tweaks::GetInstance();
    ScopedTweak<float> respawn(t.m_AICopRespawnDistance, 100.0f);
    // Off the ground for no time at all counts as flipped.
    ScopedTweak<float> flipped(t.m_FlippedTimeInAirToFlipped, 0.0f);
    // The same distance that causes a teleport in the previous test, so the flipped state is what
    // makes the difference here.
    InPlayAt(-100.5f);
    const Vector3 lifted = police()->GetCarPosition() + Vector3(0.0f, 5.0f, 0.0f);
    police()->SetCarPosition(lifted);
    // Ground contact is worked out in the car's update, so lifting the body is not enough by
    // itself.
    police()->GetCar()->Update(qx::Timestep(33));
    ASSERT_FALSE(police()->GetCar()->IsOnGround());
    Step();
    EXPECT_NEAR(spawner->CalculatedSplineDistanceBetweenCopRacer(*racer()), -100.5f, 0.5f);
    EXPECT_EQ(spawner->GetState(), CopSpawner::StateInPlay);
}

TEST_F(CopSpawnerTest, AWreckIsTowedOnlyOutOfSightAndComesBackFiveSecondsLater)
{
    InPlayAt(60.0f);
    health->SetHealth(0.0f);
    Step(3);
    EXPECT_EQ(wrecked, 3) << "on every update until the state changes";
    // Leaving play is triggered by this call and not by the health: until it comes, each update
    // reports the wreck again, and afterwards the count stays at 3.
    spawner->OnEndCopCrashCinematic();
    EXPECT_EQ(spawner->GetState(), CopSpawner::StateWrecked);
    EXPECT_FALSE(police()->IsSirenOn());
    Step();
    EXPECT_EQ(wrecked, 3);

    const Vector3 racerAt = racer()->GetCarPosition();
    // Placed by straight offset from the racer rather than along the oval, so the distance
    // deciding the tow is the one through space: 290 m keeps the wreck and 301 m removes it.
    police()->SetCarPosition(racerAt + Vector3(290.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(spawner->GetState(), CopSpawner::StateWrecked) << "290 m";
    police()->SetCarPosition(racerAt + Vector3(301.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(spawner->GetState(), CopSpawner::StateWaitingToSpawn) << "301 m";
    EXPECT_FALSE(police()->IsEnabled());
    // A comeback takes 5 s, longer than the 3 s of a first arrival, so 49 steps must still find
    // the car waiting.
    Step(49);
    EXPECT_EQ(spawner->GetState(), CopSpawner::StateWaitingToSpawn) << "4.9 s";
    Step();
    ASSERT_EQ(spawner->GetState(), CopSpawner::StateInPlay) << "5 s";
    EXPECT_EQ(spawned, 1);
    EXPECT_NEAR(spawner->CalculatedSplineDistanceBetweenCopRacer(*racer()), 60.0f, 0.5f);
    EXPECT_FLOAT_EQ(health->GetHealth(), 100.0f);
}

TEST_F(CopSpawnerTest, DisablingTakesTheCopOutOfPlay)
{
    InPlayAt(60.0f);
    spawner->DisableCop();
    EXPECT_EQ(spawner->GetState(), CopSpawner::StateOff);
    EXPECT_FALSE(police()->IsEnabled());
    EXPECT_TRUE(police()->GetRigidBody()->IsKinematic());
    m_Rig.PlaceAt(m_Start - 120.0f, 0.0f);
    // Six seconds outlast both the three-second and the five-second delay, so a spawn still
    // pending would show up.
    Step(60);
    EXPECT_EQ(spawner->GetState(), CopSpawner::StateOff);
    // A null racer has to be accepted while the spawner is off.
    spawner->UpdateCop(qx::Timestep(kStepMs), nullptr);
}

TEST_F(CopSpawnerTest, SpawnPointPastTheEndOfALapWrapsToItsStart)
{
    const auto main = m_Rig.Position()->currentPath->GetMainPath();
    ASSERT_TRUE(main->IsLooped());
    // From 20 m before the line, the 60 m spawn lead ends 40 m into the next lap, which is the
    // expected value below.
    m_Rig.PlaceAt(main->endDistance - 20.0f, 0.0f);
    // The racer is the rig's own car for this one: 20 m before the line.
    CopSpawner spawnerOnRacer(racer(), boost::function<void()>(), boost::function<void()>(), false);
    const float s = spawnerOnRacer.CalculateCopSpawnSplineDistance(*m_Rig.self);
    EXPECT_NEAR(main->MapCurrentPathToMainPath(s), main->startDistance + 40.0f, 0.5f);
}

}  // namespace
}  // namespace cartest
