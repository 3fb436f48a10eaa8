#pragma once
// The race's drivers built in code for the drivers' switch, the default
// actions and the gadget loading: a car actor (transform, rigid body, input
// state, and a component that records the car's enable switches), a raycast
// driver on it with recording controllers (its own and, optionally, an AI
// substitute), traffic cars in the shape of a traffic prefab, and a race
// scene holding the test race mode.
//
//   DriversRig rig;
//   racetest::CarOptions local;
//   local.local = true;
//   racetest::CarParts player = rig.AddCar(L"player", local);
//   rig.race.race->SetDriverStates(0x15A1, 10, 1);

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../car/ControllerDoubles.h"
#include "TestRaceComponent.h"
#include "general/components/EventsComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/track/TrackFollowingComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/traffic/TrafficDescriptionComponent.h"
#include "zarn/traffic/TrafficManager.h"

namespace racetest {

namespace cs = qx::componentsold;
typedef boost::shared_ptr<cs::Actor> ActorPtr;
typedef boost::shared_ptr<zarn::car::RaycastDriver> RaycastPtr;

// Records "enabled" and "disabled" as the car's actor is switched.
class EnableRecorder : public cs::Component {
public:
    static const cs::ComponentType* Type()
    {
        return cs::DefineComponentType<EnableRecorder>(L"TestEnableRecorder", cs::Component::Type(), nullptr,
                                                       nullptr);
    }
    const cs::ComponentType* GetType() const override { return Type(); }
    void OnActorEnabled() override { switches.push_back("enabled"); }
    void OnActorDisabled() override { switches.push_back("disabled"); }

    std::vector<std::string> switches;
};

template <class T>
T* AddNew(const ActorPtr& actor)
{
    T* component = new T();
    actor->AddComponent(cs::component_ptr<cs::Component>(component));
    return component;
}

inline ActorPtr MakeCarActor(const std::wstring& name)
{
    const ActorPtr actor = boost::make_shared<cs::Actor>(name.c_str());
    AddNew<cs::transforms::TransformComponent>(actor);
    actor->AddComponent(cs::component_ptr<cs::Component>(new general::components::EventsComponent()));
    AddNew<zarn::physics::RigidBodyComponent>(actor);
    AddNew<zarn::car::VehicleInputStateComponent>(actor);
    AddNew<EnableRecorder>(actor);
    return actor;
}

// A traffic prefab's shape, as far as the traffic manager asks for it.
inline ActorPtr MakeTrafficActor(const qx::String& path)
{
    const ActorPtr actor = boost::make_shared<cs::Actor>(path);
    AddNew<cs::transforms::TransformComponent>(actor);
    actor->AddComponent(cs::component_ptr<cs::Component>(new general::components::EventsComponent()));
    AddNew<zarn::physics::RigidBodyComponent>(actor);
    AddNew<zarn::track::TrackPositionComponent>(actor);
    AddNew<zarn::track::TrackFollowingComponent>(actor);
    AddNew<zarn::car::VehicleInputStateComponent>(actor);
    AddNew<zarn::traffic::TrafficDescriptionComponent>(actor);
    return actor;
}

// A gadget that only names its slot, for the gadgets' loading order and
// timings whatever gadget classes the build has.
class StubPowerUp : public zarn::powerups::PowerUp {
public:
    explicit StubPowerUp(zarn::powerups::PowerUpID id) : PowerUp(id) {}

protected:
    bool OnUpdateActive(const qx::Timestep&) override { return false; }
    void OnUpdateInactive(const qx::Timestep&) override {}
    void OnActivate() override {}
    void OnDeactivate() override {}
};

// Makes stub gadgets and records the slots it was asked for, in order.
struct StubPowerUpFactory {
    zarn::event::RaceComponent::PowerUpFactory Factory()
    {
        return [this](zarn::powerups::PowerUpID id, zarn::car::RaycastDriver&) {
            asked.push_back(id);
            const boost::shared_ptr<zarn::powerups::PowerUp> gadget(new StubPowerUp(id));
            made.push_back(gadget);
            return gadget;
        };
    }
    std::vector<int> asked;
    std::vector<boost::weak_ptr<zarn::powerups::PowerUp>> made;
};

inline bool NoRoadblock(float&)
{
    return false;
}

struct CarOptions {
    bool local = false;
    bool cop = false;
    bool aiSubstitute = true;
    // Added to the race (and so made current under its own controller).
    bool inRace = true;
};

struct CarParts {
    RaycastPtr driver;
    boost::shared_ptr<cartest::RecordingController> own;
    boost::shared_ptr<cartest::RecordingController> ai;

    EnableRecorder& Switches() const { return *driver->GetActor()->FindComponent<EnableRecorder>(); }
    zarn::physics::RigidBodyComponent& Body() const { return *driver->GetRigidBody(); }
    float Brake() const
    {
        return driver->GetActor()->FindComponent<zarn::car::VehicleInputStateComponent>()->GetInput(
            zarn::car::VehicleInputStateComponent::kBrake);
    }
};

class DriversRig {
public:
    DriversRig() : scene(new zarn::layers::ZARNScene()), race(0)
    {
        scene->SetScene(boost::make_shared<cs::Scene>());
        race.race->SetZARNScene(scene);
        race.race->SetRaceDescription(zarn::event::RaceComponent::DescriptionPtr(&description));
    }

    CarParts AddCar(const std::wstring& name, const CarOptions& options = CarOptions())
    {
        CarParts parts;
        parts.driver = boost::make_shared<zarn::car::RaycastDriver>(qx::String(name.c_str()), options.cop);
        parts.driver->SetVehicleActor(MakeCarActor(name));
        parts.own = boost::make_shared<cartest::RecordingController>();
        parts.driver->SetRaceController(parts.own);
        if (options.aiSubstitute) {
            parts.ai = boost::make_shared<cartest::RecordingController>();
            parts.driver->SetAIController(parts.ai);
        }
        // As the driver loading does: the local driver is known before it
        // joins the race.
        if (options.local) {
            race.race->SetLocalDriver(parts.driver);
            scene->SetPlayer(parts.driver);
        }
        if (options.inRace)
            race.race->AddDriver(parts.driver);
        return parts;
    }

    // The traffic manager's pool of seven cars, built in code, in the scene.
    boost::shared_ptr<zarn::traffic::TrafficManager> AddTraffic()
    {
        zarn::traffic::TrafficManager::Services services;
        services.loadPrefab = &MakeTrafficActor;
        services.firstRoadblockDistance = &NoRoadblock;
        traffic = boost::make_shared<zarn::traffic::TrafficManager>(zarn::traffic::TrafficManager::TrackPtr(), scene,
                                                                    *scene->GetPhysicsWorld(), 2, 1.0f, 2.0f,
                                                                    services);
        scene->SetTrafficManager(traffic);
        return traffic;
    }

    // Every gadget switched on unless a test says otherwise.
    zarn::event::description::RaceDescriptionComponent description;
    boost::shared_ptr<zarn::layers::ZARNScene> scene;
    boost::shared_ptr<zarn::traffic::TrafficManager> traffic;
    RaceRig race;
};

}  // namespace racetest
