/*
 * Drives the traffic manager through a rig with an oval road, a player and a pool of seven cars,
 * and checks when cars spawn, brake, retire and return to the pool. Most tests set the tweak
 * distances, build a manager, put the player on the road, enable traffic and step Update, then
 * read car states and the spawn timer. The look-ahead tests mostly place cars by hand and call
 * that one pass directly, so that nothing moves between setup and check. The tweaks are shared by
 * the whole process, so the fixture saves and restores them. The last test runs the same scenario
 * on two fresh rigs and expects identical results.
 */
#include "zarn/traffic/TrafficManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TrafficRig.h"
#include "qx/Color.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace traffic {
namespace {

using namespace traffictest;

// Holds the rig and the manager under test, with helpers that put the player and the cars at exact
// road positions. The manager is left empty by SetUp, because each test needs its own population,
// delays or prefabs at construction.
class TrafficManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.Load());
        // Saved in the order in which SetDistances takes its arguments, so TearDown can hand the
        // values straight back.
        const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        m_Saved[0] = tweaks.m_TrafficSpawnDistanceMinimum;
        m_Saved[1] = tweaks.m_TrafficSpawnDistanceMaximum;
        m_Saved[2] = tweaks.m_TrafficRespawnDistance;
    }
    void TearDown() override
    {
        SetDistances(m_Saved[0], m_Saved[1], m_Saved[2]);
    }

    // Distances are in metres ahead of or away from the player. Equal minimum and maximum pin the
    // spawn to a single place.
    static void SetDistances(float spawnMinimum, float spawnMaximum, float respawn)
    {
        debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        tweaks.m_TrafficSpawnDistanceMinimum = spawnMinimum;
        tweaks.m_TrafficSpawnDistanceMaximum = spawnMaximum;
        tweaks.m_TrafficRespawnDistance = respawn;
    }
    // The player's coordinate set exactly (the projection of a placed
    // player lands a few millimetres off).
    void PlayerAt(float distance, CarDirection direction, float offset = 0.0f)
    {
        rig.PlacePlayer(distance, direction, offset);
        // Must follow PlacePlayer, which sets a coordinate of its own. Tests on an exact limit,
        // such as 110 - 10 = 100 m, would fail by those millimetres.
        rig.Player()->GetTrackPositionComponent()->pathCoordinate = track::TrackSplineCoordinate(distance, offset);
    }
    // A copy in pool order, taken at the time of the call; it does not follow later state changes.
    std::vector<CarPtr> Active() const
    {
        std::vector<CarPtr> active;
        for (const CarPtr& car : manager->GetCars()) {
            if (TrafficManager::IsActive(*car))
                active.push_back(car);
        }
        return active;
    }
    void Update(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            manager->Update(qx::Timestep(kStepMs), rig.Player());
    }
    // A pool car put on the road by hand, as a spawn would.
    static void Place(const CarPtr& car, const track::TrackSplineCoordinate& at, CarDirection direction,
                      const cs::component_ptr<track::PathComponent>& path, float speed = 79.0f)
    {
        // Path, player direction and speed are all set before SpawnCar puts the car on the road.
        // Afterwards the car is Driving at the given coordinate, whatever the spawn timer and the
        // population say.
        car->SetCurrentPath(path);
        car->SetPlayerDirection(kForwards);
        car->SetSpeed(speed, 25.0f);
        car->SpawnCar(at, direction);
    }
    // Both switches are needed: spawningEnabled is false on a new manager, and SetTrafficEnabled
    // alone is not relied on to set it.
    void Enable()
    {
        manager->SetTrafficEnabled(true);
        manager->spawningEnabled = true;
    }

    // Declared before the manager, so it is destroyed after it; the manager is built from the
    // rig's scene, world and services.
    TrafficRig rig;
    boost::shared_ptr<TrafficManager> manager;

private:
    float m_Saved[3] = {};
};

TEST_F(TrafficManagerTest, SevenCarsAreBuiltAtLoadInPrefabOrderHiddenIdleAndKinematic)
{
    manager = rig.MakeManager(2, 1.0f, 2.0f);
    ASSERT_EQ(7u, manager->GetCars().size());
    ASSERT_EQ(7u, manager->GetTrafficDrivers().size());
    EXPECT_FALSE(manager->spawningEnabled);
    ASSERT_EQ(1u, manager->GetLaneOffsets().size());
    // A single lane offset is kept, as a positive distance; the sign is applied per car when it
    // spawns.
    EXPECT_FLOAT_EQ(1.7f, manager->GetLaneOffsets()[0]);
    for (size_t i = 0; i < manager->GetCars().size(); ++i) {
        const CarPtr& car = manager->GetCars()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(qx::String(TrafficManager::kPrefabPaths[i]), car->GetActor()->GetName());
        // Cars and drivers are the same objects in the same order, so an index into one list is
        // valid for the other.
        EXPECT_EQ(car, manager->GetTrafficDrivers()[i]);
        ExpectPooled(*car);
        // These 3 seconds set the braking reach used by the look-ahead tests.
        EXPECT_FLOAT_EQ(3.0f, car->GetSecondsToLookAhead());
        EXPECT_TRUE(car->GetController());
    }
    // Each car is one of the scene's drivers, so the scene steps it.
    EXPECT_EQ(7, rig.Scene()->GetDriverCount());
}

TEST_F(TrafficManagerTest, APrefabThatDoesNotLoadIsLeftOutAndTheOthersKeepTheirOrder)
{
    // Set before MakeManager, because the prefabs are loaded while the manager is constructed.
    rig.missing = {TrafficManager::kPrefabPaths[1], TrafficManager::kPrefabPaths[6]};
    manager = rig.MakeManager(2, 1.0f, 2.0f);
    ASSERT_EQ(5u, manager->GetCars().size());
    // The gaps close up: without prefabs 1 and 6 the pool has five cars, and pool index 1 holds
    // prefab 2. A pool index is therefore not always a prefab index.
    const int expected[] = {0, 2, 3, 4, 5};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(qx::String(TrafficManager::kPrefabPaths[expected[i]]), manager->GetCars()[i]->GetActor()->GetName());
}

TEST_F(TrafficManagerTest, BadSettingsAreRefusedToNoTrafficOrNoDelay)
{
    // A population of -3 becomes 0, and the delays come with the minimum 5 above the maximum 1.
    // The manager must still be usable, so it is enabled and stepped 30 times.
    manager = boost::make_shared<TrafficManager>(rig.Scene()->GetTrackComponent(), rig.Scene(), rig.World(), -3, 5.0f,
                                                 1.0f, rig.Services());
    EXPECT_EQ(0, manager->GetPopulation());
    PlayerAt(10.0f, kForwards);
    Enable();
    Update(30);
    EXPECT_TRUE(Active().empty());
}

TEST_F(TrafficManagerTest, NoCarSpawnsWithPopulationZeroOrBeforeTrafficIsEnabled)
{
    struct Case {
        const char* name;
        int population;
        bool enabled;
    };
    const Case cases[] = {{"population 0", 0, true}, {"not enabled", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With both delays at 0 the timer cannot be what holds the spawn back, so only the
        // population or the missing Enable can explain an empty road.
        manager = rig.MakeManager(c.population, 0.0f, 0.0f);
        PlayerAt(10.0f, kForwards);
        if (c.enabled)
            Enable();
        Update(60);
        EXPECT_TRUE(Active().empty());
    }
}

// Forwards from 10 m, the range is 290 to 330 m, so anything past 308 m comes out at 0 to 22 m.
// Backwards from 290 m it is 10 down to -30 m, and the negative part wraps to the far end.
TEST_F(TrafficManagerTest, SpawnsComeAheadOfThePlayerAtTheSpeedOfTheirDirectionWrappingOnce)
{
    const float length = rig.PathLength();
    struct Case {
        const char* name;
        CarDirection player;
        float at;
    };
    const Case cases[] = {{"player along the road", kForwards, 10.0f}, {"player against the road", kBackwards, 290.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = rig.MakeManager(1, 5.0f, 6.0f);
        // Off to the side, so that no oncoming car brakes for the player.
        PlayerAt(c.at, c.player, 6.0f);
        Enable();
        // A new manager's timer starts at 0, so the first update already spawns.
        Update();
        const std::vector<CarPtr> active = Active();
        ASSERT_EQ(1u, active.size());
        const CarPtr& car = active[0];
        // 280-320 m ahead in the player's direction, wrapped once onto the
        // 308 m loop; the car has made one move since.
        EXPECT_GE(car->GetPathDistance(), 0.0f);
        EXPECT_LE(car->GetPathDistance(), length);
        // Undoes the wrap. A car found at 5 m with the player at 10 m gives -5, which is below
        // 200, so 308 is added and the drawn distance is 303 m. The limits leave 1 m on each side
        // for the car's one move.
        float drawn = c.player == kForwards ? car->GetPathDistance() - c.at : c.at - car->GetPathDistance();
        if (drawn < 200.0f)
            drawn += length;
        EXPECT_GE(drawn, 279.0f);
        EXPECT_LE(drawn, 321.0f);
        // A car going the player's way gets the full 79 km/h, an oncoming one a fifth of it, 15.8
        // km/h. The test accepts either direction, as the manager picks it.
        const float speed = car->GetDirection() == c.player ? 79.0f : 15.8f;
        EXPECT_NEAR(speed, car->GetLaneSpeed(), 1e-3f);
        // The lane offset's side follows the car's direction.
        EXPECT_EQ(car->GetDirection() == kForwards, car->GetOffset() > 0.0f);
        EXPECT_NEAR(1.7f, std::fabs(car->GetOffset()), 0.25f);
        // The timer restarted within the respawn delays.
        EXPECT_GE(manager->GetSpawnTimer(), 5.0f);
        EXPECT_LT(manager->GetSpawnTimer(), 6.0f);
    }
}

TEST_F(TrafficManagerTest, OnlyOneActiveCarDrivesAlongTheRoadAtATime)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        // The nearest spawn distance moves from 50 to 110 m in steps of 20, so the four runs draw
        // different places.
        SetDistances(50.0f + 20.0f * static_cast<float>(run), 150.0f, 140.0f);
        manager = rig.MakeManager(5, 0.0f, 0.0f);
        PlayerAt(10.0f, kForwards);
        Enable();
        Update(20);
        const std::vector<CarPtr> active = Active();
        // At least two cars are needed, otherwise one forward car would prove nothing about the
        // limit.
        ASSERT_GE(active.size(), 2u);
        int forwards = 0;
        for (const CarPtr& car : active)
            forwards += car->GetDirection() == kForwards ? 1 : 0;
        EXPECT_EQ(1, forwards);
    }
}

TEST_F(TrafficManagerTest, ACarExactlyAtTheRespawnDistanceStaysAndOneBeyondIsTakenBack)
{
    // The player is at 10 m and the car at 110 m, so the gap equals the respawn distance of 100 m
    // exactly.
    SetDistances(280.0f, 320.0f, 100.0f);
    manager = rig.MakeManager(1, 2.0f, 4.0f);
    PlayerAt(10.0f, kForwards);
    Enable();
    const CarPtr car = manager->GetCars()[2];
    Place(car, track::TrackSplineCoordinate(110.0f, 1.7f), kForwards, rig.MainPath());
    // A spawn is about to happen (timer 0, population not reached).
    Update();
    // The distance is tested before the car moves: at 100 m it stays, then drives on. The second
    // update finds it about 0.7 m too far and retires it.
    EXPECT_EQ(TrafficDriver::Driving, car->GetState());
    EXPECT_GT(car->GetPathDistance(), 110.0f);
    EXPECT_EQ(1u, Active().size());
    Update();
    EXPECT_EQ(TrafficDriver::Retiring, car->GetState());
    EXPECT_FALSE(car->GetActor()->IsEnabled());
    // Taking a car back restarts the spawn timer too, within the same 2 to 4 second delays as a
    // spawn.
    EXPECT_GE(manager->GetSpawnTimer(), 2.0f);
    EXPECT_LT(manager->GetSpawnTimer(), 4.0f);
    // Retiring lasts until the next update, and only then is the car Idle and free to be picked
    // again.
    Update();
    EXPECT_EQ(TrafficDriver::Idle, car->GetState());
}

TEST_F(TrafficManagerTest, WithThePlayerOffTheTrackNothingSpawnsOrRetiresButCarsMove)
{
    // A respawn distance of 50 m, zero delays and room for four cars: with a player on the track,
    // spawns would be due at once.
    SetDistances(280.0f, 320.0f, 50.0f);
    manager = rig.MakeManager(4, 0.0f, 0.0f);
    Enable();
    const CarPtr car = manager->GetCars()[0];
    Place(car, track::TrackSplineCoordinate(200.0f, 1.7f), kForwards, rig.MainPath());
    rig.TakePlayerOffTrack();
    ASSERT_FALSE(rig.Player()->IsOnTrack());
    Update(10);
    EXPECT_EQ(1u, Active().size());
    EXPECT_EQ(TrafficDriver::Driving, car->GetState());
    // 79 km/h is 21.94 m/s, or 0.7242 m in a step of 33 ms, so ten steps bring the car to 207.242
    // m.
    EXPECT_NEAR(200.0f + 10.0f * 0.7242f, car->GetPathDistance(), 1e-2f);
    // No player at all: the same.
    manager->Update(qx::Timestep(kStepMs), boost::shared_ptr<car::RaycastDriver>());
    EXPECT_EQ(1u, Active().size());
}

TEST_F(TrafficManagerTest, ACandidateNearTheRoadblockOrOverAnyPoolCarIsRefusedAndTheSpawnWaits)
{
    // One spawn distance only, 100 m ahead of the player.
    SetDistances(100.0f, 100.0f, 140.0f);
    // Set before the manager is built, so that the pool cars get this size. At 4 m, a hidden car
    // at offset 0 is still in the way of a spawn in the lane 1.7 m to the side.
    rig.shape.radius = 4.0f;
    struct Case {
        const char* name;
        bool roadblock;
        bool hiddenCars;
    };
    const Case cases[] = {{"roadblock 0 within 20 m", true, false}, {"hidden pool cars at the spot", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = rig.MakeManager(1, 3.0f, 4.0f);
        PlayerAt(10.0f, kForwards);
        rig.hasRoadblock = c.roadblock;
        // The only candidate is at 10 + 100 = 110 m, which is 15 m from this roadblock and so
        // inside the 20 m limit.
        rig.roadblockDistance = 125.0f;
        if (c.hiddenCars) {
            // Two hidden cars left there by an earlier run: whichever car is
            // picked, the other one is in the way.
            for (int i = 0; i < 2; ++i) {
                Place(manager->GetCars()[i], track::TrackSplineCoordinate(110.0f, 0.0f), kForwards, rig.MainPath());
                // A car reaches Idle by way of Retiring. Neither step clears its road coordinate,
                // which is why a hidden car can still block the spot.
                manager->GetCars()[i]->StateTransition(TrafficDriver::Retiring);
                manager->GetCars()[i]->StateTransition(TrafficDriver::Idle);
            }
        }
        Enable();
        Update(3);
        EXPECT_TRUE(Active().empty());
        // A refused try does not restart the timer. It stays at 0, so the next update tries again
        // instead of waiting out another delay.
        EXPECT_EQ(0.0f, manager->GetSpawnTimer());
        // Clear the way: the next update spawns.
        rig.hasRoadblock = false;
        if (c.hiddenCars) {
            for (int i = 0; i < 2; ++i)
                manager->GetCars()[i]->MoveAlongSpline(50.0f);
        }
        Update();
        EXPECT_EQ(1u, Active().size());
        EXPECT_GE(manager->GetSpawnTimer(), 3.0f);
    }
}

TEST_F(TrafficManagerTest, TheLookAheadBrakesForWhatIsAheadWithinItsReach)
{
    // Population 0 keeps the manager from adding cars; the pool is still built, so cars can be
    // placed by hand.
    manager = rig.MakeManager(0, 0.0f, 0.0f);
    const cs::component_ptr<track::PathComponent>& path = rig.MainPath();
    // 150 m ahead of the car under test, so beyond its reach: any braking comes from the other
    // car.
    PlayerAt(250.0f, kForwards);
    struct Case {
        const char* name;
        float obstacleAt;
        float obstacleOffset;
        // Only a Braking or Crashed car is an obstacle. One that is Driving 60 m ahead is ignored,
        // even in the same lane.
        TrafficDriver::CarState obstacleState;
        CarDirection direction;
        bool brakes;
    };
    // Reach at 79 km/h: 79 / 3.6 x 3 = 65.83 m.
    const Case cases[] = {
        {"braking car 60 m ahead", 160.0f, 2.0f, TrafficDriver::Braking, kForwards, true},
        {"crashed car 60 m ahead", 160.0f, 2.0f, TrafficDriver::Crashed, kForwards, true},
        {"driving car 60 m ahead", 160.0f, 2.0f, TrafficDriver::Driving, kForwards, false},
        {"braking car 70 m ahead", 170.0f, 2.0f, TrafficDriver::Braking, kForwards, false},
        {"braking car behind", 90.0f, 2.0f, TrafficDriver::Braking, kForwards, false},
        {"braking car beside, not overlapping", 160.0f, -2.5f, TrafficDriver::Braking, kForwards, false},
        {"against the road the gap is reversed", 40.0f, 2.0f, TrafficDriver::Braking, kBackwards, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CarPtr a = manager->GetCars()[0];
        const CarPtr b = manager->GetCars()[1];
        Place(a, track::TrackSplineCoordinate(100.0f, 2.0f), c.direction, path);
        Place(b, track::TrackSplineCoordinate(c.obstacleAt, c.obstacleOffset), kForwards, path);
        if (c.obstacleState == TrafficDriver::Crashed)
            b->StateTransition(TrafficDriver::Crashed);
        else
            b->StateTransition(c.obstacleState);
        // Called on its own, without Update, so the cars are judged exactly where they were
        // placed.
        manager->UpdateLookAheadCarCollisions(rig.Player()->GetTrackPositionComponent(), 1.5f);
        EXPECT_EQ(c.brakes ? TrafficDriver::Braking : TrafficDriver::Driving, a->GetState());
        // Both cars go back to the pool in two steps, ready for Place to use them again in the
        // next case.
        a->StateTransition(TrafficDriver::Retiring);
        b->StateTransition(TrafficDriver::Retiring);
        a->StateTransition(TrafficDriver::Idle);
        b->StateTransition(TrafficDriver::Idle);
    }
}

TEST_F(TrafficManagerTest, ThePlayerAndTheRoadblockAreObstaclesAndASlowCarStillLooks20KmhAhead)
{
    manager = rig.MakeManager(0, 0.0f, 0.0f);
    const CarPtr a = manager->GetCars()[0];
    const cs::component_ptr<track::PathComponent>& path = rig.MainPath();

    Place(a, track::TrackSplineCoordinate(100.0f, 2.0f), kForwards, path);
    // 50 m ahead and 1 m to the side, inside the 65.83 m reach and close enough to overlap.
    PlayerAt(150.0f, kForwards, 1.0f);
    manager->UpdateLookAheadCarCollisions(rig.Player()->GetTrackPositionComponent(), 1.5f);
    EXPECT_EQ(TrafficDriver::Braking, a->GetState());
    // The player gone from ahead: back to Driving.
    PlayerAt(20.0f, kForwards);
    manager->UpdateLookAheadCarCollisions(rig.Player()->GetTrackPositionComponent(), 1.5f);
    EXPECT_EQ(TrafficDriver::Driving, a->GetState());

    // Roadblock 0 within 20 m of the car, whatever else the test finds.
    rig.hasRoadblock = true;
    // This roadblock is 15 m behind the car, which still brakes: only the distance counts here,
    // not the side, unlike for cars and the player.
    rig.roadblockDistance = 85.0f;
    manager->UpdateLookAheadCarCollisions(rig.Player()->GetTrackPositionComponent(), 1.5f);
    EXPECT_EQ(TrafficDriver::Braking, a->GetState());
    rig.hasRoadblock = false;

    // At 10 km/h the reach is that of 20 km/h: 16.67 m.
    a->SetSpeed(10.0f, 25.0f);
    PlayerAt(115.0f, kForwards, 2.0f);
    manager->UpdateLookAheadCarCollisions(rig.Player()->GetTrackPositionComponent(), 1.5f);
    EXPECT_EQ(TrafficDriver::Braking, a->GetState());
    PlayerAt(118.0f, kForwards, 2.0f);
    manager->UpdateLookAheadCarCollisions(rig.Player()->GetTrackPositionComponent(), 1.5f);
    EXPECT_EQ(TrafficDriver::Driving, a->GetState());
}

TEST_F(TrafficManagerTest, BrakingCascadesBackThroughTheQueueInOneUpdate)
{
    manager = rig.MakeManager(0, 0.0f, 0.0f);
    const cs::component_ptr<track::PathComponent>& path = rig.MainPath();
    PlayerAt(280.0f, kForwards);
    Enable();
    // Pool order A, B, C; C lies crashed 50 m ahead of B, B is 50 m ahead
    // of A. In the first pass A still sees B driving; the second pass sees
    // B braking.
    const CarPtr a = manager->GetCars()[0];
    const CarPtr b = manager->GetCars()[1];
    const CarPtr c = manager->GetCars()[2];
    Place(a, track::TrackSplineCoordinate(50.0f, 2.0f), kForwards, path);
    Place(b, track::TrackSplineCoordinate(100.0f, 2.0f), kForwards, path);
    // C has speed 0 and stays at 150 m. It is 100 m ahead of A, outside A's 65.83 m reach, so A
    // can brake only because of B.
    Place(c, track::TrackSplineCoordinate(150.0f, 2.0f), kForwards, path, 0.0f);
    c->StateTransition(TrafficDriver::Crashed);
    Update();
    EXPECT_EQ(TrafficDriver::Braking, b->GetState());
    EXPECT_EQ(TrafficDriver::Braking, a->GetState());
}

TEST_F(TrafficManagerTest, ReEnablingTrafficHidesEveryCarOnTheRoadAndMakesItSpawnableAtOnce)
{
    manager = rig.MakeManager(2, 5.0f, 6.0f);
    PlayerAt(10.0f, kForwards);
    Enable();
    Update();
    ASSERT_EQ(1u, Active().size());
    const CarPtr first = Active()[0];
    EXPECT_GT(manager->GetSpawnTimer(), 0.0f);
    // Enabling again while already enabled acts as a reset: cars on the road are retired and
    // hidden, and the timer drops to 0.
    manager->SetTrafficEnabled(true);
    EXPECT_EQ(TrafficDriver::Retiring, first->GetState());
    EXPECT_FALSE(first->GetActor()->IsEnabled());
    EXPECT_EQ(0.0f, manager->GetSpawnTimer());
    // With the timer at 0 and the first car no longer counted as active, one update is enough for
    // a new spawn in spite of the 5 second delay.
    Update();
    EXPECT_EQ(1u, Active().size());

    // Disabled cars are neither moved nor counted.
    manager->SetTrafficEnabled(false);
    EXPECT_TRUE(Active().empty());
    for (const CarPtr& car : manager->GetCars())
        EXPECT_FALSE(car->GetActor()->IsEnabled());
}

TEST_F(TrafficManagerTest, OnAnOpenRoadADistancePastEitherEndIsAnInvalidTry)
{
    // The oval cut open after its last node.
    track::PathNodeComponent& last = *rig.MainPath()->pathNodes.back();
    // Kept so that the loop can be closed again at the end of the test.
    const cs::component_ptr<track::PathNodeComponent> next = last.nextPathNodeInPath;
    last.nextPathNodeInPath = cs::component_ptr<track::PathNodeComponent>();
    // Cutting this one link is enough to make the road open, so distances past an end are no
    // longer wrapped.
    ASSERT_FALSE(rig.MainPath()->IsLooped());
    struct Case {
        const char* name;
        float at;
        CarDirection player;
    };
    // 280-320 m ahead of these lies past the end (or before the start).
    const Case cases[] = {{"past the end", 100.0f, kForwards}, {"before the start", 200.0f, kBackwards}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager = rig.MakeManager(1, 3.0f, 4.0f);
        PlayerAt(c.at, c.player, 6.0f);
        Enable();
        Update(3);
        EXPECT_TRUE(Active().empty());
        // An invalid try leaves the timer at 0, just as a blocked one does, so the manager keeps
        // trying at each update.
        EXPECT_EQ(0.0f, manager->GetSpawnTimer());
    }
    last.nextPathNodeInPath = next;
}

TEST_F(TrafficManagerTest, TheRoadblockServiceOfTheSceneSeesThePoolCars)
{
    manager = rig.MakeManager(1, 3.0f, 4.0f);
    // The race object finds the traffic through the scene, so the manager is set there before the
    // cars are asked for.
    rig.Scene()->SetTrafficManager(manager);
    track::SceneRoadObjectRace race(rig.Scene());
    // Plain pointers in pool order, owned by the manager: cars[3] is the same car as GetCars()[3].
    const std::vector<track::ITrafficCar*> cars = race.GetTrafficCars();
    ASSERT_EQ(7u, cars.size());
    Place(manager->GetCars()[3], track::TrackSplineCoordinate(100.0f, 1.7f), kForwards, rig.MainPath());
    // A roadblock set up within 20 m moves the car 20 m on.
    cars[3]->MoveAlongSpline(20.0f);
    EXPECT_FLOAT_EQ(120.0f, manager->GetCars()[3]->GetPathDistance());
    // Takes the manager out of the scene again, so that the scene does not hold on to it after the
    // test.
    rig.Scene()->SetTrafficManager(boost::shared_ptr<TrafficManager>());
}

TEST_F(TrafficManagerTest, TheSampleTrafficPrefabsLoadIntoThePoolThroughTheCarLoader)
{
    // The application registers these at start-up.
    cs::ComponentType::RegisterComponentType(TrafficDriverWheelComponent::Type());
    cs::ComponentType::RegisterComponentType(TrafficDescriptionComponent::Type());
    TrafficManager::Services services = rig.Services();
    // Replaces the rig's own prefab source with the real loader. The lambda uses the fixture's
    // rig, so it must not be called once the fixture is gone.
    services.loadPrefab = [this](const qx::String& path) {
        return car::CarLoader().LoadPrefab(path, rig.Cache(), qx::Color(255, 255, 255, 255));
    };
    manager = boost::make_shared<TrafficManager>(rig.Scene()->GetTrackComponent(), rig.Scene(), rig.World(), 2, 1.0f,
                                                 2.0f, services);
    ASSERT_EQ(7u, manager->GetCars().size());
    for (const CarPtr& car : manager->GetCars()) {
        // These values show that the loaded prefab became a complete car: wheels with a usable
        // radius, a shadow and a body with mass.
        EXPECT_EQ(4u, car->GetWheels().size());
        EXPECT_GT(car->GetRadius(), 0.0f);
        EXPECT_TRUE(car->GetShadow());
        EXPECT_FLOAT_EQ(600.0f, car->GetRigidBody()->GetMass());
        EXPECT_EQ(TrafficDriver::Idle, car->GetState());
        for (const TrafficDriver::WheelPtr& wheel : car->GetWheels())
            EXPECT_GT(wheel->GetRadius(), 0.0f);
    }
    // A sample car drives on the oval like any other.
    PlayerAt(10.0f, kForwards, 6.0f);
    Enable();
    // Five steps are about 0.17 s, less than the shortest delay of 1 s, so just one car appears
    // although the population allows two.
    Update(5);
    ASSERT_EQ(1u, Active().size());
    EXPECT_TRUE(Active()[0]->GetActor()->IsEnabled());
}

// Where every spawned car stood after a run of updates.
std::vector<float> SpawnRun(TrafficRig& rig)
{
    const boost::shared_ptr<TrafficManager> manager = rig.MakeManager(3, 0.5f, 1.5f);
    // The player is placed once and stays 6 m to the side, so both runs see the same surroundings
    // throughout.
    rig.PlacePlayer(10.0f, kForwards, 6.0f);
    manager->SetTrafficEnabled(true);
    manager->spawningEnabled = true;
    std::vector<float> places;
    // 200 steps are about 6.6 s, several times the 0.5 to 1.5 s delay, so the run takes in more
    // than the first spawn.
    for (int i = 0; i < 200; ++i) {
        manager->Update(qx::Timestep(kStepMs), rig.Player());
        for (const CarPtr& car : manager->GetCars()) {
            if (TrafficManager::IsActive(*car))
                places.push_back(car->GetPathDistance() + 1000.0f * car->GetOffset());
        }
    }
    return places;
}

TEST(TrafficManagerSeedTest, OneSeedFixesEverySpawn)
{
    std::vector<float> first;
    {
        TrafficRig rig;
        ASSERT_TRUE(rig.Load());
        first = SpawnRun(rig);
    }
    TrafficRig rig;
    ASSERT_TRUE(rig.Load());
    const std::vector<float> second = SpawnRun(rig);
    // Two empty runs would also be equal, so at least one car must have been on the road.
    ASSERT_FALSE(first.empty());
    // Exact equality without tolerance, on every value and in order: a spawn one step later or in
    // another pool slot would already show.
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace traffic
}  // namespace zarn
