/*
 * Keeps a pool of cars built once and reuses them, so that spawning only picks an Idle car and
 * places it. Update sets the order of a step: spawn timer, Retiring cars back to Idle, distance
 * checks, at most one spawn, look-ahead passes, then the moves. The distance checks refresh
 * m_CurrentPath, m_AnyForwards and m_AnyBackwards, which the spawn then reads. The manager's own
 * random choices share m_Random, so adding or reordering a draw changes all that follow for the
 * same seed.
 */
#include "zarn/traffic/TrafficManager.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/effects/LightsComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/IRaceScene.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/traffic/TrafficController.h"
#include "zarn/traffic/TrafficDriver.h"
#include "zarn/traffic/TrafficLog.h"

namespace zarn {
namespace traffic {

namespace cs = qx::componentsold;
using track::TrackCarDirection::CarDirection;

// The order matters beyond the pool: each car draws its seed as it is built, and a prefab that
// does not load draws none, which shifts the seeds of those after it.
const wchar_t* const TrafficManager::kPrefabPaths[kPrefabCount] = {
    L"/published/cars/traffic/traffic_hatch.prefabs.sb", L"/published/cars/traffic/traffic_sedan.prefabs.sb",
    L"/published/cars/traffic/traffic_suv.prefabs.sb",   L"/published/cars/traffic/traffic_truck.prefabs.sb",
    L"/published/cars/traffic/traffic_van.prefabs.sb",   L"/published/cars/traffic/traffic_wagon.prefabs.sb",
    L"/published/cars/traffic/traffic_taxi.prefabs.sb",
};

namespace {

// The null result sends the creation of the car down its ordinary path for a prefab that did not
// load.
TrafficManager::ActorPtr LoadNothing(const qx::String& path)
{
    QX_LOG(g_TrafficWarn) << "TrafficManager: no prefab loader for " << path << "; no car\n";
    return TrafficManager::ActorPtr();
}

// Leaves the distance untouched, so callers must test the result before they read it.
bool NoRoadblock(float&)
{
    return false;
}

// Crashed is left out on purpose of the look-ahead test: a wreck let through here would be set
// back to Driving as soon as nothing blocked it.
bool IsDrivingOrBraking(const TrafficDriver& car)
{
    return car.GetState() == TrafficDriver::Driving || car.GetState() == TrafficDriver::Braking;
}

// The seed source of the race scene's component scene, else the clock.
event::IRaceSeedSource& SeedsOf(const boost::shared_ptr<track::IRaceScene>& scene)
{
    return event::GetRaceSeedSource(scene ? scene->GetScene().get() : nullptr);
}

}  // namespace

TrafficManager::TrafficManager() : TrafficManager(event::GetClockSeedSource().NextSeed()) {}

TrafficManager::TrafficManager(uint32_t seed)
    : spawningEnabled(false),
      m_Population(0),
      m_MinimumRespawnDelay(0.0f),
      m_MaximumRespawnDelay(0.0f),
      m_SpawnTimer(0.0f),
      m_Random(seed),
      m_AnyForwards(false),
      m_AnyBackwards(false)
{
    // The list must never be empty, because a spawn point draws an index from 0 to size - 1.
    m_LaneOffsets.push_back(kLaneOffset);
}

TrafficManager::TrafficManager(const TrackPtr& track, const boost::shared_ptr<track::IRaceScene>& scene,
                               physics::PhysicsWorld& world, int population, float minimumRespawnDelay,
                               float maximumRespawnDelay)
    : TrafficManager(track, scene, world, population, minimumRespawnDelay, maximumRespawnDelay, Services())
{
}

TrafficManager::TrafficManager(const TrackPtr& track, const boost::shared_ptr<track::IRaceScene>& scene,
                               physics::PhysicsWorld& world, int population, float minimumRespawnDelay,
                               float maximumRespawnDelay, const Services& services)
    : TrafficManager(SeedsOf(scene).NextSeed())
{
    m_Track = track;
    m_Services = services;
    // Calling an empty boost::function throws, so gaps are filled before the loop below loads the
    // first car.
    if (!m_Services.loadPrefab)
        m_Services.loadPrefab = &LoadNothing;
    if (!m_Services.firstRoadblockDistance)
        m_Services.firstRoadblockDistance = &NoRoadblock;
    // Bad settings from a race description would spawn endlessly or never
    // stop drawing delays: they are refused, leaving no traffic or no delay.
    if (population < 0) {
        QX_LOG(g_TrafficWarn) << "TrafficManager: population " << population << " refused; no traffic\n";
        population = 0;
    }
    // The finite test is needed because NaN compares false and would slip through both range
    // tests. Equal delays are accepted and give a fixed wait.
    if (!qx::IsFinite(minimumRespawnDelay, maximumRespawnDelay) || minimumRespawnDelay < 0.0f ||
        maximumRespawnDelay < minimumRespawnDelay) {
        QX_LOG(g_TrafficWarn) << "TrafficManager: respawn delays " << minimumRespawnDelay << " to "
                              << maximumRespawnDelay << " refused; no delay\n";
        minimumRespawnDelay = 0.0f;
        maximumRespawnDelay = 0.0f;
    }
    m_Population = population;
    m_MinimumRespawnDelay = minimumRespawnDelay;
    m_MaximumRespawnDelay = maximumRespawnDelay;
    m_Cars.reserve(kPrefabCount);
    m_Drivers.reserve(kPrefabCount);
    // Candidates are drawn from the pool and cannot outnumber it, so this capacity is enough for
    // every later spawn.
    m_Candidates.reserve(kPrefabCount);
    for (const wchar_t* path : kPrefabPaths) {
        const CarPtr car = CreateNewTrafficCarFromPrefab(scene, world, path);
        // The pool keeps the others, in prefab order.
        if (!car)
            continue;
        // Both lists hold the same cars in the same order; m_Drivers only presents them as the
        // base type for GetTrafficDrivers.
        m_Cars.push_back(car);
        m_Drivers.push_back(car);
    }
}

TrafficManager::~TrafficManager() {}

// Each refusal returns before AddDriver, so a car that lacks a part never reaches the scene.
TrafficManager::CarPtr TrafficManager::CreateNewTrafficCarFromPrefab(const boost::shared_ptr<track::IRaceScene>& scene,
                                                                     physics::PhysicsWorld&,
                                                                     const qx::String& prefabPath)
{
    QX_FAIL_COND_V(!scene, g_TrafficWarn, CarPtr(), "no race scene for " << prefabPath);
    const ActorPtr actor = m_Services.loadPrefab ? m_Services.loadPrefab(prefabPath) : ActorPtr();
    QX_FAIL_COND_V(!actor, g_TrafficWarn, CarPtr(), "traffic car " << prefabPath << " did not load; left out");
    const CarPtr car = boost::make_shared<TrafficDriver>(SeedsOf(scene).NextSeed());
    car->SetSecondsToLookAhead(kLookAheadSeconds);
    car->SetVehicleActor(actor);
    QX_FAIL_COND_V(!car->GetRigidBody() || !car->GetTrackPositionComponent(), g_TrafficWarn, CarPtr(),
                   "traffic car " << prefabPath << " has no rigid body or track position; left out");
    car->SetController(boost::make_shared<TrafficController>(car));
    // Into the component scene as a root actor and into the drivers'
    // fixed steps.
    scene->AddDriver(car);
    // The scene lit the car as a racing car; traffic has its own switch.
    const cs::component_ptr<car::LightsComponent> lights = actor->FindComponent<car::LightsComponent>();
    // Without a variant the lights stay as AddDriver left them.
    if (lights && scene->GetEnvironmentVariant())
        lights->EnableLights(scene->GetEnvironmentVariant()->enableTrafficCarLights);
    // A kinematic body is not pushed by forces, which leaves the car's motion to Move.
    car->GetRigidBody()->EnableKinematic();
    actor->SetEnabled(false);
    return car;
}

// Retiring is not active, so a car taken back stops counting towards the population and is not
// moved in the rest of that step.
bool TrafficManager::IsActive(const TrafficDriver& car)
{
    return car.IsEnabled() && (car.GetState() == TrafficDriver::Driving || car.GetState() == TrafficDriver::Braking ||
                               car.GetState() == TrafficDriver::Crashed);
}

// With delays of 2 and 6 seconds, a draw of 0.25 gives 3. Equal delays still use up one random
// number.
float TrafficManager::InternalDrawRespawnDelay()
{
    return m_MinimumRespawnDelay + m_Random.NextFloat() * (m_MaximumRespawnDelay - m_MinimumRespawnDelay);
}

// The test for an empty function serves the pool made by the protected constructor, where no
// services were filled in.
bool TrafficManager::InternalFirstRoadblock(float& distance) const
{
    return m_Services.firstRoadblockDistance && m_Services.firstRoadblockDistance(distance);
}

void TrafficManager::Update(const qx::Timestep& step, const boost::shared_ptr<car::RaycastDriver>& player)
{
    m_SpawnTimer -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
    // The clamp gives an exact zero, which the spawn test below compares against: 0.01 s left
    // minus a 16 ms step becomes 0, not -0.006.
    if (m_SpawnTimer < 0.0f)
        m_SpawnTimer = 0.0f;
    // This runs before the distance checks, so a car they retire stays Retiring until the next
    // update and cannot be spawned again in the same step. A disabled car waits here until it is
    // enabled.
    for (const CarPtr& car : m_Cars) {
        if (car->IsEnabled() && car->GetState() == TrafficDriver::Retiring)
            car->StateTransition(TrafficDriver::Idle);
    }

    // When this is skipped, cars keep the state they had, braking included, and still move below.
    if (spawningEnabled && player && player->IsOnTrack()) {
        const cs::component_ptr<track::TrackPositionComponent>& position = player->GetTrackPositionComponent();
        m_CurrentPath = position->currentPath;
        const float playerDistance = position->GetMainPathDistance();
        const CarDirection playerDirection = position->GetDirection();
        const cs::component_ptr<track::PathComponent> mainPath =
            m_CurrentPath ? m_CurrentPath->GetMainPath() : cs::component_ptr<track::PathComponent>();
        const float respawnDistance = debug::Tweaks::GetInstance()->m_TrafficRespawnDistance;

        int count = 0;
        m_AnyForwards = false;
        m_AnyBackwards = false;
        for (const CarPtr& car : m_Cars) {
            if (!IsActive(*car))
                continue;
            const cs::component_ptr<track::PathComponent> carPath = car->GetCurrentPath();
            // Player and car may be on different branches, so both distances are brought to the
            // main path before they are compared. A car without a path counts with its own
            // distance as it stands.
            const float carDistance =
                carPath ? carPath->MapCurrentPathToMainPath(car->GetPathDistance()) : car->GetPathDistance();
            const float away = mainPath ? mainPath->GetAbsoluteDistance(playerDistance, carDistance)
                                        : std::fabs(playerDistance - carDistance);
            if (away > respawnDistance) {
                car->StateTransition(TrafficDriver::Retiring);
                // The new delay holds back the replacement. If several cars retire in one step,
                // each draws a delay and the last one counts.
                m_SpawnTimer = InternalDrawRespawnDelay();
            }
            // Asked again because the transition above may just have taken the car off the road.
            if (IsActive(*car)) {
                ++count;
                if (car->GetDirection() == track::TrackCarDirection::Forwards)
                    m_AnyForwards = true;
                else if (car->GetDirection() == track::TrackCarDirection::Backwards)
                    m_AnyBackwards = true;
            }
        }
        // One spawn at most per step, even with no delay: a population of 3 then takes at least
        // three updates to fill.
        if (count < m_Population && m_SpawnTimer == 0.0f)
            InternalSpawnCar(playerDistance, playerDirection);
        // Once per pool car, each pass over every car: a car that starts to
        // brake in one pass is an obstacle to the cars behind it in the next.
        for (const CarPtr& car : m_Cars) {
            car->SetPlayerDirection(playerDirection);
            UpdateLookAheadCarCollisions(position, kPlayerHalfWidth);
        }
    }

    // The moves come last so that they use the braking decided in this same step.
    for (const CarPtr& car : m_Cars) {
        if (IsActive(*car))
            car->Move(step);
    }
}

void TrafficManager::InternalSpawnCar(float playerDistance, CarDirection playerDirection)
{
    m_Candidates.clear();
    for (const CarPtr& car : m_Cars) {
        if (car->IsEnabled() && car->GetState() == TrafficDriver::Idle)
            m_Candidates.push_back(car);
    }
    if (m_Candidates.empty())
        return;
    // Both ends of NextInt are included, hence size - 1, and hence the early return for an empty
    // list.
    const CarPtr car = m_Candidates[static_cast<size_t>(
        m_Random.NextInt(0, static_cast<int32_t>(m_Candidates.size()) - 1))];
    // Drops the list's references but keeps its capacity; the local pointer still holds the chosen
    // car.
    m_Candidates.clear();

    CarDirection direction = track::TrackCarDirection::Forwards;
    // New cars are set against the traffic already there: the first goes either way, the second
    // the opposite way. With both directions present the first test wins and the car goes
    // Backwards.
    if (m_AnyForwards)
        direction = track::TrackCarDirection::Backwards;
    else if (m_AnyBackwards)
        direction = track::TrackCarDirection::Forwards;
    else
        direction = m_Random.NextInt(0, 1) == 1 ? track::TrackCarDirection::Backwards
                                                : track::TrackCarDirection::Forwards;
    // The coordinates tried below are distances along this path, so the car has to be on it before
    // SpawnCar places it.
    car->SetCurrentPath(m_CurrentPath);

    // A point off the end of the road uses up a try just like an occupied one.
    for (int attempt = 0; attempt < kSpawnAttempts; ++attempt) {
        bool onPath = true;
        const track::TrackSplineCoordinate coordinate =
            InternalRandomSpawnPoint(direction, playerDirection, playerDistance, onPath);
        if (!onPath || !IsValidSpawnPosition(car, coordinate))
            continue;
        car->SetSpeed(TrafficDriver::GetSpeedForDirection(direction, playerDirection), kSpawnRate);
        car->SpawnCar(coordinate, direction);
        m_SpawnTimer = InternalDrawRespawnDelay();
        return;
    }
    // Every try failed: the timer stays 0 and the next update tries again.
}

// Drops the onPath answer, so past the end of an open road the caller still gets a coordinate. It
// works on the path stored by the last Update that had a player on the track.
track::TrackSplineCoordinate TrafficManager::GetRandomSpawnPoint(CarDirection direction, CarDirection playerDirection,
                                                                 float playerMainPathDistance)
{
    bool onPath = true;
    return InternalRandomSpawnPoint(direction, playerDirection, playerMainPathDistance, onPath);
}

track::TrackSplineCoordinate TrafficManager::InternalRandomSpawnPoint(CarDirection direction,
                                                                      CarDirection playerDirection,
                                                                      float playerMainPathDistance, bool& onPath)
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const double nearest = tweaks->m_TrafficSpawnDistanceMinimum;
    const double farthest = tweaks->m_TrafficSpawnDistanceMaximum;
    float d = static_cast<float>(nearest + static_cast<double>(m_Random.NextFloat()) * (farthest - nearest));
    // The player's direction decides which way is ahead. With a drawn distance of 150, a player at
    // 900 gives 1050 forwards, and a player at 100 gives -50 backwards.
    if (playerDirection == track::TrackCarDirection::Backwards)
        d = -d;
    d += playerMainPathDistance;

    float offset = m_LaneOffsets[static_cast<size_t>(
        m_Random.NextInt(0, static_cast<int32_t>(m_LaneOffsets.size()) - 1))];
    // The lane side follows the car's own direction, not the player's: 1.7 for Forwards, -1.7 for
    // Backwards.
    if (direction == track::TrackCarDirection::Backwards)
        offset = -offset;

    onPath = true;
    // With no path there is no length to check against and nothing to map, so the distance is used
    // as it is.
    if (!m_CurrentPath)
        return track::TrackSplineCoordinate(d, offset);
    const float length = m_CurrentPath->GetTotalTrackDistance();
    if (d > length || d < 0.0f) {
        if (m_CurrentPath->IsLooped()) {
            // On a loop of 1000, 1050 becomes 50 and -50 becomes 950. A single wrap is enough as
            // long as the spawn distance is no longer than a lap.
            d += d > length ? -length : length;
        } else {
            // Past either end of an open road there is no place: wrapping
            // would put the car near the start, only to be taken back.
            onPath = false;
        }
    }
    return track::TrackSplineCoordinate(m_CurrentPath->MapMainPathToCurrentPath(d), offset);
}

// The car itself is skipped, since its old place in the pool must not block its new one. A null
// car is tested as a point against the whole pool.
bool TrafficManager::IsValidSpawnPosition(const CarPtr& car, const track::TrackSplineCoordinate& coordinate) const
{
    const float radius = car ? car->GetRadius() : 0.0f;
    for (const CarPtr& other : m_Cars) {
        if (other != car && other->IsCollidingWithCar(coordinate.distance, coordinate.offset, radius))
            return false;
    }
    float roadblock = 0.0f;
    // The clearance holds on both sides: with a roadblock at 500, 481 is refused while 480 is
    // accepted.
    if (InternalFirstRoadblock(roadblock) && std::fabs(coordinate.distance - roadblock) < kRoadblockClearance)
        return false;
    return true;
}

void TrafficManager::UpdateLookAheadCarCollisions(const cs::component_ptr<track::TrackPositionComponent>& player,
                                                  float playerHalfWidth)
{
    float roadblock = 0.0f;
    const bool hasRoadblock = InternalFirstRoadblock(roadblock);
    for (const CarPtr& a : m_Cars) {
        if (!IsDrivingOrBraking(*a))
            continue;
        // Converts km/h to m/s: 72 over 3 seconds reaches 60 m. Below 20 the floor applies, about
        // 16.7 m; without it a lane speed of 0 would have no reach and nothing ahead could hold
        // the car.
        const float reach = std::max(a->GetLaneSpeed(), kMinimumLookAheadSpeed) / 3.6f * a->GetSecondsToLookAhead();
        const float p = a->GetPathDistance();
        const bool backwards = a->GetDirection() == track::TrackCarDirection::Backwards;
        bool blocked = false;
        for (const CarPtr& b : m_Cars) {
            // A car that is merely Driving is no obstacle, however close it is.
            if (b == a || (b->GetState() != TrafficDriver::Braking && b->GetState() != TrafficDriver::Crashed))
                continue;
            float gap = b->GetPathDistance() - p;
            // Flipped so that positive means ahead: driving backwards at 300, a car at 280 has a
            // gap of 20.
            if (backwards)
                gap = -gap;
            // The sideways test keeps lanes apart: offsets of 1.7 and -1.7 differ by 3.4, so two
            // cars of radius 1 do not block each other.
            if (gap > 0.0f && gap < reach && a->GetRadius() + b->GetRadius() > std::fabs(b->GetOffset() - a->GetOffset())) {
                a->StateTransition(TrafficDriver::Braking);
                blocked = true;
            }
        }
        // Unlike the other cars, the player blocks at any speed and in any state.
        if (player) {
            float gap = player->GetLocalPathDistance() - p;
            if (backwards)
                gap = -gap;
            if (gap > 0.0f && gap < reach &&
                a->GetRadius() + playerHalfWidth > std::fabs(player->GetSplineOffset() - a->GetOffset())) {
                a->StateTransition(TrafficDriver::Braking);
                blocked = true;
            }
        }
        // The roadblock ignores reach and direction, so a car brakes within the clearance on
        // either side of it. A car that nothing blocks is set to Driving, which is also how a
        // braking car is released.
        if (hasRoadblock && std::fabs(p - roadblock) < kRoadblockClearance)
            a->StateTransition(TrafficDriver::Braking);
        else if (!blocked)
            a->StateTransition(TrafficDriver::Driving);
    }
}

void TrafficManager::SetTrafficEnabled(bool enabled)
{
    // Enabling comes before retiring because Update turns only enabled cars from Retiring to Idle.
    // Disabling leaves the states alone; IsActive then keeps the cars from moving.
    for (const CarPtr& car : m_Cars) {
        car->SetEnabled(enabled);
        if (enabled && car->GetState() != TrafficDriver::Idle)
            car->StateTransition(TrafficDriver::Retiring);
    }
    // With no delay left, the first spawn can come in the next update that allows one.
    m_SpawnTimer = 0.0f;
}

}  // namespace traffic
}  // namespace zarn
