#pragma once
// The chase modes' shared pieces built in code: cars with a track position
// whose direction of travel and path a test sets and a voice that records
// its lines, a loader that builds those cars in place of the event loader's
// car loading (each call recorded), a HUD of the test's own, and a race
// scene with an event data actor.
//
//   PursuitRig rig;
//   RaycastPtr racer = rig.Load(L"Racer", false, false);
//   pursuittest::Face(*racer, 2);

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../car/PowerUpDoubles.h"
#include "RaceDriversRig.h"
#include "TestRaceComponent.h"
#include "qx/Color.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "vectormath/Vector3.h"
#include "zarn/Application.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "../layers/RecordingHUDLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace pursuittest {

namespace cs = qx::componentsold;
typedef boost::shared_ptr<zarn::car::RaycastDriver> RaycastPtr;

// A lookup for description records that name no other object.
class NoSceneLookup : public cs::ISceneLookup {
public:
    cs::AssetCollection& GetAssetCollection() override { throw std::logic_error("no asset collection here"); }
    cs::component_ptr<cs::Component> FindComponent(const qx::String&, const cs::ComponentType*) override
    {
        return cs::component_ptr<cs::Component>();
    }
};

inline zarn::track::TrackPositionComponent& PositionOf(const zarn::car::Driver& driver)
{
    return *driver.GetTrackPositionComponent();
}

// 1 along the track, 2 against it: the car keeps its heading (-Z) and the
// track's tangent under it turns.
inline void Face(const zarn::car::Driver& driver, int direction)
{
    zarn::track::TrackPositionComponent& position = PositionOf(driver);
    const Vectormath::Aos::Vector3 back = position.transform->GetWorldTransform().getCol(2).getXYZ();
    position.pointInfo.tangent = direction == 1 ? -back : back;
}

// The car at a distance along a path, on a piece (null for none).
inline void Place(const zarn::car::Driver& driver, zarn::track::PathComponent* path, float distance,
                  zarn::track::TrackPieceComponent* piece = nullptr)
{
    zarn::track::TrackPositionComponent& position = PositionOf(driver);
    position.currentPath = cs::component_ptr<zarn::track::PathComponent>(path);
    position.pathCoordinate.distance = distance;
    position.currentPiece = piece;
}

inline cartest::RecordingCarSound& VoiceOf(const zarn::car::RaycastDriver& driver)
{
    return static_cast<cartest::RecordingCarSound&>(*driver.GetSoundComponent());
}

// A car as the race's car loading leaves it: transform, body, events,
// track position, a recording voice; facing along the track.
inline RaycastPtr MakeChaseCar(const std::wstring& name, bool cop)
{
    const RaycastPtr driver = boost::make_shared<zarn::car::RaycastDriver>(qx::String(name.c_str()), cop);
    const racetest::ActorPtr actor = racetest::MakeCarActor(name);
    racetest::AddNew<zarn::track::TrackPositionComponent>(actor);
    cartest::RecordingCarSound* voice = racetest::AddNew<cartest::RecordingCarSound>(actor);
    driver->SetVehicleActor(actor);
    driver->SetSoundComponent(cs::component_ptr<zarn::car::CarSoundComponent>(voice, actor));
    Face(*driver, 1);
    return driver;
}

// Builds chase cars for the race's driver loading and records each call.
struct ChaseCarLoader {
    struct Call {
        std::wstring name;
        bool local;
        bool cop;
        qx::Color colour;
    };

    zarn::event::RaceComponent::DriverLoader Loader()
    {
        return [this](zarn::event::EventLoaderTask&, const zarn::event::RaceComponent::CarDescriptionPtr&,
                      const boost::shared_ptr<zarn::car::Controller>& controller, const qx::String& name,
                      bool local, bool cop, bool, const qx::Color& colour) {
            const std::wstring wide(name.begin(), name.end());
            calls.push_back(Call{wide, local, cop, colour});
            const RaycastPtr driver = MakeChaseCar(wide, cop);
            driver->SetRaceController(controller);
            return driver;
        };
    }

    std::vector<Call> calls;
};

// A race scene with a start line "start" on its track, and the event data
// actor carrying the race description and the start line's name.
struct ChaseScene {
    ChaseScene() : scene(new zarn::layers::ZARNScene()), data(boost::make_shared<cs::Actor>(L"event"))
    {
        scene->SetScene(boost::make_shared<cs::Scene>());
        description = racetest::AddNew<zarn::event::description::RaceDescriptionComponent>(data);
        const racetest::ActorPtr line = boost::make_shared<cs::Actor>(qx::String(L"start"));
        startPosition = racetest::AddNew<zarn::track::TrackFixedPositionComponent>(line);
        scene->GetScene()->AddRootActor(line);
    }

    // The event data's "StartLineName".
    void NameStartLine(const wchar_t* name)
    {
        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        record.Set(qx::String(L"StartLineName"), qx::String(name));
        NoSceneLookup lookup;
        racetest::AddNew<zarn::event::description::StartLineNameComponent>(data)->LoadData(lookup, record);
    }

    zarn::event::EventLoaderTask::RacePointer Race() const
    {
        return zarn::event::EventLoaderTask::RacePointer(description, data);
    }

    boost::shared_ptr<zarn::layers::ZARNScene> scene;
    racetest::ActorPtr data;
    zarn::event::description::RaceDescriptionComponent* description;
    zarn::track::TrackFixedPositionComponent* startPosition;
};

// Services for a chase race: the recorder's, and the test's own HUD.
inline zarn::event::RaceComponent::Services ChaseServices(racetest::RaceRecorder& recorder,
                                                          zarn::layers::HUDLayer& hud)
{
    zarn::event::RaceComponent::Services services = recorder.RaceServices();
    services.m_GetHUD = [&hud]() { return &hud; };
    return services;
}

// The event loader for a race set up outside the stages; tutorial or not.
inline zarn::event::EventLoaderTask::Services LoaderServices(bool tutorial)
{
    zarn::event::EventLoaderTask::Services services;
    services.m_RunTutorial = [tutorial]() { return tutorial; };
    return services;
}

}  // namespace pursuittest
