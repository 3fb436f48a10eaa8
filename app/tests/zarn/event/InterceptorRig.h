#pragma once
// A one-on-one chase set up in code as the event loader would: the chase on
// its own actor, its states read from an empty record (every one a
// placeholder), a race scene with a start line, the event data actor with
// the chase description, cars built by the pursuit rig's loader (each with
// an engine), a game content of three cars, and everything the chase
// reaches outside its race recorded.
//
//   InterceptorRig rig;
//   rig.Career(zarn::gamedata::CareerType::Racer);
//   rig.Load();                 // LoadData and Initialize
//   rig.Start();                // StartRace and the intro's end
//   rig.Step(100, 50);          // fifty rule checks of 100 ms
//   rig.PlaceCop(200.0f);       // the cop 200 m from the racer

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "PursuitRig.h"
#include "qx/IEventListener.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceEndServices.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/gamedata/records/CareerType.h"
#include "../layers/RecordingHUDLayer.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace pursuittest {

// Every event id heard, in order; a chase's rated completion event (either
// chase's) as "1085/<rating>".
class EventLog : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        std::string heard = std::to_string(event.GetEventId());
        typedef zarn::event::RaceCompletionEvent<1085, &zarn::event::_WinInterceptorEventName> Won;
        typedef zarn::event::RaceCompletionEvent<1085, &zarn::event::_WinSirenrunEventName> Escaped;
        // The two typedefs differ only in their event-name argument, but that makes them unrelated
        // types, so each needs its own cast. A rating of 3 is recorded as "1085/3" from either.
        if (const Won* won = dynamic_cast<const Won*>(&event))
            heard += "/" + std::to_string(won->GetRating());
        else if (const Escaped* escaped = dynamic_cast<const Escaped*>(&event))
            heard += "/" + std::to_string(escaped->GetRating());
        events.push_back(heard);
        return false;
    }
    int Count(const std::string& id) const
    {
        int n = 0;
        // Whole strings are compared: Count("1085") does not count an entry "1085/3".
        for (const std::string& heard : events)
            n += heard == id ? 1 : 0;
        return n;
    }
    std::vector<std::string> events;
};

struct InterceptorRig {
    typedef zarn::gamedata::CareerType::CareerType Career;

    InterceptorRig()
        : actor(boost::make_shared<cs::Actor>(L"chase")),
          chase(new zarn::event::InterceptorComponent()),
          description(racetest::AddNew<zarn::event::description::InterceptorDescriptionComponent>(scene.data))
    {
        actor->AddComponent(cs::component_ptr<cs::Component>(chase));
        scene.NameStartLine(L"start");
        // No record is read into the description, so the flag is set by hand together with the
        // opponent's fields.
        description->m_OpponentRead = true;
        description->m_Opponent.PrefabName = L"cop_box";
        description->m_Opponent.Health = 120.0f;
        description->m_Opponent.Color = qx::Color(10, 200, 10, 255);
        // This ChaseServices is a helper function that yields the RaceComponent services; the
        // struct of the same name, filled by Services() below, is set separately at the end.
        chase->SetServices(ChaseServices(recorder, hud));
        chase->SetRaceEndServices(zarn::event::RaceEndServices());
        // Wraps the pursuit rig's loader to note each car description in load order. The lambdas
        // given to the chase capture this, so the rig must stay at its address while the chase can
        // call them.
        chase->SetDriverLoader([this](zarn::event::EventLoaderTask& loading,
                                      const zarn::event::RaceComponent::CarDescriptionPtr& car,
                                      const boost::shared_ptr<zarn::car::Controller>& controller,
                                      const qx::String& name, bool local, bool cop, bool sound,
                                      const qx::Color& colour) {
            const RaycastPtr driver = loader.Loader()(loading, car, controller, name, local, cop, sound, colour);
            cars.push_back(car);
            // Added after the inner loader returns, because the car actor is reached through the
            // driver it made; a null driver is not handled.
            racetest::AddNew<zarn::car::EngineComponent>(driver->GetCarActor());
            return driver;
        });
        chase->SetPowerUpFactory(gadgets.Factory());
        zarn::event::InterceptorBaseComponent::PursuitServices pursuit;
        pursuit.m_LoadChopper = [this](zarn::event::EventLoaderTask&) {
            ++chopperLoads;
            // The request is only counted; the chase receives a null chopper actor.
            return boost::shared_ptr<cs::Actor>();
        };
        chase->SetPursuitServices(pursuit);
        for (const wchar_t* id : {L"racer_box", L"cop_box", L"spare_box"}) {
            std::unique_ptr<zarn::car::CarDescriptionComponent> car(new zarn::car::CarDescriptionComponent());
            car->m_ID = id;
            car->m_SoundBaseName = std::wstring(id) + L"_sound";
            // Each colour source has its own value, so a test can tell which one was used: 1,2,3
            // here, 4,5,6 from the prefab, 30,40,50 saved and 10,200,10 for the event's opponent.
            car->m_DefaultColor = qx::Color(1, 2, 3, 255);
            gameCars[id] = std::move(car);
        }
        chase->SetChaseServices(Services());
    }

    zarn::event::InterceptorComponent::ChaseServices Services()
    {
        zarn::event::InterceptorComponent::ChaseServices services;
        services.m_PlaySound = [this](const qx::String& id) { sounds.push_back(std::wstring(id.begin(), id.end())); };
        services.m_IsTutorialPending = [this]() { return tutorialPending; };
        // Read from the field at each call, so a test may change career or tutorialPending after
        // construction.
        services.m_GetCareer = [this]() { return career; };
        services.m_GetSelectedCar = [](Career side) {
            return qx::String(side == zarn::gamedata::CareerType::Cop ? L"cop_box" : L"spare_box");
        };
        // The side is ignored: an id gives the same car for either career, and an unknown id gives
        // null.
        services.m_GetGameCar = [this](const qx::String& id, Career) { return GameCar(id); };
        services.m_GetCarColour = [this](const zarn::car::CarDescriptionComponent&) { return savedColour; };
        services.m_LoadCarPrefab = [this](const qx::String& path) {
            // The path is recorded but does not affect the result. Each call builds a new actor
            // that the rig does not keep, so the car description depends on the receiver holding
            // on to root.
            prefabPaths.push_back(std::wstring(path.begin(), path.end()));
            // The prefab of the event's opponent: its car description on
            // its root actor.
            const racetest::ActorPtr root = boost::make_shared<cs::Actor>(L"root");
            zarn::car::CarDescriptionComponent* car = racetest::AddNew<zarn::car::CarDescriptionComponent>(root);
            car->m_ID = L"prefab_car";
            car->m_SoundBaseName = L"prefab_sound";
            car->m_DefaultColor = qx::Color(4, 5, 6, 255);
            return root;
        };
        services.m_GetTutorialCar = [](Career side) {
            // A racer gets racer_box here but spare_box as the selected car, which shows which
            // service was asked; for a cop both answer cop_box.
            return qx::String(side == zarn::gamedata::CareerType::Cop ? L"cop_box" : L"racer_box");
        };
        services.m_CommitAchievements = [this]() { ++achievementCommits; };
        return services;
    }

    zarn::event::RaceComponent::CarDescriptionPtr GameCar(const qx::String& id)
    {
        // Uses find, so an unknown id adds no entry. The car stays owned by gameCars, and the
        // returned pointer must not be used after the rig is gone.
        const auto found = gameCars.find(std::wstring(id.begin(), id.end()));
        return found == gameCars.end() ? zarn::event::RaceComponent::CarDescriptionPtr()
                                       : zarn::event::RaceComponent::CarDescriptionPtr(found->second.get());
    }

    // The player's car as the progression hands it over.
    void PlayerCar(const wchar_t* id)
    {
        // Builds a fresh set and replaces the whole of the chase's race services, so earlier
        // changes made through SetServices are lost. The car is looked up now, not when the
        // service is called.
        zarn::event::RaceComponent::Services services = ChaseServices(recorder, hud);
        const zarn::event::RaceComponent::CarDescriptionPtr car = GameCar(id);
        services.m_GetCareerCar = [car]() { return car; };
        chase->SetServices(services);
    }

    // LoadData from an empty record, then Initialize on a task for the
    // rig's scene (two-player when a session is given).
    void Load(const zarn::multiplayer::ZARNSessionData* session = nullptr, bool host = true)
    {
        NoSceneLookup lookup;
        qx::serialization::Database database;
        chase->LoadData(lookup, database.GetRoot());
        // tutorialPending is handed to the loader's services at this point, so set it before Load.
        // The task is a member and stays available after Load returns.
        task.reset(new zarn::event::EventLoaderTask(app, scene.Race(), LoaderServices(tutorialPending)));
        task->SetRaceScene(scene.scene);
        task->SetDriverActionManager(boost::make_shared<zarn::driveractions::DriverActionManager>(scene.scene));
        // The host flag and the session data are in place before InitializeMultiplayer, which
        // itself precedes Initialize. Without a session, host is ignored.
        if (session) {
            recorder.host = host;
            task->SetSessionData(*session);
            chase->InitializeMultiplayer(*task);
        }
        chase->SetZARNScene(scene.scene);
        chase->Initialize(*task);
        // Listeners are attached after Initialize, so events sent while it ran are not in the
        // logs. Either driver may be null and is then skipped.
        for (const RaycastPtr& car : {chase->GetRacer(), chase->GetCop()})
            if (car)
                car->AddEventListener(car == chase->GetLocalDriver() ? &localEvents : &otherEvents);
        // Driver logs are split by local and other, car logs by racer and cop. With a local cop,
        // its driver's events go to localEvents and its car's to copCarEvents.
        for (const RaycastPtr& car : {chase->GetRacer(), chase->GetCop()})
            if (car)
                car->GetCarActor()->FindComponent<general::components::EventsComponent>()->RegisterEvent(
                    car == chase->GetRacer() ? &racerCarEvents : &copCarEvents);
    }

    // The run starts and the intro ends: the chase is running.
    void Start()
    {
        chase->StartRace();
        // Called directly in place of waiting for an intro to play. The cop is then put 10 m away,
        // whatever positions the start gave the cars.
        chase->OnIntroComplete();
        PlaceCop(10.0f);
    }

    // The cop this far from the racer, along x.
    void PlaceCop(float metres)
    {
        // The racer goes back to the origin as well, so the gap is exact: PlaceCop(200.0f) gives x
        // = 0 and x = 200. Both drivers must exist.
        Position(*chase->GetRacer(), 0.0f);
        Position(*chase->GetCop(), metres);
    }
    static void Position(const zarn::car::RaycastDriver& car, float x)
    {
        car.GetCarActor()->FindComponent<cs::transforms::TransformComponent>()->SetLocalPosition(
            Vectormath::Aos::Vector3(x, 0.0f, 0.0f));
    }

    void Step(int milliseconds, int count)
    {
        // The state is tested before each check, so steps stop once the chase leaves the race
        // state. Step(100, 50) covers at most 5 seconds; if the chase ends in the 20th check, the
        // other 30 are dropped.
        for (int i = 0; i < count && chase->IsInRaceState(); ++i)
            chase->InRaceCallback(qx::Timestep(milliseconds));
    }

    // The result of a driver as "type/rating", "none" without one.
    std::string Result(const RaycastPtr& driver) const
    {
        const boost::shared_ptr<zarn::event::EventResult> result = chase->GetEventResult(driver);
        // The cast yields null both for a missing result and for one without a rating, so either
        // reads as "none". Type 1 with rating 3 would read "1/3".
        const zarn::event::RatedEventResult* rated = dynamic_cast<const zarn::event::RatedEventResult*>(result.get());
        if (!rated)
            return "none";
        return std::to_string(rated->GetResultType()) + "/" + std::to_string(rated->GetRating());
    }

    qx::app::Application app;
    racetest::RaceRecorder recorder;
    zarn::layers::RecordingHUDLayer hud;
    ChaseCarLoader loader;
    racetest::StubPowerUpFactory gadgets;
    ChaseScene scene;
    std::map<std::wstring, std::unique_ptr<zarn::car::CarDescriptionComponent>> gameCars;
    EventLog localEvents;
    EventLog otherEvents;
    EventLog racerCarEvents;
    EventLog copCarEvents;
    std::vector<std::wstring> sounds;
    std::vector<std::wstring> prefabPaths;
    std::vector<zarn::event::RaceComponent::CarDescriptionPtr> cars;
    Career career = zarn::gamedata::CareerType::Racer;
    bool tutorialPending = false;
    qx::Color savedColour = qx::Color(30, 40, 50, 255);
    int chopperLoads = 0;
    int achievementCommits = 0;
    std::unique_ptr<zarn::event::EventLoaderTask> task;
    // Declared after the recorders and gameCars, so the rig drops its reference to the chase
    // before the fields that the services use are destroyed.
    boost::shared_ptr<cs::Actor> actor;
    // Held by actor as its component; the rig does not delete it.
    zarn::event::InterceptorComponent* chase;
    // Initialised from scene.data, so it must stay declared after scene.
    zarn::event::description::InterceptorDescriptionComponent* description;
};

}  // namespace pursuittest
