#pragma once
// A checkpoint mode initialised the way the event loader does it, over a
// race scene built in code: a straight main path 0 .. kPathLength m along
// +X (the track looped or not), a start line and the course's check lines at given main-path
// distances, the course list "course", and the event data actor with the
// mode's description. The player's car comes from the race's driver loader:
// a car actor with a track position that Place moves along the path.
// Checkpoint meshes are plain actors named after their prefab; the HUD is
// the rig's own; the race end goes to a ProgressDouble.
//
//     CheckpointRaceRig<zarn::event::TimeAttackComponent,
//                       zarn::event::description::TimeAttackDescriptionComponent> rig;
//     rig.Build(Course{false, 100.0f, {200.0f, 300.0f}});
//     rig.StartAndRun();          // the intro ends, the in-race state runs
//     rig.Place(250.0f); rig.Step(0.1f);

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "RaceDriversRig.h"
#include "RaceEndRig.h"
#include "TestRaceComponent.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/serialization/Database.h"
#include "state/CinematicRig.h"
#include "zarn/Application.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "../layers/RecordingHUDLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackPositionSearch.h"

namespace checkpointtest {

namespace cs = qx::componentsold;

constexpr float kPathLength = 1000.0f;

struct Course {
    bool looped = false;
    float start = 100.0f;
    std::vector<float> lines;
};

// The track a position searches is only tested for being there.
class NoSearch : public zarn::track::TrackPositionSearch {
public:
    bool Project(const Vectormath::Aos::Vector3&, zarn::track::TrackPlacement&) const override { return false; }
    zarn::track::TrackPieceComponent* GetTrackPieceComponent(const Vectormath::Aos::Vector3&) const override
    {
        return nullptr;
    }
};

// The mode with its meshes made in code: each an actor named after the
// prefab it stands for.
template <class Mode>
class MeshlessMode : public Mode {
public:
    zarn::event::RaceComponent::ActorPtr InstancePrefabAtPosition(const zarn::event::RaceComponent::TrackPositionPtr&,
                                                                  const qx::String& prefabPath) override
    {
        prefabs.push_back(prefabPath);
        return boost::make_shared<cs::Actor>(prefabPath);
    }
    std::vector<qx::String> prefabs;
};

template <class Mode, class Description>
class CheckpointRaceRig {
public:
    typedef MeshlessMode<Mode> Race;

    CheckpointRaceRig()
        : scene(new zarn::layers::ZARNScene()),
          raceActor(boost::make_shared<cs::Actor>(L"race")),
          race(new Race()),
          descriptionActor(boost::make_shared<cs::Actor>(L"event")),
          description(new Description())
    {
        scene->SetScene(boost::make_shared<cs::Scene>());
        raceActor->AddComponent(cs::component_ptr<cs::Component>(race));
        descriptionActor->AddComponent(cs::component_ptr<cs::Component>(description));
        startName = new zarn::event::description::StartLineNameComponent();
        SetStartLineName(L"start");
        descriptionActor->AddComponent(cs::component_ptr<cs::Component>(startName));
        description->m_StartLine =
            cs::component_ptr<zarn::event::description::StartLineNameComponent>(startName, descriptionActor);
        description->m_CheckpointSequenceName = L"course";
        recorder.cameras = boost::make_shared<zarn::cameras::CameraControllerManager>();
    }

    // The name the event data give the start line.
    void SetStartLineName(const wchar_t* name)
    {
        qx::serialization::Database data;
        qx::serialization::Object record = data.GetRoot();
        record.Set(qx::String(L"StartLineName"), qx::String(name));
        racetest::TableLookup lookup;
        startName->LoadData(lookup, record);
    }

    // The scene's track, lines and course, then the mode loaded and
    // initialised as the loader does.
    void Build(const Course& course)
    {
        BuildScene(course);
        Load();
        Initialize();
    }

    void BuildScene(const Course& course)
    {
        trackActor = boost::make_shared<cs::Actor>(L"track");
        track = new zarn::track::TrackComponent();
        trackActor->AddComponent(cs::component_ptr<cs::Component>(track));
        straight.reset(new cinematictest::StraightPath(Vectormath::Aos::Vector3(1.0f, 0.0f, 0.0f), kPathLength));
        path = straight->Path();
        track->looped = course.looped;
        scene->SetTrackComponent(cs::component_ptr<zarn::track::TrackComponent>(track, trackActor));

        zarn::layers::ZARNScene::CheckLineList lines;
        start = MakeLine(L"start", course.start);
        lines.push_back(start);
        listActor = boost::make_shared<cs::Actor>(L"course");
        list = new zarn::track::CheckLineListComponent();
        listActor->AddComponent(cs::component_ptr<cs::Component>(list));
        for (size_t i = 0; i < course.lines.size(); ++i) {
            const std::wstring name = L"cp" + std::to_wstring(i + 1);
            courseLines.push_back(MakeLine(name, course.lines[i]));
            lines.push_back(courseLines.back());
            list->checkLines.push_back(courseLines.back());
        }
        scene->SetCheckLines(lines);
        scene->SetCheckLineLists({cs::component_ptr<zarn::track::CheckLineListComponent>(list, listActor)});
    }

    // The scene deserializer's part: the race component's keys (none here:
    // every state a placeholder).
    void Load()
    {
        zarn::event::RaceComponent::Services services = recorder.RaceServices();
        services.m_GetHUD = [this]() { return &hud; };
        services.m_GetCareerCar = [this]() { return careerCar; };
        services.m_GetQuickRaceCar = [this]() { return quickRaceCar; };
        services.m_PlayWhiteFlash = [this](float seconds) { flashes.push_back(seconds); };
        services.m_GetCareerPoints = [this]() { return progress.points[progress.selected]; };
        race->SetServices(services);
        race->SetRaceEndServices(progress.Services());
        race->SetDriverLoader([this](zarn::event::EventLoaderTask&, const zarn::event::RaceComponent::CarDescriptionPtr& car,
                                     const boost::shared_ptr<zarn::car::Controller>&, const qx::String& name, bool,
                                     bool cop, bool, const qx::Color&) {
            loadedCars.push_back(car);
            const boost::shared_ptr<zarn::car::RaycastDriver> driver =
                boost::make_shared<zarn::car::RaycastDriver>(name, cop);
            const racetest::ActorPtr actor = racetest::MakeCarActor(L"car");
            position = racetest::AddNew<zarn::track::TrackPositionComponent>(actor);
            driver->SetVehicleActor(actor);
            driver->AddEventListener(&driverHeard);
            return driver;
        });
        racetest::TableLookup lookup;
        qx::serialization::Database data;
        race->LoadData(lookup, data.GetRoot());
        for (const zarn::event::RaceComponent::StatePtr& state :
             {race->GetIntroState(), race->GetInRaceState(),
              zarn::event::RaceComponent::StatePtr(race->GetPlayerWinOutro()),
              zarn::event::RaceComponent::StatePtr(race->GetPlayerLoseOutro()),
              zarn::event::RaceComponent::StatePtr(race->GetResultState())})
            if (state)
                state->SetServices(recorder.StateServices(race));
    }

    void Initialize(bool quickRace = false)
    {
        race->SetZARNScene(scene);
        zarn::event::EventLoaderTask task(app, zarn::event::EventLoaderTask::RacePointer(description, descriptionActor));
        task.SetRaceScene(scene);
        if (quickRace)
            race->InitialiseQuickRace(task);
        race->Initialize(task);
    }

    // StartRace, then the intro's first frame ends it: the in-race state
    // runs.
    void StartAndRun()
    {
        race->StartRace();
        race->FrameUpdate(qx::Timestep(1));
    }

    // The car at a main-path distance, on the track.
    void Place(float distance)
    {
        position->track = &search;
        position->currentPiece = &piece;
        position->pathCoordinate.distance = distance;
    }
    void Step(float seconds) { race->FixedUpdate(qx::Timestep(static_cast<int32_t>(seconds * 1000.0f + 0.5f))); }

    zarn::event::RaceComponent::DriverPtr Local() const { return race->GetLocalDriver(); }
    boost::shared_ptr<zarn::car::RaycastDriver> LocalCar() const
    {
        return boost::dynamic_pointer_cast<zarn::car::RaycastDriver>(race->GetLocalDriver());
    }

    // Declared first: everything the race reaches outlives it.
    racetest::RaceRecorder recorder;
    raceendtest::ProgressDouble progress;
    raceendtest::EventIds driverHeard;
    zarn::layers::RecordingHUDLayer hud;
    NoSearch search;
    zarn::track::TrackPieceComponent piece;
    std::vector<float> flashes;
    std::vector<zarn::event::RaceComponent::CarDescriptionPtr> loadedCars;
    zarn::event::RaceComponent::CarDescriptionPtr careerCar;
    zarn::event::RaceComponent::CarDescriptionPtr quickRaceCar;
    qx::app::Application app;
    boost::shared_ptr<zarn::layers::ZARNScene> scene;
    racetest::ActorPtr trackActor;
    zarn::track::TrackComponent* track = nullptr;
    std::unique_ptr<cinematictest::StraightPath> straight;
    cs::component_ptr<zarn::track::PathComponent> path;
    std::vector<racetest::ActorPtr> lineActors;
    cs::component_ptr<zarn::track::CheckLineComponent> start;
    std::vector<cs::component_ptr<zarn::track::CheckLineComponent>> courseLines;
    racetest::ActorPtr listActor;
    zarn::track::CheckLineListComponent* list = nullptr;
    zarn::track::TrackPositionComponent* position = nullptr;
    racetest::ActorPtr raceActor;
    Race* race;
    racetest::ActorPtr descriptionActor;
    Description* description;
    zarn::event::description::StartLineNameComponent* startName = nullptr;

private:
    cs::component_ptr<zarn::track::CheckLineComponent> MakeLine(const std::wstring& name, float distance)
    {
        const racetest::ActorPtr actor = boost::make_shared<cs::Actor>(name.c_str());
        zarn::track::TrackFixedPositionComponent* fixed =
            new zarn::track::TrackFixedPositionComponent(path, distance, 0.0f);
        actor->AddComponent(cs::component_ptr<cs::Component>(fixed));
        zarn::track::CheckLineComponent* line = new zarn::track::CheckLineComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(line));
        line->position = cs::component_ptr<zarn::track::TrackFixedPositionComponent>(fixed, actor);
        lineActors.push_back(actor);
        return cs::component_ptr<zarn::track::CheckLineComponent>(line, actor);
    }
};

}  // namespace checkpointtest
