/*
 * Checks how a car's health falls, and when it refuses to fall, by feeding hand-built collision
 * events, direct damage and network records into a HealthComponent. A fixture attaches the
 * component to the first of two box cars, and most tests then send events straight to OnEvent, so
 * no physics step blurs the strengths or speeds. A hit passes from its strength through a damage
 * curve and the side of contact to the health left, and gadgets, cheats, driving speeds and recent
 * driver contact can stop it on the way. The last test goes through a real driver on a loaded
 * track and covers the flip damage instead.
 */
#include "zarn/car/damage/HealthComponent.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "CarRig.h"
#include "ControllerDoubles.h"
#include "DriveHarness.h"
#include "DriverDoubles.h"
#include "LooseBody.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sync/ScoringState.h"
#include "zarn/debug/Cheats.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace cartest {
namespace {

using zarn::car::HealthComponent;
using zarn::debug::DamageCurve;
using Vectormath::Aos::Vector3;
namespace physics = zarn::physics;

// Two box cars 5 m apart, unstepped; the first carries the health under
// test, of 100 with the player's curves, and a driver whose gadget manager
// the tests switch.
struct HealthFixture : public ::testing::Test {
    // Setting the maximum also fills the health, so each test starts at 100 of 100. The health
    // asks about gadgets through the car's owner driver, which is why the driver gets both the
    // actor and the gadget manager before it is handed to the car.
    HealthFixture()
        : rig(BoxCarOptions(), true, L"t_road_asphalt", 2),
          tweaks(3),
          driver(boost::make_shared<zarn::car::RaycastDriver>(L"car", false)),
          gadgets(boost::make_shared<RecordingPowerUpManager>())
    {
        health = Add<HealthComponent>(rig.CarActor());
        health->SetTweaks(&tweaks);
        health->SetMaxHealth(100.0f);
        UsePlayerTables();
        driver->SetVehicleActor(rig.CarActor());
        driver->SetPowerUpManager(gadgets);
        rig.Car().SetOwnerDriver(driver);
    }

    // The local flag and the curves are set separately on the component, so these two helpers
    // change them together. The flag decides which cheat applies and whether the driver hit timer
    // restarts, and the curves decide the damage. The component is given pointers into the
    // fixture's tweaks, not into a table of its own.
    void UsePlayerTables()
    {
        health->SetLocal(true);
        health->SetDamageTables(&tweaks.m_DamagePlayerCarCollisions, &tweaks.m_DamagePlayerTrafficCollisions,
                                &tweaks.m_DamagePlayerWallCollisions);
    }
    void UseAITables()
    {
        health->SetLocal(false);
        health->SetDamageTables(&tweaks.m_DamageAICarCollisions, &tweaks.m_DamageAITrafficCollisions,
                                &tweaks.m_DamageAIWallCollisions);
    }

    physics::RigidBodyComponent& OwnBody() { return *On<physics::RigidBodyComponent>(rig.CarActor()); }
    physics::RigidBodyComponent& OtherCar() { return *On<physics::RigidBodyComponent>(rig.CarActors()[1]); }

    // A hit of the given strength at a point relative to this car's body
    // centre (the front is -Z), with a normal along Z.
    physics::OnCollisionEnterEvent Hit(const cs::component_ptr<physics::RigidBodyComponent>& other, float strength,
                                       const Vector3& offset = Vector3(0.0f, 0.0f, -2.2f))
    {
        // The event is filled in by hand, so the strength is exactly the one asked for and need
        // not agree with the velocities of the bodies. This car is bodyA in every hit.
        physics::OnCollisionEnterEvent event;
        event.info.bodyA = On<physics::RigidBodyComponent>(rig.CarActor());
        event.info.bodyB = other;
        event.info.normal = Vector3(0.0f, 0.0f, 1.0f);
        event.info.relativeNormalVelocity = strength;
        // The offset is added in world space and is not turned with the body, so "front is -Z"
        // holds only while the car keeps its unrotated pose.
        event.info.averagePosition = OwnBody().GetWorldTransform().getTranslation() + offset;
        event.info.numContactPoints = 1;
        event.info.contactPoints[0] = event.info.averagePosition;
        return event;
    }
    // Without an offset the contact is at the nose, where the damage scale is 1, so the expected
    // losses are the plain values of the curve.
    physics::OnCollisionEnterEvent CarHit(float strength, const Vector3& offset = Vector3(0.0f, 0.0f, -2.2f))
    {
        return Hit(On<physics::RigidBodyComponent>(rig.CarActors()[1]), strength, offset);
    }

    CarRig rig;
    zarn::debug::Tweaks tweaks;
    boost::shared_ptr<zarn::car::RaycastDriver> driver;
    boost::shared_ptr<RecordingPowerUpManager> gadgets;
    // The actor holds the component too. This pointer is only the tests' way to reach it.
    cs::component_ptr<HealthComponent> health;
};

TEST(HealthComponentTableTest, DamageStepsAtEachStrengthOfTheCurve)
{
    // The values are pairs of strength and damage: 5 from 7.5, 10 from 10 and 15 from 20. Nothing
    // is interpolated, so 9.99 still costs 5, and beyond the last step the damage stays at 15.
    const DamageCurve curve = {7.5f, 5.0f, 10.0f, 10.0f, 20.0f, 15.0f};
    struct Case {
        const char* name;
        float strength;
        float damage;
    };
    const Case cases[] = {
        {"below min", 7.49f, 0.0f},
        {"at min", 7.5f, 5.0f},
        {"below mid", 9.99f, 5.0f},
        {"at mid", 10.0f, 10.0f},
        {"below max", 19.99f, 10.0f},
        {"at max", 20.0f, 15.0f},
        {"far above", 1000.0f, 15.0f},
        {"negative", -5.0f, 0.0f},
        {"nan", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"infinite", std::numeric_limits<float>::infinity(), 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.damage, HealthComponent::GetDamage(curve, c.strength));
    }
}

TEST_F(HealthFixture, ANewComponentStartsFullWithItsTimersAtRest)
{
    // This component belongs to no actor, so the values read here are those of the constructor and
    // not of the fixture's setup.
    HealthComponent fresh;
    EXPECT_EQ(L"HealthComponent", qx::String(fresh.GetType()->GetName()));
    EXPECT_FLOAT_EQ(1000000.0f, fresh.GetTimeSinceDamage());
    // Two seconds is just outside the window in which a driver hit counts as recent, so a new car
    // is not taken for one that was just rammed.
    EXPECT_FLOAT_EQ(2.0f, fresh.GetTimeSinceDriverHit());
    EXPECT_TRUE(fresh.GetAnySourceDamage());
    EXPECT_FALSE(fresh.IsInvulnerable());

    // A new maximum refills the health, while SetHealth below leaves the maximum alone. Code that
    // needs a partly damaged car must therefore set the maximum first.
    fresh.SetMaxHealth(80.0f);
    EXPECT_FLOAT_EQ(80.0f, fresh.GetMaxHealth());
    EXPECT_FLOAT_EQ(80.0f, fresh.GetHealth());
    fresh.SetHealth(30.0f);
    EXPECT_FLOAT_EQ(80.0f, fresh.GetMaxHealth());
    EXPECT_FLOAT_EQ(30.0f, fresh.GetHealth());
    // A maximum that is not a number is refused.
    fresh.SetMaxHealth(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(80.0f, fresh.GetMaxHealth());
}

TEST_F(HealthFixture, ItHearsTheCollisionsOfItsActorOnceInTheScene)
{
    // The rig's cars are in its scene already: the health listens at once.
    const cs::component_ptr<general::components::EventsComponent> events =
        On<general::components::EventsComponent>(rig.CarActor());
    const auto& listeners = events->GetListeners();
    EXPECT_EQ(1, std::count(listeners.begin(), listeners.end(), health.get()));
    // A second notice of entering the scene must not register the listener again, or each
    // collision would be handled twice.
    health->OnActorAddedToScene(nullptr);
    EXPECT_EQ(1, std::count(listeners.begin(), listeners.end(), health.get()));

    // A car outside any scene is heard once it enters one.
    const ActorPtr loose = NamedActor(L"loose", Vector3(0.0f));
    Add<physics::RigidBodyComponent>(loose);
    const cs::component_ptr<HealthComponent> later = Add<HealthComponent>(loose);
    // The reference is taken once and read again after the actor enters the scene, so it has to
    // show the live list: 0 entries before, 1 after.
    const auto& looseListeners = On<general::components::EventsComponent>(loose)->GetListeners();
    EXPECT_EQ(0, std::count(looseListeners.begin(), looseListeners.end(), later.get()));
    cs::Scene scene;
    scene.AddRootActor(loose);
    EXPECT_EQ(1, std::count(looseListeners.begin(), looseListeners.end(), later.get()));
    scene.RemoveRootActor(loose);
    EXPECT_FALSE(health->OnEvent(qx::Event(1077)));
    // A bare event of a collision id carries no collision.
    EXPECT_FALSE(health->OnEvent(qx::Event(1075)));
    EXPECT_FALSE(health->OnEvent(qx::Event(1076)));
}

// Direct damage counts only if the health is above zero, the car is not invulnerable, the amount
// is a number, and the damage is either forced or any source is allowed. Forcing overrides the
// source rule but not invulnerability.
TEST_F(HealthFixture, DirectDamageKeepsHealthAtOrAboveZero)
{
    struct Case {
        const char* name;
        float start;
        bool invulnerable;
        bool anySource;
        bool forced;
        float amount;
        float health;
    };
    const Case cases[] = {
        {"plain", 100.0f, false, true, false, 30.0f, 70.0f},
        {"to zero and no lower", 10.0f, false, true, false, 30.0f, 0.0f},
        {"at zero ignored", 0.0f, false, true, true, 5.0f, 0.0f},
        {"invulnerable", 100.0f, true, true, true, 5.0f, 100.0f},
        {"only forced counts, not forced", 100.0f, false, false, false, 5.0f, 100.0f},
        {"only forced counts, forced", 100.0f, false, false, true, 5.0f, 95.0f},
        {"nan refused", 100.0f, false, true, true, std::numeric_limits<float>::quiet_NaN(), 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh component for each row puts the damage timer back at its large starting value,
        // so a zero read below can come only from this row's damage.
        HealthComponent h;
        h.SetMaxHealth(100.0f);
        h.SetHealth(c.start);
        h.SetInvulnerable(c.invulnerable);
        h.SetAnySourceDamage(c.anySource);
        h.ApplyDamage(c.amount, c.forced);
        EXPECT_FLOAT_EQ(c.health, h.GetHealth());
        // A change of health is enough to tell that damage was applied, because no row applies an
        // amount that leaves the health as it was.
        const bool applied = c.health != c.start;
        EXPECT_EQ(applied, h.GetTimeSinceDamage() == 0.0f);
        // The last damage is the amount asked for, not the health lost: the row that goes from 10
        // to 0 still records 30.
        if (applied) {
            EXPECT_FLOAT_EQ(c.amount, h.GetLastDamage());
        }
    }
}

// The hit that brings the health to zero is the one to remember. Later hits on the wreck are
// dropped whole, so neither the stored collision (strength 10, not 30) nor the last damage (100,
// not 5) changes.
TEST_F(HealthFixture, ACarAtZeroKeepsItsLastCollision)
{
    const physics::OnCollisionEnterEvent first = CarHit(10.0f);
    health->ApplyDamage(100.0f, first.info, true);
    EXPECT_FLOAT_EQ(0.0f, health->GetHealth());
    EXPECT_FLOAT_EQ(10.0f, health->GetLastCollision().relativeNormalVelocity);

    health->ApplyDamage(5.0f, CarHit(30.0f).info, true);
    EXPECT_FLOAT_EQ(10.0f, health->GetLastCollision().relativeNormalVelocity);
    EXPECT_FLOAT_EQ(100.0f, health->GetLastDamage());
}

TEST_F(HealthFixture, TheCheatOfTheCarsSideBlocksCollisionDamageOnly)
{
    // The cheats are one object shared by the whole process, so each switch has to be off again
    // when the test ends, or the tests after it would see invulnerable cars. A failed EXPECT does
    // not leave the function early, so the resets are still reached.
    zarn::debug::Cheats& cheats = *zarn::debug::Cheats::GetInstance();
    cheats.PlayerInvulnerable = true;
    health->ApplyDamage(10.0f, CarHit(10.0f).info, true);
    EXPECT_FLOAT_EQ(100.0f, health->GetHealth());
    // The overload without collision data does not look at the cheat, so the health falls to 90
    // although the player's switch is still on.
    health->ApplyDamage(10.0f, true);
    EXPECT_FLOAT_EQ(90.0f, health->GetHealth());

    // The other cars' switch leaves the local car alone.
    cheats.PlayerInvulnerable = false;
    cheats.OpponentsInvulnerable = true;
    health->ApplyDamage(10.0f, CarHit(10.0f).info, true);
    EXPECT_FLOAT_EQ(80.0f, health->GetHealth());
    // Only the flag changes here and the curves stay the player's. That is enough, because the
    // amount is passed in directly and no curve is read.
    health->SetLocal(false);
    health->ApplyDamage(10.0f, CarHit(10.0f).info, true);
    EXPECT_FLOAT_EQ(80.0f, health->GetHealth());
    cheats.OpponentsInvulnerable = false;
}

TEST_F(HealthFixture, TheSideOfAHitFollowsTheContactAlongTheCar)
{
    struct Case {
        const char* name;
        Vector3 offset;
        int type;
        float damage;  // strength 10 on the player's car curve: 10 x the scale
    };
    const Case cases[] = {
        {"nose", Vector3(0.0f, 0.0f, -2.2f), HealthComponent::CollisionFront, 10.0f},
        {"front corner", Vector3(0.9f, 0.0f, -2.0f), HealthComponent::CollisionFront, 10.0f},
        {"door", Vector3(0.9f, 0.0f, 0.0f), HealthComponent::CollisionSide, 9.0f},
        {"rear door", Vector3(-0.9f, 0.0f, 1.7f), HealthComponent::CollisionSide, 9.0f},
        {"tail", Vector3(0.0f, 0.0f, 2.2f), HealthComponent::CollisionBack, 7.0f},
    };
    // The contact's place along Z picks the side, and its X does not matter: the corner at 0.9
    // across and 2.0 ahead is still the front. A door hit of strength 10 costs 10 x 0.9 = 9, one
    // at the tail 10 x 0.7 = 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const physics::OnCollisionEnterEvent event = CarHit(10.0f, c.offset);
        EXPECT_EQ(c.type, health->CalculateCollisionType(event.info));
        // Refills the car, so the losses of the rows do not add up.
        health->SetMaxHealth(100.0f);
        EXPECT_TRUE(health->OnEvent(event));
        EXPECT_FLOAT_EQ(100.0f - c.damage, health->GetHealth());
    }
    // The side share is 0.9 of the collision box's half length either way.
    const float edge = 0.9f * OwnBody().GetCCDHalfExtents().getZ();
    EXPECT_EQ(HealthComponent::CollisionSide,
              health->CalculateCollisionType(CarHit(10.0f, Vector3(0.0f, 0.0f, edge - 0.01f)).info));
    EXPECT_EQ(HealthComponent::CollisionBack,
              health->CalculateCollisionType(CarHit(10.0f, Vector3(0.0f, 0.0f, edge + 0.01f)).info));
    EXPECT_EQ(HealthComponent::CollisionFront,
              health->CalculateCollisionType(CarHit(10.0f, Vector3(0.0f, 0.0f, -edge - 0.01f)).info));
}

// The two speeds along the contact normal are compared, and the faster car counts as the one that
// drove in. At 12 against 3 this car is refused the damage. With the speeds swapped, strength 15
// falls on the curve's step for 10 and the health drops to 90.
TEST_F(HealthFixture, OfTwoCollidingCarsTheOneThatDroveInTakesNothing)
{
    // Closing along the normal: this car at 12 m/s, the other at 3.
    OwnBody().SetLinearVelocity(Vector3(0.0f, 0.0f, -12.0f));
    OtherCar().SetLinearVelocity(Vector3(0.0f, 0.0f, 3.0f));
    EXPECT_FALSE(health->OnEvent(CarHit(15.0f)));
    EXPECT_FLOAT_EQ(100.0f, health->GetHealth());

    // Seen from the other car, it was the one driven into.
    OwnBody().SetLinearVelocity(Vector3(0.0f, 0.0f, -3.0f));
    OtherCar().SetLinearVelocity(Vector3(0.0f, 0.0f, 12.0f));
    EXPECT_TRUE(health->OnEvent(CarHit(15.0f)));
    EXPECT_FLOAT_EQ(90.0f, health->GetHealth());
    // Speeds across the normal do not count.
    OwnBody().SetLinearVelocity(Vector3(30.0f, 0.0f, -3.0f));
    EXPECT_TRUE(health->OnEvent(CarHit(15.0f)));
    EXPECT_FLOAT_EQ(80.0f, health->GetHealth());
}

TEST_F(HealthFixture, CollisionsOutsideTheirCurveOrGroupAreNotHandled)
{
    LooseBody ground(zarn::CollisionGroup::TrackGround);
    LooseBody prop(zarn::CollisionGroup::KnockOverProps);
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    EXPECT_FALSE(health->OnEvent(Hit(ground.body, 100.0f)));
    EXPECT_FALSE(health->OnEvent(Hit(prop.body, 100.0f)));
    EXPECT_FALSE(health->OnEvent(CarHit(7.0f)));
    // The player's wall curve does nothing below strength 30.
    EXPECT_FALSE(health->OnEvent(Hit(wall.body, 29.0f)));
    // A disabled actor counts as no group at all.
    wall.actor->SetEnabled(false);
    // Strength 100 is far above the curve's first step at 30, so only the disabled actor can
    // explain the refusal.
    EXPECT_FALSE(health->OnEvent(Hit(wall.body, 100.0f)));
    // Each curve pointer may be null, which means no damage from that kind of body.
    health->SetDamageTables(nullptr, nullptr, nullptr);
    EXPECT_FALSE(health->OnEvent(CarHit(100.0f)));
    EXPECT_FLOAT_EQ(100.0f, health->GetHealth());
    // Refused hits do not restart the timer. It still has its starting value because no Update ran
    // in this test.
    EXPECT_FLOAT_EQ(1000000.0f, health->GetTimeSinceDamage());
}

TEST_F(HealthFixture, OverdriveBlocksWallAndTrafficDamageButNotDriverHits)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    LooseBody traffic(zarn::CollisionGroup::TrafficCars);
    // The health sees this switch through the owner driver's gadget manager. The same wall and
    // traffic hits are sent again with it off, where they cost 5 and 10, which shows that the
    // gadget alone had blocked them.
    gadgets->active[zarn::powerups::Overdrive] = true;
    EXPECT_FALSE(health->OnEvent(Hit(wall.body, 80.0f)));
    EXPECT_FALSE(health->OnEvent(Hit(traffic.body, 25.0f)));
    EXPECT_FLOAT_EQ(100.0f, health->GetHealth());
    EXPECT_TRUE(health->OnEvent(CarHit(10.0f)));
    EXPECT_FLOAT_EQ(90.0f, health->GetHealth());

    gadgets->active[zarn::powerups::Overdrive] = false;
    EXPECT_TRUE(health->OnEvent(Hit(wall.body, 80.0f)));
    EXPECT_FLOAT_EQ(85.0f, health->GetHealth());
    EXPECT_TRUE(health->OnEvent(Hit(traffic.body, 25.0f)));
    EXPECT_FLOAT_EQ(75.0f, health->GetHealth());
}

// An AI car at 3 health hit by a wall for 5 (strength 7.5 on the AI curve).
TEST_F(HealthFixture, AWallHitAloneNeverWrecksAnAICar)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    LooseBody traffic(zarn::CollisionGroup::TrafficCars);
    LooseBody hostile(32);
    struct Case {
        const char* name;
        float sinceDriverHit;  // seconds of Update after a driver touch; < 0: none
        bool emp;
        LooseBody* other;
        float health;
    };
    // A hit that would use up the health left is refused for an AI car, here 5 against 3. It goes
    // through if a driver touched the car less than two seconds ago, if EMP is active on the car's
    // driver, or if the other body is in the hostile group. Ordinary traffic is held back just as
    // a wall is.
    const Case cases[] = {
        {"no recent driver hit", -1.0f, false, &wall, 3.0f},
        {"driver hit 1.9 s ago", 1.9f, false, &wall, 0.0f},
        {"driver hit 2.1 s ago", 2.1f, false, &wall, 3.0f},
        {"under EMP", -1.0f, true, &wall, 0.0f},
        {"traffic", -1.0f, false, &traffic, 3.0f},
        {"hostile traffic", -1.0f, false, &hostile, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HealthComponent& h = *health;
        UseAITables();
        h.SetMaxHealth(100.0f);
        h.SetHealth(3.0f);
        // Five seconds take the driver touch of the row before out of the two-second window, so
        // the rows do not depend on their order.
        h.Update(qx::Timestep(5000));
        if (c.sinceDriverHit >= 0.0f) {
            // A lasting contact restarts the driver timer just as a new one does. It deals no
            // damage, so the event is reported as not handled.
            physics::OnCollisionStayEvent touch;
            touch.info = CarHit(1.0f).info;
            EXPECT_FALSE(h.OnEvent(touch));
            EXPECT_FLOAT_EQ(0.0f, h.GetTimeSinceDriverHit());
            // Rounded and not cut off, so that 1.9 s as a float cannot come out as 1899 ms.
            h.Update(qx::Timestep(static_cast<int32_t>(std::lround(c.sinceDriverHit * 1000.0f))));
        }
        // Written in each row, on or off, because the driver is shared and the effect would
        // otherwise last into the traffic rows.
        driver->SetPowerUpEffectActive(zarn::powerups::EMP, c.emp);
        h.OnEvent(Hit(c.other->body, 7.5f));
        EXPECT_FLOAT_EQ(c.health, h.GetHealth());
    }
    // A smaller hit than the health left always counts.
    health->Update(qx::Timestep(5000));
    driver->SetPowerUpEffectActive(zarn::powerups::EMP, false);
    health->SetHealth(10.0f);
    EXPECT_TRUE(health->OnEvent(Hit(wall.body, 7.5f)));
    EXPECT_FLOAT_EQ(5.0f, health->GetHealth());
}

TEST_F(HealthFixture, OnlyOtherCarsCountTheTimeSinceADriverHit)
{
    health->Update(qx::Timestep(3000));
    EXPECT_FLOAT_EQ(2.0f, health->GetTimeSinceDriverHit());
    // The player's car takes the damage, but its driver hit timer is not restarted and still reads
    // 2.
    EXPECT_TRUE(health->OnEvent(CarHit(10.0f)));
    EXPECT_FLOAT_EQ(2.0f, health->GetTimeSinceDriverHit());

    UseAITables();
    EXPECT_TRUE(health->OnEvent(CarHit(10.0f)));
    EXPECT_FLOAT_EQ(0.0f, health->GetTimeSinceDriverHit());
    health->Update(qx::Timestep(500));
    EXPECT_FLOAT_EQ(0.5f, health->GetTimeSinceDriverHit());
    // One hit restarted both timers, so they read the same after half a second.
    EXPECT_FLOAT_EQ(0.5f, health->GetTimeSinceDamage());
}

TEST_F(HealthFixture, TheCarStateRecordFindsTheHealthThroughTheDriversHandle)
{
    // The two-player record reads a driver's health through the same
    // handle the driver damages it through.
    const boost::shared_ptr<zarn::car::IDriverHealth> handle(health.get(), [](zarn::car::IDriverHealth*) {});
    const boost::shared_ptr<zarn::car::IMultiplayerHealth> record =
        boost::dynamic_pointer_cast<zarn::car::IMultiplayerHealth>(handle);
    ASSERT_TRUE(record);
    health->SetHealth(33.0f);
    zarn::multiplayer::ScoringState out;
    record->PrepareUpdate(out);
    EXPECT_FLOAT_EQ(33.0f, out.health);
    EXPECT_FLOAT_EQ(health->GetMaxHealth(), record->GetMaxHealth());
}

TEST_F(HealthFixture, TheRemoteHealthCountsAsDamageOnceWhenItChanges)
{
    zarn::multiplayer::ScoringState out;
    health->SetHealth(64.0f);
    health->PrepareUpdate(out);
    EXPECT_FLOAT_EQ(64.0f, out.health);

    health->Update(qx::Timestep(1000));
    zarn::multiplayer::ScoringState in;
    in.health = 40.0f;
    // The drop from 64 to 40 is recorded as damage of 24 and restarts the timer. Receiving 40
    // again is no change, so the timer runs on to 1 second.
    health->ApplyUpdate(in);
    EXPECT_FLOAT_EQ(40.0f, health->GetHealth());
    EXPECT_FLOAT_EQ(24.0f, health->GetLastDamage());
    EXPECT_FLOAT_EQ(0.0f, health->GetTimeSinceDamage());

    health->Update(qx::Timestep(1000));
    health->ApplyUpdate(in);
    EXPECT_FLOAT_EQ(24.0f, health->GetLastDamage());
    EXPECT_FLOAT_EQ(1.0f, health->GetTimeSinceDamage());

    // Even an invulnerable copy follows the network.
    health->SetInvulnerable(true);
    in.health = 10.0f;
    health->ApplyUpdate(in);
    EXPECT_FLOAT_EQ(10.0f, health->GetHealth());
    // A value that is not a number is dropped and the last good health stays.
    in.health = std::numeric_limits<float>::quiet_NaN();
    health->ApplyUpdate(in);
    EXPECT_FLOAT_EQ(10.0f, health->GetHealth());
}

// The driver applies the flip damage through its health seam: a quarter of
// the maximum each second past the flip limit (4 s).
TEST(HealthComponentOnTheOvalTest, AFlippedCarLosesAQuarterOfItsHealthEachSecondPastTheLimit)
{
    qx::testsupport::TempDir dir;
    DriveHarness drive;
    ASSERT_TRUE(drive.Load(dir));
    const boost::shared_ptr<FakeRace> race = boost::make_shared<FakeRace>();
    const boost::shared_ptr<zarn::car::RaycastDriver> driver =
        boost::make_shared<zarn::car::RaycastDriver>(L"player", false);
    driver->SetRace(race);
    driver->SetVehicleActor(drive.CarActor());
    driver->SetTrackComponent(drive.Track());
    // No tweaks and no curves are set, since the flip damage comes from the driver as a share of
    // the maximum and needs neither.
    const cs::component_ptr<HealthComponent> health = Add<HealthComponent>(drive.CarActor());
    health->SetMaxHealth(160.0f);
    // The actor owns the component; the driver's handle must not.
    driver->SetHealthComponent(
        boost::shared_ptr<zarn::car::IDriverHealth>(health.get(), [](zarn::car::IDriverHealth*) {}));
    driver->SetFlipResponse(zarn::car::RaycastDriver::FlipDamage);
    // Half a turn about Z puts the car on its roof. The loop below updates only the driver.
    drive.Body().SetTransform(Vectormath::Aos::Matrix4(Vectormath::Aos::Quat::rotationZ(3.14159265f),
                                                       Vector3(-30.0f, 0.6f, 30.0f)));

    std::vector<float> healthAtSecond;
    for (int step = 1; step <= 80; ++step) {
        driver->Update(qx::Timestep(100));
        if (step % 10 == 0)
            healthAtSecond.push_back(health->GetHealth());
    }
    // A quarter of 160 is 40. The first four samples, up to the limit at 4 s, show no loss, then
    // each second takes 40 until nothing is left at 8 s. The vectors are compared exactly, which
    // whole numbers allow.
    EXPECT_EQ((std::vector<float>{160, 160, 160, 160, 120, 80, 40, 0}), healthAtSecond);
    // The handle does not keep the component alive, so the driver gives it up while the actor
    // still exists.
    driver->SetHealthComponent(boost::shared_ptr<zarn::car::IDriverHealth>());
}

}  // namespace
}  // namespace cartest
