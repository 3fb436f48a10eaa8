/*
 * Exercises SpecialObjectManager in two settings. SpecialObjectManagerTest gives it a FakeRace and
 * FakeGadgets, so that slot distances, blocked stretches and traffic are plain numbers. Slots are
 * added first, their track distances are computed when needed, a slot is chosen for a target, and
 * the placement then shows the slot's actor and holds it until it is disabled or the users are
 * cleared. SnapToTrackTest instead loads a physics scene with a box for a road and calls the
 * manager's static functions, which stand the bodies of a prop on the ground.
 */
#include "zarn/track/SpecialObjectManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <boost/make_shared.hpp>

#include "TrackSceneTest.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/BoxColliderComponent.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/SpecialObjectComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;

// Moving along the spline just adds to the path distance, so a test reads how far the manager
// pushed the car as a difference.
class FakeTrafficCar : public ITrafficCar {
public:
    explicit FakeTrafficCar(float distance) : pathDistance(distance) {}
    float GetPathDistance() const override { return pathDistance; }
    void MoveAlongSpline(float distance) override { pathDistance += distance; }
    float pathDistance;
};

// The race as the manager sees it: slot distances by actor, a route length,
// traffic, and stretches of track that hold a car or a gadget object.
class FakeRace : public IRoadObjectRace {
public:
    // An entry blocks the stretch when it lies within it, ends included, and its flags equal the
    // ones asked for. Because flags are compared whole, a query for two kinds at once would match
    // neither: the manager has to ask once per kind.
    bool IsSpawnPointClear(float from, float to, int flags) override
    {
        ++clearTests;
        for (const auto& blocked : blockedAt) {
            if (blocked.second == flags && blocked.first >= from && blocked.first <= to)
                return false;
        }
        return true;
    }
    bool GetSlotTrackDistance(const boost::shared_ptr<cs::Actor>& actor, float& distance) override
    {
        // Counted before the lookup, so that queries which fail count too.
        ++distanceQueries;
        const auto found = slotDistance.find(actor.get());
        if (found == slotDistance.end())
            return false;
        distance = found->second;
        return true;
    }
    void PrepareSlotActor(const boost::shared_ptr<cs::Actor>&) override { ++prepared; }
    float GetTotalTrackDistance() override { return totalDistance; }
    std::vector<ITrafficCar*> GetTrafficCars() override
    {
        // The pointers lead into the traffic vector and hold until it grows, so a test fills
        // traffic before it places a roadblock.
        std::vector<ITrafficCar*> cars;
        for (FakeTrafficCar& car : traffic)
            cars.push_back(&car);
        return cars;
    }

    // Keyed by bare address; the fixture's actors list keeps these actors alive, so that an
    // address is not used again for another one.
    std::map<const cs::Actor*, float> slotDistance;
    std::vector<std::pair<float, int>> blockedAt;  // track distance, game-object flags
    std::vector<FakeTrafficCar> traffic;
    // One lap. A slot at 490 can therefore also be reached at 3490.
    float totalDistance = 3000.0f;
    int clearTests = 0;
    int distanceQueries = 0;
    int prepared = 0;
};

// Stands for a gadget by its owner and its slot index. The owner is a mere identity to compare,
// for which the tests pass the address of an int, or null for no driver.
class FakeGadget : public IRoadblockGadget {
public:
    explicit FakeGadget(const void* owner) : driver(owner) {}
    const void* GetDriver() const override { return driver; }
    unsigned GetSlotIndex() const override { return slot; }
    void OnRoadBlockHit(const cs::component_ptr<physics::RigidBodyComponent>& other, float speed) override
    {
        // Kept in order with the speed as it was handed over, so a test can check both who hit and
        // how the sign was treated.
        hits.push_back(std::make_pair(other.get(), speed));
    }
    unsigned slot = 0;
    std::vector<std::pair<const physics::RigidBodyComponent*, float>> hits;
    const void* driver;
};

class SpecialObjectManagerTest : public ::testing::Test {
protected:
    // The manager keeps this address. The race is declared before the manager and so outlives it,
    // and tests that want another race assign into the member instead of replacing it.
    SpecialObjectManagerTest() { manager.SetRace(&race); }

    // A prop actor carrying a special-object component of the given type.
    boost::shared_ptr<cs::Actor> AddObject(int type, float trackDistance)
    {
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"prop");
        const cs::component_ptr<cs::Component> component = SpecialObjectComponent::Create();
        actor->AddComponent(component);
        SpecialObjectComponent* special = cs::component_ptr_cast<SpecialObjectComponent>(component).get();
        // With no loader to read the type, it is set by hand, and before AddSpecialObject, which
        // decides by the type whether to keep the object.
        special->objectType = type;
        manager.AddSpecialObject(special);
        // Setting the distance after adding is early enough: the manager asks for it at
        // UpdateTrackDistances or at the first trigger that searches for a slot.
        race.slotDistance[actor.get()] = trackDistance;
        actors.push_back(actor);
        return actor;
    }

    FakeRace race;
    SpecialObjectManager manager;
    std::vector<boost::shared_ptr<cs::Actor>> actors;
    // Just the addresses of these two matter, as the drivers of gadgets.
    int driverA = 0;
    int driverB = 0;
};

TEST_F(SpecialObjectManagerTest, OnlyRoadblockSlotsAreKeptAndHidden)
{
    const boost::shared_ptr<cs::Actor> slot = AddObject(SpecialObjectComponent::kRoadblockSlot, 100.0f);
    const boost::shared_ptr<cs::Actor> other = AddObject(2, 200.0f);
    EXPECT_EQ(1u, manager.GetNumSlots());
    EXPECT_FALSE(slot->IsEnabled());
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_EQ(slot, manager.GetRoadBlockActor(0));
    // An index past the last slot gives an empty pointer, which the callers of a failed placement
    // rely on.
    EXPECT_FALSE(manager.GetRoadBlockActor(1));
}

TEST_F(SpecialObjectManagerTest, WithoutSlotsTheTriggerAnswersFalse)
{
    FakeGadget gadget(&driverA);
    float distance = -1.0f;
    unsigned slot = 99;
    // A failed trigger sets the index to the number of slots, here 0, which is one past the last,
    // and leaves the distance as it was. The odd starting values 99 and -1 make both visible.
    EXPECT_FALSE(manager.TriggerRoadBlock(&gadget, 500.0f, false, distance, slot));
    EXPECT_EQ(0u, slot);
    EXPECT_FLOAT_EQ(-1.0f, distance);
    EXPECT_EQ(0u, manager.GetNumRoadBlocks());
    EXPECT_FALSE(manager.ArePowerUpsActive(SpecialObjectManager::kRoadblock));
    // The gadget asks for the actor of the index it was handed back.
    EXPECT_FALSE(manager.GetRoadBlockActor(slot));
}

// A slot counts at its own distance and again one lap on, and the nearest candidate at least 150 m
// past the start wins. From 500 with slots at 100, 700 and 900 the bound is 650, so 700 wins; a
// slot at 490 wins as 3490. In the blocked lists, 1 marks a car and 2 a gadget object. When
// nothing qualifies, the answer is the number of slots: with the single slot at 700 blocked, that
// is 1.
TEST_F(SpecialObjectManagerTest, SlotChoice)
{
    const struct {
        const char* name;
        std::vector<float> slots;
        float from;
        bool backwards;
        std::vector<std::pair<float, int>> blocked;
        unsigned expected;
    } cases[] = {
        {"closest beyond the minimum", {100.0f, 700.0f, 900.0f}, 500.0f, false, {}, 1},
        {"exactly the minimum ahead qualifies", {650.0f, 900.0f}, 500.0f, false, {}, 0},
        {"a tie goes to the later slot", {800.0f, 800.0f}, 500.0f, false, {}, 1},
        {"just behind qualifies one lap later", {490.0f}, 500.0f, false, {}, 0},
        {"wrong way takes a smaller distance", {100.0f, 900.0f}, 500.0f, true, {}, 0},
        {"a car near the slot skips it", {700.0f, 900.0f}, 500.0f, false, {{600.0f, 1}}, 1},
        {"a gadget object near the slot skips it", {700.0f, 900.0f}, 500.0f, false, {{705.0f, 2}}, 1},
        {"a gadget object 11 m away does not", {700.0f, 900.0f}, 500.0f, false, {{711.0f, 2}}, 0},
        {"nothing qualifies", {700.0f}, 500.0f, false, {{700.0f, 1}}, 1},
    };
    for (const auto& c : cases) {
        FakeRace caseRace;
        caseRace.blockedAt = c.blocked;
        // Assigning keeps the address that the manager holds and wipes the distances and counters
        // of the case before.
        race = caseRace;
        manager.Clear();
        for (const float d : c.slots)
            AddObject(SpecialObjectComponent::kRoadblockSlot, d);
        // GetClosestRoadBlock is called directly here, so the distances are computed by hand
        // first; the trigger that searches does so by itself.
        manager.UpdateTrackDistances();
        EXPECT_EQ(c.expected, manager.GetClosestRoadBlock(c.from, 150.0f, c.backwards)) << c.name;
    }
}

TEST_F(SpecialObjectManagerTest, TheClearTestIsAskedOncePerSlot)
{
    AddObject(SpecialObjectComponent::kRoadblockSlot, 700.0f);
    manager.UpdateTrackDistances();
    // Starts the count at the search itself. One slot tested for two flags makes 2; asking again
    // for the candidate one lap on would make 4.
    race.clearTests = 0;
    // Both candidates (200 and 3200) qualify on distance.
    EXPECT_EQ(0u, manager.GetClosestRoadBlock(500.0f, 150.0f, false));
    EXPECT_EQ(2, race.clearTests);  // one per game-object flag
}

TEST_F(SpecialObjectManagerTest, APlacedRoadblockShowsItsSlotAndKeepsItUntilDisabled)
{
    const boost::shared_ptr<cs::Actor> actor = AddObject(SpecialObjectComponent::kRoadblockSlot, 700.0f);
    FakeGadget gadget(&driverA);
    float distance = 0.0f;
    unsigned slot = 99;
    // Both results are out parameters, and 99 and 0 cannot be mistaken for the expected 0 and 700.
    ASSERT_TRUE(manager.TriggerRoadBlock(&gadget, 500.0f, false, distance, slot));
    EXPECT_EQ(0u, slot);
    EXPECT_FLOAT_EQ(700.0f, distance);
    EXPECT_TRUE(actor->IsEnabled());
    EXPECT_TRUE(manager.IsSlotInUse(0));
    EXPECT_EQ(1, race.prepared);
    EXPECT_EQ(&gadget, manager.GetRoadBlock(0));
    EXPECT_TRUE(manager.ArePowerUpsActive(SpecialObjectManager::kRoadblock));

    FakeGadget second(&driverB);
    EXPECT_FALSE(manager.TriggerRoadBlock(&second, 500.0f, false, distance, slot)) << "a slot in use is not chosen";
    // The only slot is taken, so the index is again the number of slots, 1.
    EXPECT_EQ(1u, slot);

    // Takes the slot's actor rather than an index or the gadget, and frees the slot that the actor
    // belongs to.
    manager.DisableRoadBlock(actor);
    EXPECT_FALSE(actor->IsEnabled());
    EXPECT_FALSE(manager.IsSlotInUse(0));
    EXPECT_TRUE(manager.TriggerRoadBlock(&second, 500.0f, false, distance, slot));
    // Three triggers but one query: the first computes the distance and the other two use the
    // stored one.
    EXPECT_EQ(1, race.distanceQueries) << "distances are computed once";
}

TEST_F(SpecialObjectManagerTest, TrafficNearANewRoadblockIsMovedOn)
{
    AddObject(SpecialObjectComponent::kRoadblockSlot, 700.0f);
    // Cars closer than 20 m to the slot at 700 are moved 20 m on, so 680.1 becomes 700.1 and 719.9
    // becomes 739.9. The bounds are exclusive: at exactly 680 and 720 a car stays.
    const float distances[] = {680.1f, 719.9f, 680.0f, 720.0f, 400.0f};
    const float expected[] = {700.1f, 739.9f, 680.0f, 720.0f, 400.0f};
    for (const float d : distances)
        race.traffic.push_back(FakeTrafficCar(d));
    FakeGadget gadget(&driverA);
    float distance = 0.0f;
    unsigned slot = 0;
    // This overload takes the slot index from the caller instead of searching for one.
    ASSERT_TRUE(manager.TriggerRoadBlock(&gadget, distance, slot));
    for (size_t i = 0; i < race.traffic.size(); ++i)
        EXPECT_FLOAT_EQ(expected[i], race.traffic[i].pathDistance) << "car at " << distances[i];
}

// A refused trigger must leave nothing behind: no slot in use, no roadblock listed, the distance
// untouched and the index at the number of slots, 1.
TEST_F(SpecialObjectManagerTest, BadInputIsRefused)
{
    AddObject(SpecialObjectComponent::kRoadblockSlot, 700.0f);
    FakeGadget gadget(&driverA);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        IRoadblockGadget* gadget;
        float target;
    } cases[] = {
        {"no gadget", nullptr, 500.0f},
        {"NaN target", &gadget, nan},
        {"infinite target", &gadget, inf},
        {"negative infinite target", &gadget, -inf},
    };
    for (const auto& c : cases) {
        float distance = -1.0f;
        unsigned slot = 99;
        EXPECT_FALSE(manager.TriggerRoadBlock(c.gadget, c.target, false, distance, slot)) << c.name;
        EXPECT_EQ(1u, slot) << c.name;
        EXPECT_FLOAT_EQ(-1.0f, distance) << c.name;
        EXPECT_FALSE(manager.IsSlotInUse(0)) << c.name;
    }
    float distance = -1.0f;
    // There is one slot, so 7 names none; it is refused rather than brought into range.
    const unsigned outOfRange = 7;
    EXPECT_FALSE(manager.TriggerRoadBlock(&gadget, distance, outOfRange));
    EXPECT_FALSE(manager.TriggerOilSlick(nullptr));
    EXPECT_FALSE(manager.TriggerSpikeStrip(nullptr));
    EXPECT_EQ(0u, manager.GetNumRoadBlocks());
    // A start that is not a number finds no slot, which again reads as the number of slots.
    EXPECT_EQ(1u, manager.GetClosestRoadBlock(nan, 150.0f, false));
}

// Ending a gadget fills its place with the last one. After a, b and c are listed, ending a leaves
// c at 0 and b at 1, so an index into the list may name another gadget after an End call.
TEST_F(SpecialObjectManagerTest, GadgetListsKeepOnePerDriverAndEndBySwap)
{
    // The last gadget shares its driver with the first and so is not listed again, though the
    // trigger still answers true. A null driver does not keep the third one out.
    FakeGadget a(&driverA), b(&driverB), c(nullptr), again(&driverA);
    EXPECT_TRUE(manager.TriggerOilSlick(&a));
    EXPECT_TRUE(manager.TriggerOilSlick(&again)) << "still true when not listed again";
    EXPECT_TRUE(manager.TriggerOilSlick(&b));
    EXPECT_TRUE(manager.TriggerOilSlick(&c));
    ASSERT_EQ(3u, manager.GetNumOilSlicks());
    EXPECT_TRUE(manager.EndOilSlick(&a));
    EXPECT_EQ(&c, manager.GetOilSlick(0)) << "the former third moves to first";
    EXPECT_EQ(&b, manager.GetOilSlick(1));
    EXPECT_FALSE(manager.GetOilSlick(2));
    // Ending something that is not listed answers false. The two lists are separate: b is still an
    // oil slick here, but was not added as a spike strip.
    EXPECT_FALSE(manager.EndOilSlick(&a));
    EXPECT_FALSE(manager.EndSpikeStrip(&b));

    EXPECT_TRUE(manager.TriggerSpikeStrip(&a));
    EXPECT_TRUE(manager.TriggerSpikeStrip(&again));
    EXPECT_EQ(1u, manager.GetNumSpikeStrips());
}

// Tracked says whether the manager keeps a list for an id, active whether that list holds
// anything. With one spike strip placed, 5 is both, 1 and 4 are tracked but empty, and the other
// ids, -1 included, are neither.
TEST_F(SpecialObjectManagerTest, TrackedKinds)
{
    FakeGadget gadget(&driverA);
    manager.TriggerSpikeStrip(&gadget);
    const struct {
        int id;
        bool tracked;
        bool active;
    } cases[] = {{0, false, false}, {1, true, false}, {4, true, false}, {5, true, true}, {2, false, false}, {-1, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.tracked, manager.IsPowerUpTypeTracked(c.id)) << c.id;
        EXPECT_EQ(c.active, manager.ArePowerUpsActive(c.id)) << c.id;
    }
}

TEST_F(SpecialObjectManagerTest, ClearForgetsEverythingAndRecomputesDistances)
{
    AddObject(SpecialObjectComponent::kRoadblockSlot, 700.0f);
    FakeGadget gadget(&driverA);
    float distance = 0.0f;
    unsigned slot = 0;
    ASSERT_TRUE(manager.TriggerRoadBlock(&gadget, 500.0f, false, distance, slot));
    manager.TriggerOilSlick(&gadget);
    manager.Clear();
    EXPECT_EQ(0u, manager.GetNumSlots());
    EXPECT_FALSE(manager.ArePowerUpsActive(SpecialObjectManager::kRoadblock));
    EXPECT_FALSE(manager.ArePowerUpsActive(SpecialObjectManager::kOilSlick));
    // Placed at 800 rather than 700, so that a distance kept from before Clear would show. The two
    // queries in the end are one for each slot, the second because Clear dropped the stored
    // distances.
    AddObject(SpecialObjectComponent::kRoadblockSlot, 800.0f);
    ASSERT_TRUE(manager.TriggerRoadBlock(&gadget, 500.0f, false, distance, slot));
    EXPECT_FLOAT_EQ(800.0f, distance);
    EXPECT_EQ(2, race.distanceQueries);
}

// A rigid body in the collision group on the actor, which keeps it alive.
cs::component_ptr<physics::RigidBodyComponent> AddBody(const boost::shared_ptr<cs::Actor>& actor, int group)
{
    actor->AddComponent(physics::RigidBodyComponent::Create());
    const cs::component_ptr<physics::RigidBodyComponent> body = cs::component_ptr_cast<physics::RigidBodyComponent>(
        actor->GetComponent(physics::RigidBodyComponent::Type()));
    body->SetCollisionGroup(static_cast<int16_t>(group));
    return body;
}

// Builds the event as the own body receives it: that body is bodyA and the one it met is bodyB.
// The speed goes in with its sign.
physics::OnCollisionEnterEvent Touch(const cs::component_ptr<physics::RigidBodyComponent>& own,
                                     const cs::component_ptr<physics::RigidBodyComponent>& other, float speed)
{
    physics::OnCollisionEnterEvent event;
    event.info.bodyA = own;
    event.info.bodyB = other;
    event.info.relativeNormalVelocity = speed;
    return event;
}

TEST_F(SpecialObjectManagerTest, ARaceCarHittingAPlacedRoadblockIsReported)
{
    // Takes index 0, so that the slot under test is index 1 and a match that merely fell back to
    // the first slot would fail.
    AddObject(SpecialObjectComponent::kRoadblockSlot, 500.0f);
    const boost::shared_ptr<cs::Actor> slotActor = AddObject(SpecialObjectComponent::kRoadblockSlot, 700.0f);
    const boost::shared_ptr<cs::Actor> barrier = boost::make_shared<cs::Actor>(L"barrier");
    slotActor->AddChild(barrier);
    // The body sits on a child of the slot's actor, not on the actor itself, so finding the slot
    // means going up from the barrier to its parent.
    const cs::component_ptr<physics::RigidBodyComponent> prop = AddBody(barrier, CollisionGroup::GadgetObjects);
    const boost::shared_ptr<cs::Actor> carActor = boost::make_shared<cs::Actor>(L"car");
    const boost::shared_ptr<cs::Actor> trafficActor = boost::make_shared<cs::Actor>(L"traffic");
    const cs::component_ptr<physics::RigidBodyComponent> car = AddBody(carActor, CollisionGroup::DriverCars);
    const cs::component_ptr<physics::RigidBodyComponent> traffic = AddBody(trafficActor, CollisionGroup::TrafficCars);

    FakeGadget first(&driverA);
    first.slot = 5;  // a failed placement left an out-of-range index
    FakeGadget gadget(&driverB);
    gadget.slot = 1;
    float distance = 0.0f;
    // This gadget stands on slot 0 but reports 5, past the two slots there are. It must neither
    // match the hit on slot 1 nor get in the way of the one that does.
    ASSERT_TRUE(manager.TriggerRoadBlock(&first, distance, 0u));
    ASSERT_TRUE(manager.TriggerRoadBlock(&gadget, distance, gadget.slot));

    int index = -1;
    EXPECT_TRUE(manager.IsRoadblockCollision(prop, index));
    EXPECT_EQ(1, index);
    EXPECT_FALSE(manager.IsRoadblockCollision(car, index)) << "a body without parent matches nothing";

    // Delivered through the prop's own events component, where the placement registered the manager.
    ASSERT_TRUE(prop->GetEventsComponent());
    EXPECT_FALSE(prop->GetEventsComponent()->OnEvent(Touch(prop, car, -7.5f))) << "never consumed";
    // The traffic car's touch and the stay event below are delivered too but not reported: the
    // single hit is the race car's first touch, with -7.5 passed on as 7.5.
    EXPECT_FALSE(prop->GetEventsComponent()->OnEvent(Touch(prop, traffic, 9.0f)));
    physics::OnCollisionStayEvent stay;
    stay.info.bodyA = prop;
    stay.info.bodyB = car;
    EXPECT_FALSE(prop->GetEventsComponent()->OnEvent(stay));
    ASSERT_EQ(1u, gadget.hits.size());
    EXPECT_EQ(car.get(), gadget.hits[0].first);
    EXPECT_FLOAT_EQ(7.5f, gadget.hits[0].second);
    EXPECT_TRUE(first.hits.empty());
}

// ---------------------------------------------------------------- standing on the road

using Vectormath::Aos::Vector3;
using support::SceneActor;
using support::SceneRecord;

// A transform record without rotation or scaling. The translation is relative to the parent actor:
// a plank at (4, -3, 0) under a barrier at (1, 6, 1) stands at (5, 3, 1) in the world.
SceneRecord Place(float x, float y, float z)
{
    return SceneRecord("TransformComponent")
        .Object("LocalTranslation", SceneRecord().Float("x", x).Float("y", y).Float("z", z))
        .Object("LocalRotation", SceneRecord().Float("yaw", 0.0f).Float("pitch", 0.0f).Float("roll", 0.0f))
        .Object("LocalScale", SceneRecord().Float("x", 1.0f).Float("y", 1.0f).Float("z", 1.0f));
}

// In Bullet a mass of 0 makes a body static, which is how the ground gets its fixed place.
SceneRecord Body(float mass, int group)
{
    return SceneRecord("RigidBodyComponent").Float("Mass", mass).Int("CollisionGroup", group);
}

// Takes half sizes: (20, 0.5, 20) is a slab 40 m square and 1 m thick.
SceneRecord Box(float x, float y, float z)
{
    return SceneRecord("BoxColliderComponent").Vector("HalfExtents", x, y, z);
}

// The road's top (m) and the height a box of half height 0.5 comes to: the
// swept-test box is the collider shrunk by 5 cm, its bottom 0.1 above the road.
constexpr float kRoadTop = 2.0f;
// 2.0 + 0.1 + 0.45 = 2.55. The 0.45 is the half height of 0.5 less the 5 cm by which the box is
// shrunk.
constexpr float kStandingY = kRoadTop + 0.1f + 0.45f;

// A race scene over a track scene without height maps: the ground is a
// static box of the ground group, 40 m square, under the origin.
class SnapToTrackTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        // The types that the records name must be known before Load runs.
        for (const cs::ComponentType* type :
             {cs::transforms::TransformComponent::Type(), physics::RigidBodyComponent::Type(),
              physics::BoxColliderComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
    }
    void TearDown() override
    {
        // The race scene refers to the loaded scene, so it is let go before the base class takes
        // that down.
        m_Race.reset();
        TrackSceneTest::TearDown();
    }

    void LoadRoad(const std::vector<SceneActor>& props)
    {
        // The slab's centre goes half its thickness under the road's top: 2.0 - 0.5 = 1.5.
        std::vector<SceneActor> actors = {{"ground",
                                           {Place(0.0f, kRoadTop - 0.5f, 0.0f),
                                            Body(0.0f, CollisionGroup::TrackGround), Box(20.0f, 0.5f, 20.0f)},
                                           {}}};
        actors.insert(actors.end(), props.begin(), props.end());
        ASSERT_TRUE(Load(actors));
        // Made after Load, once m_Scene is the new scene, so a test that loads several roads gets
        // a race scene for each.
        m_Race = boost::make_shared<layers::ZARNScene>();
        m_Race->SetScene(m_Scene);
    }

    // Finds the actor by way of its rigid body, so the path must name an actor that has one;
    // otherwise the result is empty.
    boost::shared_ptr<cs::Actor> Actor(const wchar_t* path)
    {
        physics::RigidBodyComponent* body = Find<physics::RigidBodyComponent>(path);
        return body ? body->GetActor() : boost::shared_ptr<cs::Actor>();
    }

    // Reads the physics body, not the actor's transform. A body that is not found gives -1000 on
    // all axes, far from any expected place, so that the test fails on the comparison instead of
    // on a null pointer.
    Vector3 BodyAt(const wchar_t* path)
    {
        physics::RigidBodyComponent* body = Find<physics::RigidBodyComponent>(path);
        return body ? body->GetWorldTransform().getTranslation() : Vector3(-1000.0f);
    }

    boost::shared_ptr<layers::ZARNScene> m_Race;
};

TEST_F(SnapToTrackTest, APropAuthoredAboveOrBelowTheRoadEndsStandingOnIt)
{
    // The starts lie above, inside and below the slab, whose underside is at 1.0, so the ground
    // has to be found even for a prop that begins beneath it. The last case begins at the goal and
    // must not drift.
    const struct {
        const char* name;
        float y;
    } cases[] = {{"far above", 9.0f}, {"sunk into the road", 0.5f}, {"below the ground", -4.0f},
                 {"already standing", kStandingY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadRoad({{"cone", {Place(3.0f, c.y, -7.0f), Body(1.0f, CollisionGroup::KnockOverProps), Box(0.5f, 0.5f, 0.5f)},
                   {}}});
        SpecialObjectManager::SnapToTrack(Actor(L"/cone"), m_Race);
        const Vector3 at = BodyAt(L"/cone");
        EXPECT_FLOAT_EQ(3.0f, at.getX());
        EXPECT_NEAR(kStandingY, at.getY(), 1e-4f);
        EXPECT_FLOAT_EQ(-7.0f, at.getZ());
        // The actor follows its body.
        EXPECT_NEAR(kStandingY, Actor(L"/cone")->GetTransformComponent()->GetWorldPosition().getY(), 1e-4f);
    }
}

TEST_F(SnapToTrackTest, EveryBodyOfTheActorAndItsDescendantsStandsOnTheRoad)
{
    // The barrier's swept box spans its own box and the plank's (its
    // collider is a descendant's), from 3.45 below the body to 0.95 above:
    // off the body's centre, and the body stands by the box's bottom.
    LoadRoad({{"barrier",
               {Place(1.0f, 6.0f, 1.0f), Body(1.0f, CollisionGroup::GadgetObjects), Box(2.0f, 1.0f, 0.5f)},
               {{"plank",
                 {Place(4.0f, -3.0f, 0.0f), Body(1.0f, CollisionGroup::GadgetObjects), Box(0.5f, 0.5f, 0.5f)},
                 {}}}}});
    // At (5, 3, 1) before the snap. Just the height may change, so x and z are compared with these
    // values afterwards.
    const Vector3 plankBefore = BodyAt(L"/barrier/plank");
    SpecialObjectManager::SnapToTrack(Actor(L"/barrier"), m_Race);
    // The plank's centre is 3 below the barrier's and its shrunk half height 0.45, which puts the
    // bottom of the joint box 3.45 under the barrier's body: 2.0 + 0.1 + 3.45 = 5.55.
    EXPECT_NEAR(kRoadTop + 0.1f + 3.45f, BodyAt(L"/barrier").getY(), 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, BodyAt(L"/barrier").getX());
    const Vector3 plank = BodyAt(L"/barrier/plank");
    // Three down to 2.55 is 0.45, as far as the barrier came down from 6.0 to 5.55.
    EXPECT_NEAR(kStandingY, plank.getY(), 1e-4f);
    EXPECT_FLOAT_EQ(plankBefore.getX(), plank.getX());
    EXPECT_FLOAT_EQ(plankBefore.getZ(), plank.getZ());
}

TEST_F(SnapToTrackTest, ABodyWithNoGroundUnderItStaysWithALogLine)
{
    // The stray hangs at x 3 + 100 = 103, while the ground ends at 20. It also sits 5 above the
    // cone, so it does not lower the bottom of the cone's box, and the cone still comes to 2.55.
    LoadRoad({{"cone", {Place(3.0f, 5.0f, -7.0f), Body(1.0f, CollisionGroup::KnockOverProps), Box(0.5f, 0.5f, 0.5f)},
               {{"stray",
                 {Place(100.0f, 5.0f, 0.0f), Body(1.0f, CollisionGroup::KnockOverProps), Box(0.5f, 0.5f, 0.5f)},
                 {}}}},
              // Props and walls are not the road: a cone on top of another is not on the road.
              {"stacked", {Place(3.0f, 8.0f, -7.0f), Body(1.0f, CollisionGroup::TrackWalls), Box(0.5f, 0.5f, 0.5f)},
               {}}});
    // Taken before the snap: the stray must keep this place although its parent, the cone, moves.
    const Vector3 stray = BodyAt(L"/cone/stray");
    const std::string log =
        qx::testsupport::CapturedStderr([&] { SpecialObjectManager::SnapToTrack(Actor(L"/cone"), m_Race); });
    EXPECT_NE(std::string::npos, log.find("no ground under")) << log;
    EXPECT_NEAR(kStandingY, BodyAt(L"/cone").getY(), 1e-4f) << "the ray passes the wall above";
    EXPECT_FLOAT_EQ(stray.getX(), BodyAt(L"/cone/stray").getX());
    EXPECT_FLOAT_EQ(stray.getY(), BodyAt(L"/cone/stray").getY());
}

TEST_F(SnapToTrackTest, BadInputIsRefusedWithALogLine)
{
    LoadRoad({{"cone", {Place(3.0f, 5.0f, -7.0f), Body(1.0f, CollisionGroup::KnockOverProps), Box(0.5f, 0.5f, 0.5f)},
               {}}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Vector3 position;
    } positions[] = {{"NaN x", Vector3(nan, 5.0f, 0.0f)},
                     {"NaN y", Vector3(0.0f, nan, 0.0f)},
                     {"infinite z", Vector3(0.0f, 5.0f, -inf)}};
    for (const auto& c : positions) {
        SCOPED_TRACE(c.name);
        // An unlikely height, so that a refused call which wrote to the output would be noticed.
        float height = -3.0f;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { EXPECT_FALSE(SpecialObjectManager::GetGroundHeight(*m_Race, c.position, height)); });
        EXPECT_NE(std::string::npos, log.find("refused")) << log;
        EXPECT_EQ(-3.0f, height);
    }

    // A body knocked to a non-finite place by the solver is not moved further.
    physics::RigidBodyComponent* body = Find<physics::RigidBodyComponent>(L"/cone");
    ASSERT_TRUE(body);
    // Written straight into the Bullet body, past the component's own setters, as a solver step
    // would do it.
    body->GetBody()->getWorldTransform().setOrigin(btVector3(nan, 5.0f, -7.0f));
    std::string log =
        qx::testsupport::CapturedStderr([&] { SpecialObjectManager::SnapToTrack(Actor(L"/cone"), m_Race); });
    EXPECT_NE(std::string::npos, log.find("non-finite")) << log;
    // The component still answers with the height from the last good place, 5; a snap would have
    // made it 2.55.
    EXPECT_FLOAT_EQ(5.0f, BodyAt(L"/cone").getY());

    // One call lacks the actor and the other the race scene. Both must return without touching the
    // cone, and the log must name the missing race scene.
    log = qx::testsupport::CapturedStderr([&] {
        SpecialObjectManager::SnapToTrack(boost::shared_ptr<cs::Actor>(), m_Race);
        SpecialObjectManager::SnapToTrack(Actor(L"/cone"), boost::shared_ptr<layers::ZARNScene>());
    });
    EXPECT_NE(std::string::npos, log.find("no race scene")) << log;
}

TEST_F(SnapToTrackTest, ASlotWithoutTrackHasNoDistance)
{
    LoadRoad({{"slot", {Place(3.0f, 5.0f, -7.0f), Body(1.0f, CollisionGroup::GadgetObjects), Box(0.5f, 0.5f, 0.5f)},
               {}}});
    // The scene holds a road body but no race track to measure along, so the call answers false
    // and the 42 must survive.
    float distance = 42.0f;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { EXPECT_FALSE(SpecialObjectManager::GetSlotTrackDistance(Actor(L"/slot"), m_Race, distance)); });
    EXPECT_NE(std::string::npos, log.find("no race track")) << log;
    EXPECT_EQ(42.0f, distance);
}

// Unlike Clear, this forgets who uses the slots but keeps the slots themselves: both are still
// there afterwards, while the roadblock, the oil slick and the spike strip are gone.
TEST_F(SpecialObjectManagerTest, ClearingTheUsersFreesEverySlotAndKeepsTheSlots)
{
    AddObject(SpecialObjectComponent::kRoadblockSlot, 100.0f);
    AddObject(SpecialObjectComponent::kRoadblockSlot, 400.0f);
    FakeGadget roadblock(&driverA);
    FakeGadget slick(&driverA);
    FakeGadget strip(&driverB);
    float distance = 0.0f;
    unsigned slot = 0;
    ASSERT_TRUE(manager.TriggerRoadBlock(&roadblock, 0.0f, false, distance, slot));
    manager.TriggerOilSlick(&slick);
    manager.TriggerSpikeStrip(&strip);

    manager.ClearUsers();
    EXPECT_EQ(0u, manager.GetNumRoadBlocks());
    EXPECT_EQ(0u, manager.GetNumOilSlicks());
    EXPECT_EQ(0u, manager.GetNumSpikeStrips());
    EXPECT_EQ(2u, manager.GetNumSlots());
    // Asks about whichever slot the trigger chose, so the test does not depend on which of the two
    // that was.
    EXPECT_FALSE(manager.IsSlotInUse(slot));
    // With the list empty, index 0 names no placed roadblock, so there is no distance to give.
    EXPECT_FALSE(manager.GetRoadBlockTrackDistance(0, distance));
    // The slot is free for the next race.
    EXPECT_TRUE(manager.TriggerRoadBlock(&roadblock, 0.0f, false, distance, slot));
    EXPECT_EQ(1u, manager.GetNumRoadBlocks());
}


}  // namespace
}  // namespace track
}  // namespace zarn
