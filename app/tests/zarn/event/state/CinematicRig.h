/*
 * Builds in code what a cinematic state needs to run: a path, cars placed on it, and services that
 * only record what they were asked. Components sit on actors, and the raw pointers held beside
 * them serve for filling in and reading. The path comes first, because cars and lines are placed
 * through it. The state rig then wires a recorder to a state, takes steps on child actors and
 * advances fixed and frame updates in turn. The services and the completion callback point back at
 * their owner, so a rig has to stay where it was built.
 */
#pragma once
// Test support for the cinematic states: a straight path built in code, cars
// that stand on it with a health of their own, and a cinematic state on an
// actor with steps below it.

#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <stdexcept>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Vector3.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace cinematictest {

namespace cs = qx::componentsold;
typedef boost::shared_ptr<cs::Actor> ActorPtr;
typedef boost::shared_ptr<zarn::car::RaycastDriver> CarPtr;

// One open path of one straight spline from the origin along a horizontal
// unit direction, path distances 0 .. length; lateral offsets go to
// (-direction.z, 0, direction.x).
class StraightPath {
public:
    // The length must not be 0, because the first node stores 1 / length. Along +Z with the
    // default 1000, the nodes lie at z = 0 and z = 1000 and the first inverse span is 0.001.
    explicit StraightPath(const Vectormath::Aos::Vector3& direction, float length = 1000.0f)
        : m_PathActor(boost::make_shared<cs::Actor>(L"path")), m_NodeActor(boost::make_shared<cs::Actor>(L"node"))
    {
        m_Path = new zarn::track::PathComponent();
        m_Path->startDistance = 0.0f;
        m_Path->endDistance = length;
        m_PathActor->AddComponent(cs::component_ptr<cs::Component>(m_Path));

        zarn::track::TrackSplineComponent* spline = new zarn::track::TrackSplineComponent();
        spline->startDistance = 0.0f;
        spline->length = length;
        for (int i = 0; i < 2; ++i) {
            zarn::track::LoadedSplineNode loaded;
            loaded.node = boost::make_shared<zarn::track::TrackSplineNode>();
            loaded.node->startDistance = i == 0 ? 0.0f : length;
            // The second node only closes the spline: it has no length, so its inverse span is set
            // to 0 and not divided.
            loaded.node->length = i == 0 ? length : 0.0f;
            loaded.node->position = direction * (i == 0 ? 0.0f : length);
            loaded.node->tangent = direction;
            loaded.node->maximumTrackWidth = 10.0f;
            loaded.node->minimumTrackWidth = -10.0f;
            loaded.node->maximumRoadWidth = 8.0f;
            loaded.node->minimumRoadWidth = -8.0f;
            loaded.inverseSpan = i == 0 ? 1.0f / length : 0.0f;
            spline->nodes.push_back(loaded);
        }
        m_NodeActor->AddComponent(cs::component_ptr<cs::Component>(spline));
        zarn::track::PathNodeComponent* node = new zarn::track::PathNodeComponent();
        m_NodeActor->AddComponent(cs::component_ptr<cs::Component>(node));
        // Path() works here because the path and its actor are already set. The links go both
        // ways: the node knows its path and spline, and the path lists the node.
        node->parentPath = Path();
        node->parentSpline = cs::component_ptr<zarn::track::TrackSplineComponent>(spline, m_NodeActor);
        m_Path->pathNodes.push_back(cs::component_ptr<zarn::track::PathNodeComponent>(node, m_NodeActor));
    }

    cs::component_ptr<zarn::track::PathComponent> Path() const
    {
        return cs::component_ptr<zarn::track::PathComponent>(m_Path, m_PathActor);
    }

    // A line fixed on the path, on an actor of its own kept here.
    cs::component_ptr<zarn::track::TrackFixedPositionComponent> Line(float distance, float offset = 0.0f)
    {
        ActorPtr actor = boost::make_shared<cs::Actor>(L"line");
        zarn::track::TrackFixedPositionComponent* line =
            new zarn::track::TrackFixedPositionComponent(Path(), distance, offset);
        actor->AddComponent(cs::component_ptr<cs::Component>(line));
        // Keeping the actor lets the line live as long as this path, even if the caller drops the
        // returned pointer.
        m_Kept.push_back(actor);
        return cs::component_ptr<zarn::track::TrackFixedPositionComponent>(line, actor);
    }

    // A car at a path distance with a health whose damage flag is given;
    // its track position holds the path's point there.
    CarPtr Car(const wchar_t* name, float distance, bool damage = true, bool cop = false)
    {
        CarPtr car = boost::make_shared<zarn::car::RaycastDriver>(qx::String(name), cop);
        ActorPtr actor = boost::make_shared<cs::Actor>(name);
        // The transform goes on first, because the track position is tied to it and the car is
        // moved through it further down.
        actor->AddComponent(cs::transforms::TransformComponent::Create());
        actor->AddComponent(zarn::physics::RigidBodyComponent::Create());
        zarn::track::TrackPositionComponent* position = new zarn::track::TrackPositionComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(position));
        position->transform = cs::component_ptr<cs::transforms::TransformComponent>(actor->GetTransformComponent(), actor);
        position->currentPath = Path();
        position->pathCoordinate = zarn::track::TrackSplineCoordinate(distance, 0.0f);
        // The point is worked out from the coordinate, so path and coordinate are set before it.
        // At distance 300 with no lateral offset on a path along +Z it is (0, 0, 300), and the
        // transform is then moved there so that both agree.
        position->pointInfo = m_Path->GetSplinePointInfo(position->pathCoordinate);
        actor->GetTransformComponent()->SetLocalPosition(position->pointInfo.position);
        car->SetVehicleActor(actor);
        boost::shared_ptr<zarn::car::HealthComponent> health = boost::make_shared<zarn::car::HealthComponent>();
        health->SetMaxHealth(100.0f);
        health->SetAnySourceDamage(damage);
        car->SetHealthComponent(health);
        return car;
    }

private:
    ActorPtr m_PathActor;
    ActorPtr m_NodeActor;
    zarn::track::PathComponent* m_Path;
    std::vector<ActorPtr> m_Kept;
};

// Scene data that refer to nothing.
class NoLookup : public cs::ISceneLookup {
public:
    // Throws, so that a test reaching for assets by accident does not go on with none.
    cs::AssetCollection& GetAssetCollection() override { throw std::logic_error("no assets"); }
    cs::component_ptr<cs::Component> FindComponent(const qx::String&, const cs::ComponentType*) override
    {
        return cs::component_ptr<cs::Component>();
    }
};

inline zarn::car::HealthComponent& HealthOf(const CarPtr& car)
{
    // The cast holds for cars made by Car(), which are given exactly this type of health; a car
    // without health must not be passed.
    return *static_cast<zarn::car::HealthComponent*>(car->GetHealthComponent().get());
}

inline bool TakesDamage(const CarPtr& car)
{
    return HealthOf(car).GetAnySourceDamage();
}

// What a cinematic state's steps asked of the race layer, the scene's
// traffic and sound.
struct CinematicRecorder {
    struct CarState {
        zarn::car::RaycastDriver* car;
        zarn::event::RaceComponent::DriverStateMod mods;
    };
    std::vector<float> speeds;
    std::vector<CarState> carStates;
    std::vector<std::pair<std::wstring, float>> volumes;
    std::vector<bool> spawning;
    // Input, unlike the lists above: the test fills it, and the traffic service hands it out.
    zarn::event::state::CinematicStateComponent::TrafficCarList traffic;

    zarn::event::state::CinematicStateComponent::CinematicServices Services()
    {
        // The lambdas below capture this recorder's address, so it must outlive the services, and
        // a copy of it would receive none of the calls.
        zarn::event::state::CinematicStateComponent::CinematicServices services;
        services.m_SetSimulationSpeed = [this](float speed) { speeds.push_back(speed); };
        services.m_SetStateForRaycastDriver = [this](zarn::car::RaycastDriver& car,
                                                     zarn::event::RaceComponent::DriverStateMod mods) {
            carStates.push_back(CarState{&car, mods});
        };
        services.m_SetCategoryVolume = [this](const wchar_t* category, float volume) {
            volumes.emplace_back(category, volume);
        };
        // Read at the time of the call, so a test can fill the list after the services are wired.
        services.m_GetTrafficCars = [this]() { return traffic; };
        services.m_SetTrafficSpawning = [this](bool on) { spawning.push_back(on); };
        return services;
    }
};

// A cinematic state on its own actor, without services (no race around it).
struct StateRig {
    StateRig() : actor(boost::make_shared<cs::Actor>(L"state")), state(new zarn::event::state::CinematicStateComponent())
    {
        actor->AddComponent(cs::component_ptr<cs::Component>(state));
        state->SetServices(zarn::event::RaceStateComponent::Services());
        state->SetCinematicServices(cinematic.Services());
        state->SetOnCompleteCallback([this]() { ++completes; });
    }

    // A step on a new child of the parent (the state's actor by default).
    template <class T>
    T* Add(T* step, const ActorPtr& parent = ActorPtr())
    {
        // The step sits on an actor of its own, and the returned raw pointer stays valid while
        // that actor lives. Passing another step's actor as the parent nests the new one below it.
        ActorPtr child = boost::make_shared<cs::Actor>(L"step");
        child->AddComponent(cs::component_ptr<cs::Component>(step));
        (parent ? parent : actor)->AddChild(child);
        return step;
    }
    zarn::event::state::TimedCallbackComponent* Timed(float seconds)
    {
        zarn::event::state::TimedCallbackComponent* timed = new zarn::event::state::TimedCallbackComponent();
        timed->SetTriggerTime(seconds);
        return Add(timed);
    }
    // Frames (and a fixed step before each) of the given milliseconds.
    void Run(int frames, int milliseconds)
    {
        for (int i = 0; i < frames; ++i) {
            // The fixed step comes first, so the frame update sees its result. Run(2, 50) gives
            // fixed, frame, fixed, frame, and both kinds of update advance by 100 ms.
            state->FixedUpdate(qx::Timestep(milliseconds));
            state->FrameUpdate(qx::Timestep(milliseconds));
        }
    }

    // Declared before the actor, so it is destroyed after the rig's own hold on the actor is gone,
    // and the state's services do not lose their recorder first.
    CinematicRecorder cinematic;
    ActorPtr actor;
    zarn::event::state::CinematicStateComponent* state;
    // A count and not a flag, so a second completion would show.
    int completes = 0;
};

}  // namespace cinematictest
