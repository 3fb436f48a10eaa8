#pragma once
// A Sirenrun chase set up in code as the event loader would: the chase on
// its own actor, its states from an empty record (every one a placeholder),
// a race scene whose track has one main path with a start line and a finish
// line on it, the event data actor with the Sirenrun description and both
// line names, cars built by the pursuit rig's loader (each with an engine,
// on the path, on a track piece), and everything the chase reaches outside
// its race recorded.
//
//   SirenrunRig rig;            // start at 100 m, finish at 900 m of 1000 m
//   rig.Load();                 // LoadData and Initialize
//   rig.Start();                // StartRace and the intro's end
//   rig.Drive(150.0f);          // the racer at 150 m, one rule check

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "InterceptorRig.h"
#include "PursuitRig.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/SirenrunDescriptionComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceEndServices.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "../layers/HUDWatches.h"
#include "../layers/RecordingHUDLayer.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"

namespace pursuittest {

struct SirenrunCourse {
    float start = 100.0f;
    float finish = 900.0f;
    float length = 1000.0f;
    bool looped = false;
};

struct SirenrunRig {
    typedef zarn::event::SirenrunComponent Chase;
    typedef Chase::StatePtr StatePtr;

    explicit SirenrunRig(const SirenrunCourse& course = SirenrunCourse())
        : actor(boost::make_shared<cs::Actor>(L"sirenrun")),
          chase(new Chase()),
          description(racetest::AddNew<zarn::event::description::SirenrunDescriptionComponent>(scene.data))
    {
        actor->AddComponent(cs::component_ptr<cs::Component>(chase));
        path.startDistance = 0.0f;
        path.endDistance = course.length;
        track.looped = course.looped;
        scene.scene->SetTrackComponent(cs::component_ptr<zarn::track::TrackComponent>(&track));
        scene.NameStartLine(L"start");
        scene.startPosition->path = cs::component_ptr<zarn::track::PathComponent>(&path);
        scene.startPosition->distance = course.start;
        NameFinishLine(L"finish");
        const racetest::ActorPtr line = boost::make_shared<cs::Actor>(qx::String(L"finish"));
        finishPosition = racetest::AddNew<zarn::track::TrackFixedPositionComponent>(line);
        finishPosition->path = cs::component_ptr<zarn::track::PathComponent>(&path);
        finishPosition->distance = course.finish;
        scene.scene->GetScene()->AddRootActor(line);

        description->m_Opponent.PrefabName = L"cop_box";
        description->m_Opponent.Health = 120.0f;
        description->m_GoldTimeRemaining = 120.0f;
        description->m_SilverTimeRemaining = 60.0f;
        description->m_InitialTime = 180.0f;
        zarn::event::RaceComponent::Services services = ChaseServices(recorder, hud);
        services.m_PlayWhiteFlash = [this](float seconds) { whiteFlashes.push_back(seconds); };
        chase->SetServices(services);
        chase->SetRaceEndServices(zarn::event::RaceEndServices());
        chase->SetDriverLoader([this](zarn::event::EventLoaderTask& loading,
                                      const zarn::event::RaceComponent::CarDescriptionPtr& car,
                                      const boost::shared_ptr<zarn::car::Controller>& controller,
                                      const qx::String& name, bool local, bool cop, bool sound,
                                      const qx::Color& colour) {
            const RaycastPtr driver = loader.Loader()(loading, car, controller, name, local, cop, sound, colour);
            racetest::AddNew<zarn::car::EngineComponent>(driver->GetCarActor());
            zarn::track::TrackPositionComponent& position = PositionOf(*driver);
            position.track = &track;
            position.currentPiece = &piece;
            position.currentPath = cs::component_ptr<zarn::track::PathComponent>(&path);
            return driver;
        });
        chase->SetPowerUpFactory(gadgets.Factory());
        zarn::event::InterceptorBaseComponent::PursuitServices pursuit;
        pursuit.m_LoadChopper = [this](zarn::event::EventLoaderTask&) {
            ++chopperLoads;
            return boost::shared_ptr<cs::Actor>();
        };
        chase->SetPursuitServices(pursuit);
        // The one-on-one chase rig's game content and car services.
        chase->SetChaseServices(content.Services());
        Chase::SirenrunServices own;
        own.m_PlayColouredFlash = [this](float seconds, const qx::Color& colour) {
            colouredFlashes.push_back(Flash{seconds, colour});
        };
        own.m_GetText = [](const char*) { return qx::String(L"BUSTED IN {0:f1}"); };
        chase->SetSirenrunServices(own);
    }

    void NameFinishLine(const wchar_t* name)
    {
        qx::serialization::Database database;
        qx::serialization::Object record = database.GetRoot();
        record.Set(qx::String(L"FinishLineName"), qx::String(name));
        NoSceneLookup lookup;
        racetest::AddNew<zarn::event::description::FinishLineNameComponent>(scene.data)->LoadData(lookup, record);
    }

    // LoadData from an empty record, then Initialize (two-player when a
    // session is given). False when the chase refused the event.
    bool Load(const zarn::multiplayer::ZARNSessionData* session = nullptr)
    {
        NoSceneLookup lookup;
        qx::serialization::Database database;
        chase->LoadData(lookup, database.GetRoot());
        task.reset(new zarn::event::EventLoaderTask(app, scene.Race(), LoaderServices(content.tutorialPending)));
        task->SetRaceScene(scene.scene);
        task->SetDriverActionManager(boost::make_shared<zarn::driveractions::DriverActionManager>(scene.scene));
        if (session) {
            task->SetSessionData(*session);
            chase->InitializeMultiplayer(*task);
        }
        chase->SetZARNScene(scene.scene);
        chase->Initialize(*task);
        if (chase->HasInitialisationFailed() || !chase->GetRacer() || !chase->GetCop())
            return false;
        scene.scene->SetPlayer(chase->GetRacer());
        chase->GetRacer()->AddEventListener(&localEvents);
        chase->GetRacer()->GetCarActor()->FindComponent<general::components::EventsComponent>()->RegisterEvent(
            &racerCarEvents);
        chase->GetCop()->GetCarActor()->FindComponent<general::components::EventsComponent>()->RegisterEvent(
            &copCarEvents);
        return true;
    }

    // The run starts and the intro ends: the chase is running; the first
    // rule check records the racer at the start line.
    void Start()
    {
        chase->StartRace();
        chase->OnIntroComplete();
        Drive(scene.startPosition->distance);
    }

    // The cop spawner's wait is over and its cinematic has played: the cop
    // is in play, this far from the racer along x.
    void SpawnCop(float metres)
    {
        for (int i = 0; i < 40 && !chase->IsCopSpawned(); ++i)
            chase->InRaceCallback(qx::Timestep(100));
        chase->OnSpawnOpponentCinematicComplete();
        PlaceCop(metres);
    }

    void PlaceCop(float metres)
    {
        InterceptorRig::Position(*chase->GetRacer(), 0.0f);
        InterceptorRig::Position(*chase->GetCop(), metres);
    }

    void Speed(float metresPerSecond)
    {
        chase->GetRacer()->GetRigidBody()->SetLinearVelocity(Vectormath::Aos::Vector3(metresPerSecond, 0.0f, 0.0f));
    }

    // The racer at a main-path distance; one rule check of the step.
    void Drive(float distance, int milliseconds = 100)
    {
        // The start position leaves the car off the rig's bare piece.
        Place(*chase->GetRacer(), &path, distance, &piece);
        Step(milliseconds, 1);
    }

    void Step(int milliseconds, int count)
    {
        for (int i = 0; i < count && chase->IsInRaceState(); ++i) {
            chase->InRaceCallback(qx::Timestep(milliseconds));
            warnings.Look(hud.IsWarningMessageDrawn(), hud.GetWarningMessage());
        }
    }

    std::string Result(const RaycastPtr& driver) const
    {
        const boost::shared_ptr<zarn::event::EventResult> result = chase->GetEventResult(driver);
        const zarn::event::RatedEventResult* rated = dynamic_cast<const zarn::event::RatedEventResult*>(result.get());
        if (!rated)
            return "none";
        return std::to_string(rated->GetResultType()) + "/" + std::to_string(rated->GetRating());
    }

    std::string Current() const
    {
        const StatePtr current = chase->GetCurrentState();
        struct Named {
            const char* name;
            StatePtr state;
        };
        const Named named[] = {
            {"RacerEscapeOutroState", StatePtr(chase->GetRacerEscapeOutro())},
            {"CopLostRacerOutroState", StatePtr(chase->GetCopLostRacerOutro())},
            {"CopCaughtRacerOutroState", StatePtr(chase->GetCopCaughtRacerOutro())},
            {"RacerCrashOutroState", StatePtr(chase->GetRacerCrashOutro())},
            {"CopCrashOutroState", StatePtr(chase->GetCopCrashCinematic())},
            {"SpawnOpponent", StatePtr(chase->GetSpawnOpponentCinematic())},
            {"TutorialIntro", StatePtr(chase->GetTutorialIntro())},
            {"Tutorial", StatePtr(chase->GetTutorialState())},
            {"TutorialOutro", StatePtr(chase->GetTutorialOutro())},
            {"Intro", chase->GetIntroState()},
            {"InRace", chase->GetInRaceState()},
            {"Result", StatePtr(chase->GetResultState())},
        };
        for (const Named& n : named)
            if (current && current == n.state)
                return n.name;
        return current ? "other" : "none";
    }

    struct Flash {
        float seconds;
        qx::Color colour;
    };

    qx::app::Application app;
    racetest::RaceRecorder recorder;
    zarn::layers::RecordingHUDLayer hud;
    // The warning line as the player saw it after each step.
    zarntest::WarningWatch warnings;
    ChaseCarLoader loader;
    racetest::StubPowerUpFactory gadgets;
    ChaseScene scene;
    zarn::track::TrackComponent track;
    zarn::track::PathComponent path;
    zarn::track::TrackPieceComponent piece;
    zarn::track::TrackFixedPositionComponent* finishPosition = nullptr;
    // Game content, career and car services as the one-on-one chase's tests
    // have them (its chase is not used).
    InterceptorRig content;
    EventLog localEvents;
    EventLog racerCarEvents;
    EventLog copCarEvents;
    std::vector<float> whiteFlashes;
    std::vector<Flash> colouredFlashes;
    int chopperLoads = 0;
    std::unique_ptr<zarn::event::EventLoaderTask> task;
    boost::shared_ptr<cs::Actor> actor;
    Chase* chase;
    zarn::event::description::SirenrunDescriptionComponent* description;
};

}  // namespace pursuittest
