#pragma once
// The race scene as the simulation sees it: the component scene with the
// race's actors, the track, the physics world, the traffic, the proximity
// queries, the effects pool, the cameras, the environment variant, the
// drivers with the player's own car, and the spawn check along the road.
// The player's track position and the traffic cars are answered here too,
// for the track's own objects, which know neither the cars nor the traffic.
// The race scene of the race rules (layers::ZARNScene) answers, so that the
// cars, gadgets, objects and driver actions reach their race without
// knowing the race rules or the layers above them.
//
// Thread and owner as the race scene's: built on the event loader's task,
// then the game thread's. Held through boost::shared_ptr (weakly by what the
// scene itself keeps alive).

#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/layers/simulation/GameObjectFlags.h"

namespace qx {
class Event;
namespace componentsold {
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraControllerManager;
}
namespace car {
class Driver;
class RaycastDriver;
}  // namespace car
namespace physics {
class PhysicsWorld;
}
namespace queries {
class TrackObjectQueryManager;
}
namespace rendering {
class EffectsManager;
}
namespace traffic {
class TrafficManager;
}

namespace track {

class EnvironmentVariantComponent;
class ITrafficCar;
class TrackComponent;
class TrackPositionComponent;

class IRaceScene {
public:
    typedef boost::shared_ptr<car::Driver> DriverPtr;
    typedef orvostl::vector<DriverPtr> DriverList;
    typedef qx::componentsold::component_ptr<TrackComponent> TrackPtr;
    typedef qx::componentsold::component_ptr<EnvironmentVariantComponent> EnvironmentVariantPtr;
    typedef qx::componentsold::component_ptr<TrackPositionComponent> TrackPositionPtr;

    virtual ~IRaceScene() = default;

    virtual const boost::shared_ptr<qx::componentsold::Scene>& GetScene() const = 0;
    virtual const TrackPtr& GetTrackComponent() const = 0;
    virtual const boost::shared_ptr<physics::PhysicsWorld>& GetPhysicsWorld() const = 0;
    virtual const boost::shared_ptr<traffic::TrafficManager>& GetTrafficManager() const = 0;
    virtual const boost::shared_ptr<queries::TrackObjectQueryManager>& GetTrackObjectQueryManager() const = 0;
    virtual const boost::shared_ptr<rendering::EffectsManager>& GetEffectsManager() const = 0;
    virtual const boost::shared_ptr<cameras::CameraControllerManager>& GetCameraControllerManager() const = 0;
    virtual const EnvironmentVariantPtr& GetEnvironmentVariant() const = 0;
    // The player's own car; null before the loader sets it.
    virtual const boost::shared_ptr<car::RaycastDriver>& GetPlayer() const = 0;
    // The track position of the player's car; null without a player or
    // before its car has one.
    virtual TrackPositionPtr GetPlayerTrackPosition() const = 0;
    // The traffic manager's drivers that are traffic cars, in its order;
    // empty without traffic.
    virtual std::vector<ITrafficCar*> GetTrafficCars() const = 0;
    // Every driver of the scene: racers, police and traffic cars.
    virtual const DriverList& GetDrivers() const = 0;
    // Gives the driver the track (if set), puts its actor in the scene and
    // lists it. An empty pointer does nothing.
    virtual void AddDriver(const DriverPtr& driver) = 0;
    // Whether the stretch of the main path from one distance to the other
    // (metres; wrapping over the end of a looped path when the first lies
    // after the second) holds none of the objects the flags select.
    virtual bool IsSpawnPointClear(float from, float to, layers::GameObjectFlags::GameObjectFlags flags) const = 0;
    // To every driver's events component; true if any took it.
    virtual bool OnEvent(const qx::Event& event) = 0;
};

}  // namespace track
}  // namespace zarn
