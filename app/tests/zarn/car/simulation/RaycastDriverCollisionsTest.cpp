// The raycast driver's reactions to its body's collisions
// (RaycastDriverCollisions.cpp).

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../SampleContentTool.h"
#include "CarRig.h"
#include "CollisionServicesDouble.h"
#include "ControllerDoubles.h"
#include "DriveHarness.h"
#include "DriverDoubles.h"
#include "LooseBody.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/Particles.h"
#include "support/GLRendererTarget.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/simulation/TrackCollidableHitEvent.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/rendering/EffectInstance.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/rendering/ParticleSystemLoader.h"
#include "zarn/track/TrackCollidableComponent.h"
#include "zarn/track/TrackComponent.h"

namespace cartest {
namespace {

using zarn::car::RaycastDriver;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
namespace physics = zarn::physics;
namespace powerups = zarn::powerups;

// The tier decides which light sparks are used: tier 0 prepares kLow, while tiers 1 and 3 prepare
// kLow2 and kLowHigh in its place. The other four are prepared on all three tiers tested.
const char kSmoke[] = "impact_smoke";
const char kLow[] = "impact_sparks_low";
const char kLowHigh[] = "impact_sparks_low_hightier";
const char kLow2[] = "impact_sparks_low2_hightier";
const char kHigh[] = "impact_sparks_high";
const char kHeavy[] = "impact_sparks_heavy";
const char kZarn[] = "impact_sparks_zarn";

// Widens the path character by character, which is enough for plain ASCII names. TakePlaced cuts
// the same folder and extension off again to get back to the short name.
std::wstring EffectPath(const char* name)
{
    const std::string path = std::string("/published/particles/") + name + ".bin";
    return std::wstring(path.begin(), path.end());
}

// What the renderer does to every shown effect each frame: its emitters
// spawn, move and age up to the time the effect was animated to.
void DrawEffects(const zarn::rendering::EffectsManager& effects)
{
    // Both transforms passed to PreRender are this one default, an identity, as nothing is drawn
    // here and only the emitters' progress matters.
    const m3g::Transform camera;
    for (const zarn::rendering::EffectsManager::InstancePtr& instance : effects.GetActiveInstances()) {
        if (instance->m_Effect)
            instance->m_Effect->PreRender(&camera, &camera);
    }
}

// Live particles over all emitters of an instance.
int LiveParticles(const zarn::rendering::EffectInstance& instance)
{
    int live = 0;
    // The check for an effect sits in the loop condition, so an instance without one counts as
    // zero live particles.
    for (int i = 0; instance.m_Effect && i < instance.m_Effect->GetEmitterCount(); ++i) {
        const particles::Particles* slots = instance.m_Effect->GetEmitter(i)->GetParticles();
        for (int slot = 0; slot < slots->GetMaxParticleCount(); ++slot)
            live += slots->IsAlive(slot) ? 1 : 0;
    }
    return live;
}

// An effect as the driver placed it: its name and its world matrix.
struct Placed {
    std::string name;
    Matrix4 world;
};

// Two box cars 5 m apart on an unstepped rig (the first at the origin,
// 0.6 m up), each with its own driver: `driver` on the first, `other` on
// the second. The race names `other` the player unless a test says
// otherwise; the effects come from a pool of their own.
struct CollisionFixture : public ::testing::Test {
    // The effects are the sample content's.
    static void SetUpTestSuite()
    {
        s_Content = new qx::testsupport::TempDir();
        ASSERT_TRUE(zarntest::MountSampleContent(*s_Content));
    }
    static void TearDownTestSuite()
    {
        // The loader is shut down and the file system cleared before the directory object goes, so
        // that neither outlives the content mounted from it.
        zarn::rendering::ParticleSystemLoader::Shutdown();
        qx::VFS::GetVFS()->Clear();
        delete s_Content;
        s_Content = nullptr;
    }
    static qx::testsupport::TempDir* s_Content;

    // The member initialisers depend on each other: the effects manager is built on the scene and
    // the track component on its actor. The random generator has a fixed seed, so the jitter of
    // positions and timers is the same on each run.
    CollisionFixture()
        : rig(BoxCarOptions(), true, L"t_road_asphalt", 2),
          scene(boost::make_shared<cs::Scene>()),
          effects(boost::make_shared<zarn::rendering::EffectsManager>(scene)),
          trackActor(NamedActor(L"track", Vector3(0.0f))),
          track(Add<zarn::track::TrackComponent>(trackActor)),
          random(1234),
          driver(boost::make_shared<RaycastDriver>(L"ai", false)),
          other(boost::make_shared<RaycastDriver>(L"player", false))
    {
        race->localDriver = other.get();
        Take(driver, rig.CarActors()[0]);
        Take(other, rig.CarActors()[1]);
    }

    // Wires a driver to a car and registers it with the services. The services and the effects
    // manager go in before the track, the order in which the pool test below finds the effects
    // prepared for the tier. Each call adds to services.drivers, so the list grows with each
    // renewed driver.
    void Take(const boost::shared_ptr<RaycastDriver>& d, const ActorPtr& car)
    {
        d->SetRace(race);
        d->SetCollisionServices(&services);
        d->SetRandom(&random);
        d->SetEffectsManager(effects);
        d->SetVehicleActor(car);
        d->SetTrackComponent(track);
        On<zarn::car::RaycastCarComponent>(car)->SetOwnerDriver(d);
        services.drivers.push_back(d);
    }

    // A new AI driver for the first car, in place of `driver`.
    void Renew(bool cop = false)
    {
        // A new driver starts with fresh cooldown, grip and power-up effects. The race's
        // localDriver is not updated here: a test that has made the old `driver` the player must
        // point it at the new one itself.
        driver = boost::make_shared<RaycastDriver>(L"ai", cop);
        Take(driver, rig.CarActors()[0]);
    }

    // The first car moving at the velocity, its forward speed taken.
    void Drive(const Vector3& velocity)
    {
        // The 1 ms update lets the car component take its forward speed from the body. The
        // velocity is then set a second time, so that whatever the update did to it does not reach
        // the test.
        Body(0).SetLinearVelocity(velocity);
        rig.Car().Update(qx::Timestep(1));
        Body(0).SetLinearVelocity(velocity);
    }

    physics::RigidBodyComponent& Body(int car) { return *On<physics::RigidBodyComponent>(rig.CarActors()[car]); }
    cs::component_ptr<physics::RigidBodyComponent> BodyHandle(int car)
    {
        return On<physics::RigidBodyComponent>(rig.CarActors()[car]);
    }

    // A contact of the first car with the body, its points given relative
    // to the car's origin, each with the normal given.
    physics::CollisionInfo Contact(const cs::component_ptr<physics::RigidBodyComponent>& with, float impact,
                                   const std::vector<Vector3>& points,
                                   const Vector3& normal = Vector3(1.0f, 0.0f, 0.0f))
    {
        // The first car is always body A. The impact is the relative speed along the normal in
        // m/s, and one normal is shared by all points.
        physics::CollisionInfo info;
        info.bodyA = BodyHandle(0);
        info.bodyB = with;
        info.normal = normal;
        info.relativeNormalVelocity = impact;
        const Vector3 origin = Body(0).GetWorldTransform().getTranslation();
        info.numContactPoints = static_cast<int>(points.size());
        Vector3 sum(0.0f);
        for (size_t i = 0; i < points.size(); ++i) {
            info.contactPoints[i] = origin + points[i];
            info.contactNormals[i] = normal;
            sum += points[i];
        }
        // With no points the average falls back to the car's origin instead of dividing by zero.
        // The camera shake test uses such empty contacts, where just the bodies and the impact
        // speed count.
        info.averagePosition = origin + (points.empty() ? Vector3(0.0f) : sum / static_cast<float>(points.size()));
        return info;
    }
    // Hands the event straight to `driver`, so the other car's driver hears nothing of the hit.
    // The result is the driver's own answer to the event.
    bool Enter(const physics::CollisionInfo& info)
    {
        physics::OnCollisionEnterEvent event;
        event.info = info;
        return driver->OnEvent(event);
    }
    bool Stay(const physics::CollisionInfo& info)
    {
        physics::OnCollisionStayEvent event;
        event.info = info;
        return driver->OnEvent(event);
    }

    // The effects made since the last call, in order; the pools take them
    // back.
    std::vector<Placed> TakePlaced()
    {
        // Copies names and matrices out before the Reset at the end, which empties the active
        // list. Each call therefore sees just what was made since the previous one, and calling it
        // without using the result serves to clear leftovers.
        std::vector<Placed> placed;
        for (const zarn::rendering::EffectsManager::InstancePtr& instance : effects->GetActiveInstances()) {
            const std::wstring actorName(instance->m_Actor->GetName().c_str());
            // Keeps what lies between the folder, 10 characters from where it is found, and the 4
            // characters of the extension: "/published/particles/impact_smoke.bin" becomes
            // "impact_smoke".
            const std::string name(actorName.begin() + actorName.find(L"particles/") + 10, actorName.end() - 4);
            // An instance that follows something holds its offset relative to that transform. For
            // one that follows nothing the offset is already the world matrix.
            const Matrix4 follow =
                instance->m_FollowTransform ? instance->m_FollowTransform->GetWorldTransform() : Matrix4::identity();
            placed.push_back({name, follow * instance->m_Offset});
        }
        effects->Reset();
        return placed;
    }
    static std::vector<std::string> Names(const std::vector<Placed>& placed)
    {
        std::vector<std::string> names;
        for (const Placed& p : placed)
            names.push_back(p.name);
        return names;
    }

    // Members are built in this order, so the scene must stay ahead of the effects manager and the
    // track's actor ahead of its component.
    CarRig rig;
    boost::shared_ptr<cs::Scene> scene;
    boost::shared_ptr<zarn::rendering::EffectsManager> effects;
    ActorPtr trackActor;
    cs::component_ptr<zarn::track::TrackComponent> track;
    RecordingCollisionServices services;
    Orvo::StdC::RandomLinearCongruential random;
    boost::shared_ptr<FakeRace> race = boost::make_shared<FakeRace>();
    boost::shared_ptr<RaycastDriver> driver;
    boost::shared_ptr<RaycastDriver> other;
};

qx::testsupport::TempDir* CollisionFixture::s_Content = nullptr;

TEST_F(CollisionFixture, TheTrackBringsTwoInstancesOfEachEffectOfTheDevicesTier)
{
    struct Case {
        int tier;
        std::vector<const char*> prepared;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {0, {kZarn, kLow, kHigh, kSmoke, kHeavy}, {kLow2, kLowHigh}},
        {1, {kZarn, kLow2, kLowHigh, kHigh, kSmoke, kHeavy}, {kLow}},
        {3, {kZarn, kLow2, kLowHigh, kHigh, kSmoke, kHeavy}, {kLow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        services.tier = c.tier;
        // Each case gets a manager of its own. The fixture's two drivers have already been given
        // their track together with the fixture's manager, so its pools are no place to count one
        // driver's instances.
        zarn::rendering::EffectsManager pools(scene);
        RaycastDriver fresh(L"fresh", false);
        fresh.SetCollisionServices(&services);
        // The manager is a local variable, so the shared pointer gets a deleter that does nothing.
        // The driver is declared after the manager and thus destroyed before it.
        fresh.SetEffectsManager(boost::shared_ptr<zarn::rendering::EffectsManager>(&pools, [](void*) {}));
        fresh.SetTrackComponent(track);
        for (const char* name : c.prepared)
            EXPECT_EQ(2u, pools.GetPool(EffectPath(name).c_str())->size()) << name;
        for (const char* name : c.absent)
            EXPECT_EQ(0u, pools.GetPool(EffectPath(name).c_str())->size()) << name;
    }
}

// Four points, one at each corner of the car, far enough apart that each
// spark tells its point.
// The sample content's impact effects: each a burst that shows particles
// and then dies out, so that its instance goes back to its pool.
TEST_F(CollisionFixture, EachSampleImpactEffectBurstsAndDiesOut)
{
    for (const char* name : {kSmoke, kLow, kLowHigh, kLow2, kHigh, kHeavy, kZarn}) {
        SCOPED_TRACE(name);
        const zarn::rendering::EffectsManager::InstancePtr instance =
            effects->InstanceEffect(EffectPath(name).c_str(), false);
        ASSERT_TRUE(instance && instance->m_Effect);
        // Particles are spawned by drawing, not by the manager's update. The effect is drawn once
        // at its start and again 33 ms later, and by then some must be alive.
        DrawEffects(*effects);
        effects->Update(qx::Timestep(33));
        DrawEffects(*effects);
        EXPECT_GT(LiveParticles(*instance), 0);
        // The count starts at one for the update already made above. The limit of 100 ends the
        // loop for an effect that never dies, and fewer than 60 frames of 33 ms is just under two
        // seconds.
        int frames = 1;
        while (!effects->GetActiveInstances().empty() && frames < 100) {
            effects->Update(qx::Timestep(33));
            DrawEffects(*effects);
            ++frames;
        }
        EXPECT_LT(frames, 60) << "gone within two seconds";
    }
}

TEST_F(CollisionFixture, ALastingContactTakesItsPointsInTurnPerDeviceTier)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    const std::vector<Vector3> corners = {Vector3(1, 0, -2), Vector3(1, 0, 2), Vector3(-1, 0, 2), Vector3(-1, 0, -2)};
    struct Case {
        int tier;
        std::vector<std::vector<int>> windows;
    };
    // Each window lists the corners that spark on one event: up to one, two or three points for
    // tiers 0, 1 and 3. The start moves on by one point per event and the window is cut off at the
    // last point rather than wrapped. At tier 3 that gives 0-1-2, 1-2-3, 2-3, 3 and then 0-1-2
    // again.
    const Case cases[] = {
        {0, {{0}, {1}, {2}, {3}, {0}}},
        {1, {{0, 1}, {1, 2}, {2, 3}, {3}, {0, 1}}},
        {3, {{0, 1, 2}, {1, 2, 3}, {2, 3}, {3}, {0, 1, 2}}},
    };
    const Vector3 origin = Body(0).GetWorldTransform().getTranslation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        services.tier = c.tier;
        // The turn is kept in the driver, so each tier needs a new one to begin at the first
        // corner.
        Renew();
        TakePlaced();
        for (const std::vector<int>& window : c.windows) {
            // Without this the cooldown started by the previous event would suppress the particles
            // of the next one.
            driver->SetCollisionEffectCooldown(0.0f);
            // Slow and parked: only the light sparks of each point.
            Stay(Contact(wall.body, 0.3f, corners));
            const std::vector<Placed> placed = TakePlaced();
            ASSERT_EQ(window.size(), placed.size());
            for (size_t k = 0; k < window.size(); ++k) {
                EXPECT_EQ(kZarn, placed[k].name);
                // A spark sits 0.85 m from the car's origin in the direction of its point, not on
                // the point itself. Corner (1, 0, -2) has length 2.236, so its spark is near
                // (0.38, 0, -0.76). The nearest neighbour is 0.76 m away, so a tolerance of 0.18 m
                // for the random offset cannot confuse two corners.
                const Vector3 spark = origin + Vectormath::Aos::normalize(corners[window[k]]) * 0.85f;
                EXPECT_LT(Vectormath::Aos::length(placed[k].world.getTranslation() - spark), 0.18f) << window[k];
            }
        }
    }
}

TEST_F(CollisionFixture, TheCooldownStopsParticlesButNotTheOtherReactions)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    race->localDriver = driver.get();
    services.tier = 0;
    Drive(Vector3(3.0f, 0.0f, -25.0f));
    EXPECT_TRUE(Enter(Contact(wall.body, 20.0f, {Vector3(1, 0, 0)})));
    EXPECT_FALSE(TakePlaced().empty());
    // The length is partly random: 0.5 to 0.65 s at tier 0, and 0.1 to 0.25 s at tier 3 as checked
    // at the end.
    const float cooldown = driver->GetCollisionEffectCooldown();
    EXPECT_GE(cooldown, 0.5f);
    EXPECT_LT(cooldown, 0.65f);
    ASSERT_EQ(1u, services.shakes.size());

    Drive(Vector3(3.0f, 0.0f, -25.0f));
    EXPECT_TRUE(Enter(Contact(wall.body, 20.0f, {Vector3(1, 0, 0)})));
    EXPECT_TRUE(TakePlaced().empty());
    // A hit during the cooldown must leave the running value alone. If it started again with each
    // hit, steady contact would keep the particles away for good.
    EXPECT_FLOAT_EQ(cooldown, driver->GetCollisionEffectCooldown());
    EXPECT_EQ(2u, services.shakes.size());
    EXPECT_NEAR(0.0f, Body(0).GetLinearVelocity().getX(), 1e-5f) << "the wall still takes the speed into it";

    // An AI car's grip loss to the player and the overdrive ram happen
    // during the cooldown too.
    race->localDriver = other.get();
    Enter(Contact(BodyHandle(1), 3.0f, {Vector3(1, 0, 0)}));
    // The first car is now an AI car hit by the player, so its grip falls to 0.01 although no
    // particles may appear.
    EXPECT_FLOAT_EQ(0.01f, driver->GetGripInterpolator().GetValue());
    const boost::shared_ptr<RecordingPowerUpManager> gadgets = boost::make_shared<RecordingPowerUpManager>();
    gadgets->active[powerups::Overdrive] = true;
    other->SetPowerUpManager(gadgets);
    // A quarter turn about +Y makes the second car face -X, straight at the first one, which the
    // overdrive hit requires.
    Body(1).SetRotation(Quat::rotationY(3.14159265f * 0.5f));
    Enter(Contact(BodyHandle(1), 3.0f, {Vector3(1, 0, 0)}));
    EXPECT_TRUE(driver->IsPowerUpEffectActive(powerups::Overdrive));
    EXPECT_TRUE(TakePlaced().empty());
    EXPECT_FLOAT_EQ(cooldown, driver->GetCollisionEffectCooldown());
    race->localDriver = driver.get();

    // The frame update runs the cooldown down.
    driver->FrameUpdate(qx::Timestep(static_cast<int32_t>(std::ceil(cooldown * 1000.0f))));
    EXPECT_LE(driver->GetCollisionEffectCooldown(), 0.0f);
    Enter(Contact(wall.body, 20.0f, {Vector3(1, 0, 0)}));
    EXPECT_FALSE(TakePlaced().empty());
    services.tier = 3;
    driver->SetCollisionEffectCooldown(0.0f);
    Enter(Contact(wall.body, 20.0f, {Vector3(1, 0, 0)}));
    EXPECT_GE(driver->GetCollisionEffectCooldown(), 0.1f);
    EXPECT_LT(driver->GetCollisionEffectCooldown(), 0.25f);
}

TEST_F(CollisionFixture, HiddenOrReducedCarsMakeNoParticles)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    struct Case {
        const char* name;
        std::function<void(RaycastDriver&, RecordingCollisionServices&)> set;
        bool particles;
    };
    // Showing no parts is not the same as being hidden: SetVisibilityNone still allows particles,
    // SetVisibility(false) does not.
    const Case cases[] = {
        {"visible", [](RaycastDriver&, RecordingCollisionServices&) {}, true},
        {"no parts shown, still visible", [](RaycastDriver& d, RecordingCollisionServices&) { d.SetVisibilityNone(); },
         true},
        {"hidden", [](RaycastDriver& d, RecordingCollisionServices&) { d.SetVisibility(false); }, false},
        {"effects off", [](RaycastDriver& d, RecordingCollisionServices&) { d.SetCollisionEffectsEnabled(false); },
         false},
        {"reduced physics", [](RaycastDriver&, RecordingCollisionServices& s) { s.reducedPhysics = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The services are new for each case, so the reduced physics flag of one case cannot reach
        // another.
        RecordingCollisionServices local;
        driver->SetCollisionServices(&local);
        // One driver runs through all the cases, so whatever a case may have switched off is
        // switched on again and the cooldown is cleared before the next setting is applied.
        driver->SetVisibility(true);
        driver->SetVisibilityChassis();
        driver->SetCollisionEffectsEnabled(true);
        driver->SetCollisionEffectCooldown(0.0f);
        c.set(*driver, local);
        Stay(Contact(wall.body, 8.0f, {Vector3(1, 0, 0)}));
        EXPECT_EQ(c.particles, !TakePlaced().empty());
    }
}

TEST_F(CollisionFixture, EachKindOfContactMakesItsOwnEffects)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    LooseBody ground(zarn::CollisionGroup::TrackGround);
    LooseBody traffic(zarn::CollisionGroup::TrafficCars);
    // Low on the car's right side, the car rolling forward at 10 m/s.
    const std::vector<Vector3> side = {Vector3(0.5f, -0.6f, 0.0f)};
    struct Case {
        const char* name;
        LooseBody* with;  // null: the other race car
        bool enter;
        float impact;
        bool wrecked;
        std::vector<std::string> effects;
    };
    // The lists are in order of creation. A hard impact (8 m/s) brings kHeavy where a light one (3
    // m/s) brings kHigh for cars or kZarn for walls. Smoke belongs to lasting contacts and is
    // missing at 0.3 m/s. A wrecked car loses the light sparks against a wall and keeps smoke and
    // kHeavy. The ground makes the same pair as a lasting contact with a car.
    const Case cases[] = {
        {"car, first touch, light", nullptr, true, 3.0f, false, {kLow2, kLowHigh, kHigh}},
        {"car, first touch, hard", nullptr, true, 8.0f, false, {kLow2, kLowHigh, kHeavy}},
        {"car, lasting", nullptr, false, 3.0f, false, {kSmoke, kLowHigh}},
        {"traffic, first touch", &traffic, true, 3.0f, false, {kLow2, kLowHigh, kHigh}},
        {"wall, light", &wall, false, 3.0f, false, {kSmoke, kLow2, kZarn, kLowHigh}},
        {"wall, barely", &wall, false, 0.3f, false, {kLow2, kZarn, kLowHigh}},
        {"wall, hard", &wall, false, 8.0f, false, {kSmoke, kLow2, kHeavy, kLowHigh}},
        {"wall, wrecked, light", &wall, false, 3.0f, true, {kSmoke}},
        {"wall, wrecked, hard", &wall, false, 8.0f, true, {kSmoke, kHeavy}},
        {"ground", &ground, false, 3.0f, false, {kSmoke, kLowHigh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver clears both the cooldown and the wrecked state left by the previous case.
        Renew();
        if (c.wrecked)
            driver->SpawnDeathSparks();
        // Spawning the death sparks makes effects of its own. They are taken away here so that the
        // list compared below holds just those of the contact.
        TakePlaced();
        Drive(Vector3(0.0f, 0.0f, -10.0f));
        const physics::CollisionInfo info = Contact(c.with ? c.with->body : BodyHandle(1), c.impact, side);
        // A first touch calls the effect code directly instead of sending the enter event, which
        // would also bring the other reactions, such as the loss of speed. A lasting contact goes
        // through its event.
        if (c.enter)
            driver->CreateCollisionEffect(info, true);
        else
            Stay(info);
        EXPECT_EQ(c.effects, Names(TakePlaced()));
    }
}

TEST_F(CollisionFixture, SparksTurnTheirUpAxisOntoTheContactNormal)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    struct Case {
        const char* name;
        float impact;  // light sparks turn half way, heavy ones all the way
        Vector3 normal;
        Vector3 up;
    };
    // A light spark turns half of the way from +Y to the normal. For a normal along +X that is 45
    // of 90 degrees, so its up axis has sqrt(0.5), about 0.707, in both X and Y.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"heavy, along +X", 8.0f, Vector3(1, 0, 0), Vector3(1, 0, 0)},
        {"heavy, straight up", 8.0f, Vector3(0, 1, 0), Vector3(0, 1, 0)},
        {"heavy, straight down", 8.0f, Vector3(0, -1, 0), Vector3(0, -1, 0)},
        {"light, along +X", 3.0f, Vector3(1, 0, 0), Vector3(h, h, 0)},
        {"light, straight down", 3.0f, Vector3(0, -1, 0), Vector3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->SetCollisionEffectCooldown(0.0f);
        Stay(Contact(wall.body, c.impact, {Vector3(1, 0.5f, 0)}, c.normal));
        std::vector<Placed> placed = TakePlaced();
        ASSERT_FALSE(placed.empty());
        // The car is parked, so no rolling effects follow and the sparks are the last effect made,
        // after the smoke.
        const Placed& sparks = placed.back();
        // Column 1 of the world matrix is the effect's own Y axis as seen in the world.
        const Vector3 up = sparks.world.getCol(1).getXYZ();
        // Turning +Y onto -Y has no single axis. Half of that turn may end on either side of Z, so
        // the case's own `up` value is not used and only the size of Z is checked.
        if (c.impact < 5.0f && c.normal.getY() < 0.0f) {
            // Half of a half turn about X: +Y ends up along +-Z.
            EXPECT_NEAR(0.0f, up.getY(), 1e-4f);
            EXPECT_NEAR(1.0f, std::fabs(up.getZ()), 1e-4f);
        } else {
            EXPECT_NEAR(0.0f, Vectormath::Aos::length(up - c.up), 1e-4f);
        }
    }
}

TEST_F(CollisionFixture, AContactAtTheCarsOriginSparksThereAndNowhereElse)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    Stay(Contact(wall.body, 8.0f, {Vector3(0, 0, 0)}));
    const std::vector<Placed> placed = TakePlaced();
    // The two effects are the smoke and then the heavy sparks, which is why index 1 is looked at
    // below.
    ASSERT_EQ(2u, placed.size());
    const Vector3 at = placed[1].world.getTranslation();
    const Vector3 origin = Body(0).GetWorldTransform().getTranslation();
    // The spark's place comes from the normalised direction to the point, and a zero vector has
    // none. Dividing by its length would give values that are not finite.
    EXPECT_TRUE(std::isfinite(at.getX()) && std::isfinite(at.getY()) && std::isfinite(at.getZ()));
    EXPECT_LT(Vectormath::Aos::length(at - origin), 0.18f);
}

TEST_F(CollisionFixture, TheScrapeSoundIsThePlayersSlidingAlongAnotherCar)
{
    race->localDriver = driver.get();
    // Rolling forward along the other car's side.
    Drive(Vector3(0.0f, 0.0f, -10.0f));
    driver->CreateCollisionEffect(Contact(BodyHandle(1), 3.0f, {Vector3(0.5f, -0.6f, 0.0f)}), true);
    ASSERT_EQ(1u, services.sounds.size());
    EXPECT_EQ(L"effects/collisions/scrape", services.sounds[0]);
    // The timer is drawn from 0.8 to 1.3 s, so the frame updates of 1400 ms below run it out
    // whatever was drawn. They outlast the particle cooldown as well.
    EXPECT_GE(driver->GetScrapeSoundTimer(), 0.8f);
    EXPECT_LT(driver->GetScrapeSoundTimer(), 1.3f);

    // A lasting contact scrapes again only once the timer has run out.
    driver->SetCollisionEffectCooldown(0.0f);
    // The cooldown has just been cleared, so it is the scrape timer alone that keeps this contact
    // silent.
    Stay(Contact(BodyHandle(1), 3.0f, {Vector3(0.5f, -0.6f, 0.0f)}));
    EXPECT_EQ(1u, services.sounds.size());
    driver->FrameUpdate(qx::Timestep(1400));
    Stay(Contact(BodyHandle(1), 3.0f, {Vector3(0.5f, -0.6f, 0.0f)}));
    EXPECT_EQ(2u, services.sounds.size());

    // Driving into the other car is no scrape; nor is any AI car's.
    driver->FrameUpdate(qx::Timestep(1400));
    // The other car stands to the +X side, so 2 m/s along X is movement into it rather than along
    // its side.
    Drive(Vector3(2.0f, 0.0f, -10.0f));
    driver->CreateCollisionEffect(Contact(BodyHandle(1), 3.0f, {Vector3(0.5f, -0.6f, 0.0f)}), true);
    race->localDriver = other.get();
    driver->FrameUpdate(qx::Timestep(1400));
    Drive(Vector3(0.0f, 0.0f, -10.0f));
    driver->CreateCollisionEffect(Contact(BodyHandle(1), 3.0f, {Vector3(0.5f, -0.6f, 0.0f)}), true);
    // Checked once for both silent cases: the count stays at the two sounds made earlier.
    EXPECT_EQ(2u, services.sounds.size());
}

TEST_F(CollisionFixture, TrafficTakesSpeedOffAndWallsTheSpeedIntoThem)
{
    LooseBody traffic(zarn::CollisionGroup::TrafficCars);
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    LooseBody ground(zarn::CollisionGroup::TrackGround);
    struct Case {
        const char* name;
        LooseBody* with;
        Vector3 before;
        Vector3 after;
    };
    // Traffic takes 1 m/s off the speed and keeps the direction: (12, 0, -16) is 20 m/s and
    // becomes 19, each part times 0.95. At 1.5 m/s that leaves 0.5, while 0.8 m/s, less than the
    // loss, is left as it is. A wall removes the part along its normal, here X, and keeps the
    // rest. The ground takes nothing.
    const Case cases[] = {
        {"traffic at 20 m/s", &traffic, Vector3(12, 0, -16), Vector3(11.4f, 0, -15.2f)},
        {"traffic at 0.8 m/s", &traffic, Vector3(0, 0, -0.8f), Vector3(0, 0, -0.8f)},
        {"traffic at 1.5 m/s", &traffic, Vector3(0, 0, -1.5f), Vector3(0, 0, -0.5f)},
        {"wall", &wall, Vector3(4, 1, -10), Vector3(0, 1, -10)},
        {"ground", &ground, Vector3(4, 1, -10), Vector3(4, 1, -10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drive(c.before);
        Enter(Contact(c.with->body, 1.0f, {Vector3(1, 0, 0)}, Vector3(1, 0, 0)));
        EXPECT_NEAR(0.0f, Vectormath::Aos::length(Body(0).GetLinearVelocity() - c.after), 1e-4f);
    }

    // A tuning whose loss speeds are one and the same counts as the full
    // loss rather than dividing by nothing.
    zarn::debug::Tweaks& tweaks = *zarn::debug::Tweaks::GetInstance();
    const float maxLoss = tweaks.m_CollisionsTrafficMaxEnergyLoss;
    // With the loss raised to 3 m/s, 20 m/s must come down to 17. The tweaks are shared by the
    // whole process, so the old value goes back right after the hit.
    tweaks.m_CollisionsTrafficMaxEnergyLoss = 3.0f;
    Drive(Vector3(0, 0, -20));
    Enter(Contact(traffic.body, 1.0f, {Vector3(1, 0, 0)}));
    tweaks.m_CollisionsTrafficMaxEnergyLoss = maxLoss;
    EXPECT_NEAR(-17.0f, Body(0).GetLinearVelocity().getZ(), 1e-4f);
}

// The player's camera: speeds in km/h, relative normal speed and the car's
// own forward speed.
TEST_F(CollisionFixture, ThePlayersCameraShakesWithTheImpactSpeed)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    LooseBody prop(zarn::CollisionGroup::KnockOverProps);
    race->localDriver = driver.get();
    struct Case {
        const char* name;
        LooseBody* with;  // null: the other race car
        float impactKph;
        float drivingKph;
        bool running;
        float strength;  // 0: no shake
    };
    // The strength rises evenly with the impact from 0 at the bottom to 0.1 at the top. For a wall
    // the bottom is 10 km/h and 55 is half way, (55 - 10) / 90, which gives 0.05 and puts the top
    // at 100. Faster impacts stay at 0.1. Between cars the half-way point is already at 20 km/h.
    // The car must also be driving forward fast enough: 25 km/h is too slow.
    const Case cases[] = {
        {"wall half way", &wall, 55.0f, 80.0f, true, 0.05f},
        {"wall, driving slowly", &wall, 55.0f, 25.0f, true, 0.0f},
        {"wall, rolling backwards", &wall, 55.0f, -80.0f, true, 0.0f},
        {"wall, past the top", &wall, 150.0f, 80.0f, true, 0.1f},
        {"wall, below the bottom", &wall, 8.0f, 80.0f, true, 0.0f},
        {"wall, at the bottom", &wall, 10.0f, 80.0f, true, 0.0f},
        {"car half way", nullptr, 20.0f, 80.0f, true, 0.05f},
        {"prop", &prop, 55.0f, 80.0f, true, 0.0f},
        {"race not running", &wall, 55.0f, 80.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.shakes.clear();
        services.running = c.running;
        // Forward is -Z, and dividing by 3.6 turns km/h into m/s: 80 km/h is about 22.2 m/s.
        Drive(Vector3(0.0f, 0.0f, -c.drivingKph / 3.6f));
        driver->StartCameraShakeEffect(Contact(c.with ? c.with->body : BodyHandle(1), c.impactKph / 3.6f, {}));
        // A strength of 0 means that no shake is requested at all, not that one of zero strength
        // is.
        if (c.strength == 0.0f) {
            EXPECT_TRUE(services.shakes.empty());
        } else {
            ASSERT_EQ(1u, services.shakes.size());
            EXPECT_NEAR(c.strength, services.shakes[0].strength, 1e-5f);
            EXPECT_FLOAT_EQ(0.35f, services.shakes[0].seconds);
        }
    }

    // A range of no width shakes in full from its one speed on.
    zarn::debug::Tweaks& tweaks = *zarn::debug::Tweaks::GetInstance();
    const float maxWall = tweaks.m_CameraShakeMaxWallCollisionSpeedKPH;
    // With minimum and maximum equal, a share of the range would divide by zero. The impact of 12
    // km/h must shake with the full 0.1 and that of 5 km/h not at all, so one request is expected.
    // The car still has the 80 km/h of the last case.
    tweaks.m_CameraShakeMaxWallCollisionSpeedKPH = tweaks.m_CameraShakeMinWallCollisionSpeedKPH;
    services.shakes.clear();
    services.running = true;
    driver->StartCameraShakeEffect(Contact(wall.body, 12.0f / 3.6f, {}));
    driver->StartCameraShakeEffect(Contact(wall.body, 5.0f / 3.6f, {}));
    tweaks.m_CameraShakeMaxWallCollisionSpeedKPH = maxWall;
    ASSERT_EQ(1u, services.shakes.size());
    EXPECT_FLOAT_EQ(0.1f, services.shakes[0].strength);

    // Only the player's car shakes the camera, and only in a race scene.
    services.shakes.clear();
    Drive(Vector3(0.0f, 0.0f, -80.0f / 3.6f));
    services.raceScene = false;
    // These hits go through the enter event, which carries the checks for race scene and player.
    // Each condition is restored before the next is broken, so each silence has one cause, and the
    // last hit shows that the same contact does shake when both hold. The velocity has no part
    // along the wall's normal, so the wall does not slow the car between the hits.
    Enter(Contact(wall.body, 55.0f / 3.6f, {}));
    services.raceScene = true;
    race->localDriver = other.get();
    Enter(Contact(wall.body, 55.0f / 3.6f, {}));
    EXPECT_TRUE(services.shakes.empty());
    race->localDriver = driver.get();
    Enter(Contact(wall.body, 55.0f / 3.6f, {}));
    EXPECT_EQ(1u, services.shakes.size());
}

// The player's car (`other`, 5 m to the +X side) in overdrive rams the
// first car; the rammer's heading decides.
TEST_F(CollisionFixture, AnOverdriveRamWithinTheConeIsAnOverdriveHit)
{
    const boost::shared_ptr<RecordingPowerUpManager> gadgets = boost::make_shared<RecordingPowerUpManager>();
    other->SetPowerUpManager(gadgets);
    gadgets->active[powerups::Overdrive] = true;
    const float kPi = 3.14159265f;
    struct Case {
        const char* name;
        float headingOffDegrees;  // from straight at the rammed car
        bool overdrive;
        bool hit;
    };
    // The ram counts within 60 degrees to either side of the rammer's heading, which the cases at
    // 59 and 61 degrees enclose. Without overdrive even a straight hit is none.
    const Case cases[] = {
        {"straight at it", 0.0f, true, true},
        {"45 degrees off", 45.0f, true, true},
        {"59 degrees off", 59.0f, true, true},
        {"61 degrees off", 61.0f, true, false},
        {"from the side", 90.0f, true, false},
        {"no overdrive", 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The overdrive effect stays on the driver once set, so each case needs a new one to start
        // without it.
        Renew();
        gadgets->active[powerups::Overdrive] = c.overdrive;
        // Facing -X (at the first car) is a quarter turn about +Y.
        Body(1).SetRotation(Quat::rotationY((90.0f + c.headingOffDegrees) * kPi / 180.0f));
        Enter(Contact(BodyHandle(1), 3.0f, {Vector3(1, 0, 0)}));
        EXPECT_EQ(c.hit, driver->IsPowerUpEffectActive(powerups::Overdrive));
        // Holds for each case, whether or not the ram counted as an overdrive hit: the contact
        // itself resets the time.
        EXPECT_FLOAT_EQ(0.0f, driver->GetTimeSinceContact());
    }
}

TEST_F(CollisionFixture, KnockingAPropPostsItsEventOncePerProp)
{
    race->localDriver = driver.get();
    RecordingListener listener;
    driver->AddEventListener(&listener);
    LooseBody prop(zarn::CollisionGroup::KnockOverProps);
    const cs::component_ptr<physics::TrackCollidableComponent> collidable =
        Add<physics::TrackCollidableComponent>(prop.actor);
    LooseBody bare(zarn::CollisionGroup::KnockOverProps);

    EXPECT_TRUE(Enter(Contact(prop.body, 2.0f, {Vector3(0, 0, -2)})));
    // The prop heard the same hit first: knocked, its clock not yet run.
    collidable->knockedOver = true;
    collidable->knockedOverTime = 0.0f;
    // Prop and driver both hear of one hit, in no order the driver can rely on. A prop already
    // marked as knocked but with its clock at zero therefore still counts as this hit's, and the
    // event is posted.
    Enter(Contact(prop.body, 2.0f, {Vector3(0, 0, -2)}));
    // Once the clock has run, the prop was knocked earlier and touching it again posts nothing.
    collidable->knockedOverTime = 0.033f;
    Enter(Contact(prop.body, 2.0f, {Vector3(0, 0, -2)}));
    // This body is in the prop group but has no collidable component, so there is nothing to knock
    // and no event. That leaves two ids from the four hits.
    Enter(Contact(bare.body, 2.0f, {Vector3(0, 0, -2)}));
    EXPECT_EQ((std::vector<int>{1072, 1072}), listener.ids);

    // Other cars knock props silently.
    collidable->knockedOver = false;
    race->localDriver = other.get();
    Enter(Contact(prop.body, 2.0f, {Vector3(0, 0, -2)}));
    EXPECT_EQ(2u, listener.ids.size());
    // The listener is a local variable while the driver belongs to the fixture and lives longer,
    // so it must be removed before the test ends.
    driver->RemoveEventListener(&listener);
    const qx::String text = zarn::car::TrackCollidableHitEvent().ToString();
    EXPECT_NE(qx::String::npos, text.find(L"TrackCollidableHitEvent")) << "its text is its class's name";
}

// `driver` is an AI car; the player's car (`other`) hits it.
TEST_F(CollisionFixture, AnAIRacerHitByThePlayerLosesItsGripForAWhile)
{
    Enter(Contact(BodyHandle(1), 3.0f, {Vector3(1, 0, 0)}));
    zarn::car::GripInterpolator& grip = driver->GetGripInterpolator();
    EXPECT_FLOAT_EQ(0.01f, grip.GetValue());
    // 104 steps of 33 ms are 3.43 s, by which time the grip must be back at exactly 1.
    for (int step = 0; step < 104; ++step)
        driver->Update(qx::Timestep(33));
    EXPECT_FLOAT_EQ(1.0f, grip.GetValue());

    struct Case {
        const char* name;
        std::function<void(RaycastDriver&)> set;
    };
    const Case untouched[] = {
        {"a cop", [](RaycastDriver&) {}},
        {"oil slick hit running", [](RaycastDriver& d) { d.SetPowerUpEffectActive(powerups::OilSlick, true); }},
        {"overdrive hit running", [](RaycastDriver& d) { d.SetPowerUpEffectActive(powerups::Overdrive, true); }},
    };
    for (const Case& c : untouched) {
        SCOPED_TRACE(c.name);
        // Being a cop is fixed in the constructor, so the case's function cannot set it and the
        // case's name is used instead.
        const bool cop = std::string(c.name) == "a cop";
        const boost::shared_ptr<RaycastDriver> d = boost::make_shared<RaycastDriver>(L"ai", cop);
        Take(d, rig.CarActors()[0]);
        c.set(*d);
        physics::OnCollisionEnterEvent event;
        event.info = Contact(BodyHandle(1), 3.0f, {Vector3(1, 0, 0)});
        // Sent to this driver directly, because Enter would deliver the event to the fixture's
        // `driver`.
        d->OnEvent(event);
        EXPECT_FLOAT_EQ(1.0f, d->GetGripInterpolator().GetValue());
    }

    // Hit by another AI car, or outside a race scene: no loss.
    race->localDriver = nullptr;
    const boost::shared_ptr<RaycastDriver> d = boost::make_shared<RaycastDriver>(L"ai", false);
    Take(d, rig.CarActors()[0]);
    physics::OnCollisionEnterEvent event;
    event.info = Contact(BodyHandle(1), 3.0f, {Vector3(1, 0, 0)});
    d->OnEvent(event);
    race->localDriver = other.get();
    services.raceScene = false;
    // The same driver takes both hits and is checked once. No update runs in between to restore
    // the grip, so a loss from either hit would still show.
    d->OnEvent(event);
    EXPECT_FLOAT_EQ(1.0f, d->GetGripInterpolator().GetValue());
}

TEST_F(CollisionFixture, ADisabledOtherBodyCountsAsNoGroup)
{
    LooseBody wall(zarn::CollisionGroup::TrackWalls);
    // The contact still refers to the body, but with its actor disabled the driver must not treat
    // it as a wall.
    wall.actor->SetEnabled(false);
    Drive(Vector3(4, 0, -10));
    Enter(Contact(wall.body, 3.0f, {Vector3(1, 0, 0)}));
    // A wall would have taken the 4 m/s along its normal.
    EXPECT_NEAR(4.0f, Body(0).GetLinearVelocity().getX(), 1e-5f);
    // Case B with group 0: smoke, the under-car burst and light sparks.
    EXPECT_EQ((std::vector<std::string>{kSmoke, kLow2, kZarn}), Names(TakePlaced()));
}

}  // namespace
}  // namespace cartest

namespace cartest {
namespace {

// The cones' tumble from a generator of the test's own: the game's is
// seeded from the clock, so a knocked cone would fall another way on every
// run and sometimes into the car's later path along the wall. No race scene
// here to stand a cone back in.
class SeededConeServices : public physics::ITrackCollidableServices {
public:
    // Supplies the cones' random numbers from the seeded generator below, so they tumble alike on
    // each run.
    float NextRandomFast() override { return m_Random.NextFloat(); }
    void SnapToTrack(cs::Actor&) override {}

private:
    Orvo::StdC::RandomLinearCongruential m_Random{11};
};

// The sample oval as the player's car drives it: along the outer edge of
// the north straight into its first cone, then scraping the outer wall.
class CollisionsOnTheOval : public ::testing::Test {
protected:
    // Loads the oval with the cone services, which are a member and so are passed in a shared
    // pointer that does not delete them. The driver is then wired as in the other fixture, with
    // its services and effects manager set before the track.
    void SetUp() override
    {
        // The oval's cones tumble with the race's own services.
        ASSERT_TRUE(m_Drive.Load(
            m_Dir, boost::shared_ptr<qx::componentsold::ISceneContext>(&m_ConeServices, [](const void*) {})));
        m_Driver = boost::make_shared<RaycastDriver>(L"player", false);
        m_Race->localDriver = m_Driver.get();
        m_Driver->SetRace(m_Race);
        m_Driver->SetCollisionServices(&m_Services);
        m_Driver->SetRandom(&m_Random);
        m_Driver->SetEffectsManager(m_Effects);
        m_Driver->SetVehicleActor(m_Drive.CarActor());
        m_Driver->SetTrackComponent(m_Drive.Track());
        m_Driver->AddEventListener(&m_Listener);
        // The race's update manager steps the cones; here the test does.
        for (const ActorPtr& root : m_Drive.CarActor()->GetScene()->GetRootActors()) {
            const cs::component_ptr<physics::TrackCollidableComponent> cone =
                On<physics::TrackCollidableComponent>(root);
            if (cone)
                m_Cones.push_back(cone);
        }
        // The test relies on the order in which the cones are found: index 0 is the first one
        // along the car's path.
        ASSERT_EQ(3u, m_Cones.size());
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, and then there may be no
        // driver yet.
        if (m_Driver)
            m_Driver->RemoveEventListener(&m_Listener);
        zarn::rendering::ParticleSystemLoader::Shutdown();
    }

    // Heading +X from the place at the speed, plus a sideways part.
    void Launch(const Vector3& at, float speed, float sideways)
    {
        // Turning by -90 degrees about Y brings the car's forward axis from -Z to +X. The sideways
        // speed is along +Z, towards the outer wall. Spin is cleared too, since a second launch in
        // a test picks up a car that is still moving.
        m_Drive.Body().SetTransform(Matrix4(Quat::rotationY(-1.5707963f), at));
        m_Drive.Body().SetLinearVelocity(Vector3(speed, 0.0f, sideways));
        m_Drive.Body().SetAngularVelocity(Vector3(0.0f));
    }
    // Steps with the throttle held, the frame update after each.
    void Drive(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // Order within a frame: the physics step with its collisions, the cones' clocks, the
            // driver's timers, then the effects. The effects are drawn before the hook runs, so a
            // picture taken there shows the particles of this very frame.
            m_Drive.Run({{kStepSeconds, Inputs().Throttle(0.6f)}});
            for (const cs::component_ptr<physics::TrackCollidableComponent>& cone : m_Cones)
                cone->Update(qx::Timestep(33));
            m_Driver->FrameUpdate(qx::Timestep(33));
            m_Effects->Update(qx::Timestep(33));
            DrawEffects(*m_Effects);
            if (m_OnFrame)
                m_OnFrame();
            for (const zarn::rendering::EffectsManager::InstancePtr& instance : m_Effects->GetActiveInstances()) {
                const std::wstring name(instance->m_Actor->GetName().c_str());
                // Smoke does not match the name, and an instance whose particles have all died
                // does not count. Leaving the loop at the first match makes the counter one of
                // frames, not of effects.
                if (name.find(L"impact_sparks") != std::wstring::npos && LiveParticles(*instance) > 0) {
                    ++m_SparkFrames;
                    break;
                }
            }
        }
    }

    // Declared before the harness, and so destroyed after it, because the scene loaded there holds
    // a pointer to these services.
    SeededConeServices m_ConeServices;
    qx::testsupport::TempDir m_Dir;
    DriveHarness m_Drive;
    RecordingCollisionServices m_Services;
    Orvo::StdC::RandomLinearCongruential m_Random{7};
    boost::shared_ptr<FakeRace> m_Race = boost::make_shared<FakeRace>();
    boost::shared_ptr<cs::Scene> m_EffectsScene = boost::make_shared<cs::Scene>();
    boost::shared_ptr<zarn::rendering::EffectsManager> m_Effects =
        boost::make_shared<zarn::rendering::EffectsManager>(m_EffectsScene);
    RecordingListener m_Listener;
    boost::shared_ptr<RaycastDriver> m_Driver;
    std::vector<cs::component_ptr<physics::TrackCollidableComponent>> m_Cones;
    int m_SparkFrames = 0;
    std::function<void()> m_OnFrame;
};

TEST_F(CollisionsOnTheOval, KnockingTheFirstConePostsOnceAndTheWallThrowsSparks)
{
    // Five metres short of the first cone (x = -22, z = 35).
    Launch(Vector3(-29.0f, 0.6f, 35.0f), 12.0f, 0.0f);
    // 45 frames of 33 ms are about 1.5 s. At 12 m/s that is some 18 m, enough to pass the cone at
    // x = -22 from a start at -29.
    Drive(45);
    // The car may touch the cone on several steps while pushing it, yet a single event must come
    // out.
    EXPECT_EQ((std::vector<int>{1072}), m_Listener.ids);
    EXPECT_TRUE(m_Cones[0]->knockedOver);
    EXPECT_FALSE(m_Cones[1]->knockedOver);

    // Further along, drifting into the outer wall (z = 37), watched from
    // just behind the wall, level with the car's side, on real pixels.
    auto target = support::GLRendererTarget::Create(64, 64);
    ASSERT_TRUE(target) << "no headless GLES context";
    midp::ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    camera->SetPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    midp::ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
    // An opaque black background means that whatever is lit in the picture comes from the effects.
    black->SetColor(static_cast<int>(0xFF000000u));
    int litFrames = 0;
    m_OnFrame = [&] {
        const Vector3 car = m_Drive.Body().GetWorldTransform().getTranslation();
        m3g::Transform cameraToWorld;
        // The camera looks along its own -Z. From z = 39, two metres beyond the wall, it faces
        // back to the track and follows the car in x.
        cameraToWorld.PostTranslate(car.getX(), 0.3f, 39.0f);
        target->GetRenderer()->SetCamera(camera.get(), &cameraToWorld);
        target->GetRenderer()->Clear(black.get());
        // Only the effects' scene is rendered. The wall and the car are not part of it and cannot
        // cover the sparks.
        cs::m3g::Render(*target->GetRenderer(), m_EffectsScene);
        int lit = 0;
        // A pixel is lit when its top byte is above 0x40, 64 of 255, so a faint glow is not
        // enough.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                lit += (target->PixelAt(x, y) >> 24) > 0x40 ? 1 : 0;
        litFrames += lit > 0 ? 1 : 0;
    };
    // The car starts 1.4 m from the wall and drifts towards it at 2.5 m/s. In 20 frames, 0.66 s,
    // that would carry it 1.65 m, so it reaches the wall well before the end.
    Launch(Vector3(4.0f, 0.6f, 35.6f), 14.0f, 2.5f);
    // The crash with the cone may have thrown sparks of its own, so counting starts again for the
    // wall.
    m_SparkFrames = 0;
    Drive(20);
    // The function refers to the camera, the target and the counter of this test, so it must not
    // stay behind in the fixture.
    m_OnFrame = nullptr;
    EXPECT_GT(m_SparkFrames, 0) << "sparks live while the car scrapes the wall";
    EXPECT_GT(litFrames, 0) << "and they show in the frames";
    // Scraping the wall posts no event, so the one from the cone is still alone.
    EXPECT_EQ(1u, m_Listener.ids.size());
    EXPECT_LT(m_Drive.Body().GetWorldTransform().getTranslation().getZ(), 37.0f);
}

}  // namespace
}  // namespace cartest
