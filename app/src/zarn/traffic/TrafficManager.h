#pragma once
// The traffic of a race: a fixed pool of seven cars, one from each traffic
// prefab, built while the event loads. At most the population of them is on
// the road at once, each spawned a random distance ahead of the player in
// the player's direction and taken back once it falls too far away, so the
// player always drives through a small moving crowd. The manager also runs
// the look-ahead test that makes a car brake (and honk) for a slowed or
// crashed car or the player ahead, and moves every active car once per
// physics sub-step.
//
// Owner and thread: built by the event loader on its task, then owned by
// the race scene (shared pointer), which calls Update from its
// pre-transform hook in every sub-step; the race component switches traffic
// on and off. Game thread only from then on; no locks.
//
// Update and GetTrafficDrivers stay virtual, and a protected constructor
// makes an empty pool, so that the race scene's tests can put a recording
// stand-in in its place.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/track/TrackCarDirection.h"
#include "zarn/track/TrackSplineCoordinate.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace car {
class Driver;
class RaycastDriver;
}  // namespace car
namespace physics {
class PhysicsWorld;
}
namespace track {
class IRaceScene;
class PathComponent;
class TrackComponent;
class TrackPositionComponent;
}  // namespace track

namespace traffic {

class TrafficDriver;

class TrafficManager {
public:
    typedef orvostl::vector<boost::shared_ptr<car::Driver>> DriverList;
    typedef boost::shared_ptr<TrafficDriver> CarPtr;
    typedef orvostl::vector<CarPtr> CarList;
    typedef qx::componentsold::component_ptr<track::TrackComponent> TrackPtr;
    typedef boost::shared_ptr<qx::componentsold::Actor> ActorPtr;

    // What the manager needs from outside the race scene: the race loader
    // fills them with the car loader over the game's 3D object cache (paint
    // white) and its track object manager's first roadblock. An empty one
    // loads no car (with a log line) or finds no roadblock.
    struct Services {
        // The car's vehicle actor, or null when the prefab does not load.
        boost::function<ActorPtr(const qx::String& prefabPath)> loadPrefab;
        // The track distance of roadblock 0; false when there is none.
        boost::function<bool(float& distance)> firstRoadblockDistance;
    };

    static constexpr int kPrefabCount = 7;
    static const wchar_t* const kPrefabPaths[kPrefabCount];
    static constexpr float kLaneOffset = 1.7f;  // metres
    static constexpr float kLookAheadSeconds = 3.0f;
    static constexpr float kPlayerHalfWidth = 1.5f;  // metres
    static constexpr float kRoadblockClearance = 20.0f;  // metres
    static constexpr float kMinimumLookAheadSpeed = 20.0f;  // km/h
    static constexpr float kSpawnRate = 25.0f;  // km/h per second
    static constexpr int kSpawnAttempts = 10;

    // Builds the seven cars at once (a prefab that does not load is left
    // out with a log line); spawning starts disabled. The generator and
    // each car's take their seeds from the seed source of the race scene's
    // component scene (RaceSeedSource.h), one after the other.
    TrafficManager(const TrackPtr& track, const boost::shared_ptr<track::IRaceScene>& scene,
                   physics::PhysicsWorld& world, int population, float minimumRespawnDelay,
                   float maximumRespawnDelay);
    TrafficManager(const TrackPtr& track, const boost::shared_ptr<track::IRaceScene>& scene,
                   physics::PhysicsWorld& world, int population, float minimumRespawnDelay,
                   float maximumRespawnDelay, const Services& services);
    virtual ~TrafficManager();

    TrafficManager(const TrafficManager&) = delete;
    TrafficManager& operator=(const TrafficManager&) = delete;

    // Null when the prefab does not load. The car's generator takes its seed
    // from the seed source of the scene's component scene.
    CarPtr CreateNewTrafficCarFromPrefab(const boost::shared_ptr<track::IRaceScene>& scene,
                                         physics::PhysicsWorld& world, const qx::String& prefabPath);
    // One traffic step; player may be empty (no local player): nothing is
    // spawned or taken back, the active cars still move.
    virtual void Update(const qx::Timestep& step, const boost::shared_ptr<car::RaycastDriver>& player);
    virtual const DriverList& GetTrafficDrivers() const { return m_Drivers; }
    // Every car follows; enabling also takes every car on the road back so
    // that it is spawnable at once. The spawn timer becomes 0.
    void SetTrafficEnabled(bool enabled);
    track::TrackSplineCoordinate GetRandomSpawnPoint(track::TrackCarDirection::CarDirection direction,
                                                     track::TrackCarDirection::CarDirection playerDirection,
                                                     float playerMainPathDistance);
    bool IsValidSpawnPosition(const CarPtr& car, const track::TrackSplineCoordinate& coordinate) const;
    void UpdateLookAheadCarCollisions(const qx::componentsold::component_ptr<track::TrackPositionComponent>& player,
                                      float playerHalfWidth);

    // Enabled, and Driving, Braking or Crashed.
    static bool IsActive(const TrafficDriver& car);

    const CarList& GetCars() const { return m_Cars; }
    int GetPopulation() const { return m_Population; }
    float GetSpawnTimer() const { return m_SpawnTimer; }
    const orvostl::vector<float>& GetLaneOffsets() const { return m_LaneOffsets; }

    // Written by the race component: new cars may be spawned, cars taken
    // back and the look-ahead test runs.
    bool spawningEnabled;

protected:
    // An empty pool for stand-ins; the generator is seeded from the clock.
    TrafficManager();

private:
    explicit TrafficManager(uint32_t seed);

    void InternalSpawnCar(float playerMainPathDistance, track::TrackCarDirection::CarDirection playerDirection);
    // GetRandomSpawnPoint; onPath is false for a distance past either end
    // of a path that is not looped.
    track::TrackSplineCoordinate InternalRandomSpawnPoint(track::TrackCarDirection::CarDirection direction,
                                                          track::TrackCarDirection::CarDirection playerDirection,
                                                          float playerMainPathDistance, bool& onPath);
    float InternalDrawRespawnDelay();
    bool InternalFirstRoadblock(float& distance) const;

    CarList m_Cars;
    DriverList m_Drivers;
    orvostl::vector<float> m_LaneOffsets;
    qx::componentsold::component_ptr<track::PathComponent> m_CurrentPath;
    TrackPtr m_Track;
    int m_Population;
    float m_MinimumRespawnDelay;
    float m_MaximumRespawnDelay;
    float m_SpawnTimer;
    Orvo::StdC::RandomLinearCongruential m_Random;
    Services m_Services;
    // Reused by every spawn so that spawning allocates nothing.
    CarList m_Candidates;
    bool m_AnyForwards;
    bool m_AnyBackwards;
};

}  // namespace traffic
}  // namespace zarn
