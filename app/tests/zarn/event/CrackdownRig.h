/*
 * Builds the world around one CrackdownComponent and hands the mode callbacks that lead back into
 * the rig, so a test can drive it and read what it did. The constructor makes the scene, event
 * data, states and services. Load runs Initialize, during which the mode can call LoadPrefab and
 * LoadCar, and each driver it asks for is added to cars. WireStates then gives the mode's states
 * their recording services. After that Start and the Step helpers move time forward by hand. The
 * order is construct, Load, Start. The callbacks capture the rig's address, so a rig must stay
 * where it was built.
 */
#pragma once
// The multi-takedown set up as the event loader sets it up, built in code: a
// straight 2,000 m path running along -Z (so a car at rest faces along it),
// with a track piece under every point and the start line "start" at 100 m;
// the event data (race description, multi-takedown description, opponent
// list, start-line name) on one actor; the mode's four named states as
// cinematic states with a timed step each; cars loaded through the mode's
// driver loader onto the path, each with its own and an AI controller and an
// events component. What the mode plays and the race end asks lands in
// recorders.
//
//   CrackdownRig rig;            // three racers, thresholds 1/2/3, 90 s
//   rig.Load();                  // Initialize; rig.mode is set up
//   rig.Start();                 // StartRace, then the intro runs out

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../car/ControllerDoubles.h"
#include "RaceEndRig.h"
#include "TestRaceComponent.h"
#include "general/components/EventsComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "state/CinematicRig.h"
#include "zarn/Application.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/description/CrackdownDescriptionComponent.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackPositionSearch.h"

namespace crackdowntest {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using zarn::event::CrackdownComponent;
typedef boost::shared_ptr<cs::Actor> ActorPtr;
typedef boost::shared_ptr<zarn::car::RaycastDriver> CarPtr;

// With the start line at 100 m this leaves 1,900 m of path beyond it for placing cars and
// roadblocks.
constexpr float kPathLength = 2000.0f;
constexpr float kStartLineDistance = 100.0f;
// The timed step of each named state and of the intro, seconds.
constexpr float kIntroSeconds = 3.0f;
// Ten default steps of 100 ms. A test that waits for a shorter time than this still finds the
// cinematic's timed step pending.
constexpr float kCinematicSeconds = 1.0f;

// Every point of the track lies on the one piece.
class OnePieceTrack : public zarn::track::TrackPositionSearch {
public:
    bool Project(const Vectormath::Aos::Vector3&, zarn::track::TrackPlacement&) const override { return false; }
    zarn::track::TrackPieceComponent* GetTrackPieceComponent(const Vectormath::Aos::Vector3&) const override
    {
        return &piece;
    }
    // Mutable because the const lookup above must hand out a non-const pointer. LoadCar gives the
    // cars this same address as their current piece, so both routes agree.
    mutable zarn::track::TrackPieceComponent piece;
};

// Roadblocks standing at the given main-path distances; no other object.
class Roadblocks : public zarn::layers::ZARNScene::IRaceObjects {
public:
    zarn::layers::ZARNScene::DriverList GetRaceDrivers() const override { return zarn::layers::ZARNScene::DriverList(); }
    void GetOilSlickPositions(orvostl::vector<Vectormath::Aos::Vector3>&) const override {}
    // Appends to the caller's list without clearing it, so entries already in out stay in front.
    // The distances are read at the moment of the call, so a test may change them between steps.
    void GetRoadBlockDistances(orvostl::vector<float>& out) const override
    {
        out.insert(out.end(), distances.begin(), distances.end());
    }
    void GetSpikeStripPositions(orvostl::vector<Vectormath::Aos::Vector3>&) const override {}

    std::vector<float> distances;
};

// What the mode played, in order ("sound name", "career <driver> name",
// "canonical <driver> name", "siren <driver> on|off").
struct SoundJournal {
    std::vector<std::wstring> played;

    // A null driver is written as "nobody", so a call without a car still leaves an entry and does
    // not dereference null.
    static std::wstring Who(const CarPtr& driver) { return driver ? driver->GetName().c_str() : L"nobody"; }
    // The callbacks hold a pointer to this journal, so it must outlive whatever takes the services
    // and must not be moved meanwhile.
    CrackdownComponent::SoundServices Services()
    {
        CrackdownComponent::SoundServices services;
        services.m_PlaySound = [this](const qx::String& name) { played.push_back(L"sound " + std::wstring(name.c_str())); };
        // Voice entries end with the priority. A call for a driver named Opp0 with the name "hit"
        // and priority 2 is stored as "career Opp0 hit 2".
        services.m_PlayVOCareer = [this](const CarPtr& driver, const qx::String& name, int priority) {
            played.push_back(L"career " + Who(driver) + L" " + name.c_str() + L" " + std::to_wstring(priority));
        };
        services.m_PlayVOCanonical = [this](const CarPtr& driver, const qx::String& name, int priority) {
            played.push_back(L"canonical " + Who(driver) + L" " + name.c_str() + L" " + std::to_wstring(priority));
        };
        services.m_SetSiren = [this](const CarPtr& driver, bool on) {
            played.push_back(L"siren " + Who(driver) + (on ? L" on" : L" off"));
        };
        return services;
    }
    // Compares whole entries, so a voice line is found only when driver, name and priority are all
    // given. "career Opp0 hit" does not match "career Opp0 hit 2".
    bool Heard(const std::wstring& entry) const
    {
        for (const std::wstring& line : played)
            if (line == entry)
                return true;
        return false;
    }
    // Same exact match as Heard, but repeats are counted, which shows whether a sound was played
    // once or again on a later step.
    int Count(const std::wstring& entry) const
    {
        int count = 0;
        for (const std::wstring& line : played)
            count += line == entry ? 1 : 0;
        return count;
    }
};

// One car the driver loader made, as it was asked for.
struct LoadedCar {
    CarPtr driver;
    std::wstring name;
    bool local;
    bool cop;
    // Copy of the description's cop flag at the moment of loading, false when no description came.
    // Later changes made through description do not show here, so the two can differ.
    bool descriptionCopFlag;
    qx::Color colour;
    zarn::car::CarDescriptionComponent* description;
    // Made by LoadCar and shared with the driver, so a test reads here what the driver's AI
    // controller was told.
    boost::shared_ptr<cartest::RecordingController> ai;
};

// The defaults give an event with three racers and thresholds of one, two and three. Switching off
// one part leaves the others in place, so a test can look at a single missing piece.
struct RigOptions {
    int racers = 3;
    int bronze = 1;
    int silver = 2;
    int gold = 3;
    float totalTime = 90.0f;
    bool withDescription = true;
    bool withOpponents = true;
    // Null leaves the start-line component out of the event. The actor named "start" is built
    // either way, so another name here gives an event whose start line matches no actor the rig
    // made.
    const wchar_t* startLine = L"start";
    // When false the career car callback returns an empty pointer, though the player car and its
    // actor still exist in the rig.
    bool withPlayerCar = true;
    // The racers' car prefabs load.
    bool racerCarsLoad = true;
    // The event data names the four states; otherwise placeholders.
    bool namedStates = true;
};

class CrackdownRig {
public:
    // The rig does not delete the components it creates with new. Each is wrapped in a
    // component_ptr and added to an actor, and the raw members are kept for direct access, so the
    // actors must stay alive as long as those pointers are used.
    explicit CrackdownRig(const RigOptions& wanted = RigOptions())
        : options(wanted),
          path(Vectormath::Aos::Vector3(0.0f, 0.0f, -1.0f), kPathLength),
          scene(new zarn::layers::ZARNScene()),
          raceActor(boost::make_shared<cs::Actor>(L"race")),
          mode(new CrackdownComponent()),
          dataActor(boost::make_shared<cs::Actor>(L"event")),
          race(new zarn::event::description::RaceDescriptionComponent()),
          playerCarActor(boost::make_shared<cs::Actor>(L"playercar")),
          playerCar(new zarn::car::CarDescriptionComponent())
    {
        scene->SetScene(boost::make_shared<cs::Scene>());
        manager = boost::make_shared<zarn::driveractions::DriverActionManager>(scene);
        trackActor->AddComponent(cs::component_ptr<cs::Component>(trackComponent));
        // The start line, the loaded cars and Place all use this same path object, so their
        // distances are measured on one scale.
        trackComponent->paths.push_back(path.Path());
        scene->SetTrackComponent(zarn::layers::ZARNScene::TrackPtr(trackComponent, trackActor));
        scene->SetRaceObjects(&roadblocks);
        raceActor->AddComponent(cs::component_ptr<cs::Component>(mode));
        playerCarActor->AddComponent(cs::component_ptr<cs::Component>(playerCar));
        // Starts as a racer's car, the opposite of the opponents' prefabs in LoadPrefab. A cop
        // flag that reads differently when the car is loaded was changed in between.
        playerCar->m_IsCop = false;
        dataActor->AddComponent(cs::component_ptr<cs::Component>(race));
        // Without the description the member stays null, so a test that switches it off must not
        // go through rig.description.
        if (options.withDescription) {
            description = new zarn::event::description::CrackdownDescriptionComponent();
            dataActor->AddComponent(cs::component_ptr<cs::Component>(description));
            // The values go through a database record and LoadData, so the component's own reading
            // of the keys is exercised too. The database ends with this block, which is why
            // LoadData is called inside it.
            sb::Database data;
            sb::Object record = data.GetRoot();
            record.Set(qx::String(L"BronzeOpponentsToBeat"), static_cast<int32_t>(options.bronze));
            record.Set(qx::String(L"SilverOpponentsToBeat"), static_cast<int32_t>(options.silver));
            record.Set(qx::String(L"GoldOpponentsToBeat"), static_cast<int32_t>(options.gold));
            record.Set(qx::String(L"TotalTime"), options.totalTime);
            record.Set(qx::String(L"IntroVO"), qx::String(L"crackdown_intro"));
            description->LoadData(lookup, record);
        }
        if (options.withOpponents) {
            opponents = new zarn::event::OpponentsComponent();
            dataActor->AddComponent(cs::component_ptr<cs::Component>(opponents));
            // Opponents are written straight into the list, not through LoadData. Three racers get
            // racer0, racer1 and racer2 with health 40, 50 and 60, so a mixed-up order shows in
            // the health values.
            for (int i = 0; i < options.racers; ++i) {
                zarn::event::OpponentsComponent::OpponentDescription opponent;
                opponent.PrefabName = L"racer" + qx::String(std::to_wstring(i).c_str()) + L".prefabs.sb";
                opponent.Health = 40.0f + 10.0f * static_cast<float>(i);
                opponent.Color = qx::Color(10, 20, 30, 255);
                opponents->opponents.push_back(opponent);
            }
        }
        if (options.startLine) {
            zarn::event::description::StartLineNameComponent* name =
                new zarn::event::description::StartLineNameComponent();
            dataActor->AddComponent(cs::component_ptr<cs::Component>(name));
            sb::Database data;
            sb::Object record = data.GetRoot();
            record.Set(qx::String(L"StartLineName"), qx::String(options.startLine));
            name->LoadData(lookup, record);
        }
        // The name equals the default startLine option. The component fixes the actor at 100 m on
        // the rig's path with no sideways offset.
        startActor = boost::make_shared<cs::Actor>(L"start");
        startActor->AddComponent(cs::component_ptr<cs::Component>(
            new zarn::track::TrackFixedPositionComponent(path.Path(), kStartLineDistance, 0.0f)));
        scene->AddRootActor(startActor);

        // The states are built before mode->LoadData further down, because each one enters itself
        // in the lookup table that call receives.
        if (options.namedStates) {
            intro = NamedState(L"intro", kIntroSeconds);
            timeUp = NamedState(L"timeup", kCinematicSeconds);
            complete = NamedState(L"complete", kCinematicSeconds);
            defeat = NamedState(L"defeat", kCinematicSeconds);
        }
        sb::Database states;
        sb::Object record = states.GetRoot();
        // Each path must equal the name given to NamedState above, since that name is the key in
        // the table. Without named states the record stays empty and the four state members stay
        // null.
        if (options.namedStates) {
            record.Set(qx::String(L"IntroState"), PathRecord(states, L"intro"));
            record.Set(qx::String(L"TimeUpOutroState"), PathRecord(states, L"timeup"));
            record.Set(qx::String(L"CompleteOutroState"), PathRecord(states, L"complete"));
            record.Set(qx::String(L"DefeatOpponentState"), PathRecord(states, L"defeat"));
        }
        mode->LoadData(lookup, record);

        // Starts from the recorder's services and replaces two of them. Both replacements read the
        // rig when called, so a change to progress or options after construction takes effect at
        // the next call.
        zarn::event::RaceComponent::Services services = recorder.RaceServices();
        services.m_GetCareerPoints = [this]() { return progress.points[progress.selected]; };
        services.m_GetCareerCar = [this]() {
            return options.withPlayerCar ? zarn::event::RaceComponent::CarDescriptionPtr(playerCar, playerCarActor)
                                         : zarn::event::RaceComponent::CarDescriptionPtr();
        };
        mode->SetServices(services);
        mode->SetRaceEndServices(progress.Services());
        mode->SetSoundServices(sounds.Services());
        // The task and the unnamed flag are dropped here. The other arguments go on to LoadCar,
        // which records them beside the car it makes.
        mode->SetDriverLoader([this](zarn::event::EventLoaderTask&, const zarn::event::RaceComponent::CarDescriptionPtr& car,
                                     const boost::shared_ptr<zarn::car::Controller>& controller, const qx::String& name,
                                     bool local, bool cop, bool, const qx::Color& colour) {
            return LoadCar(car, controller, name, local, cop, colour);
        });
        mode->SetCarPrefabLoader([this](const qx::String& file) { return LoadPrefab(file); });
    }

    // Initialize with a task over the rig's event and scene (a two-player
    // race when asked); true unless the mode refused the event.
    bool Load(bool twoPlayer = false)
    {
        zarn::event::EventLoaderTask task(app, zarn::event::EventLoaderTask::RacePointer(race, dataActor));
        // The task carries the rig's own scene and action manager and must have both before
        // Initialize. It is a local, so it ends with this call.
        task.SetRaceScene(scene);
        task.SetDriverActionManager(manager);
        zarn::event::InterceptorBaseComponent::PursuitServices pursuit;
        // Counts the request and returns no actor, so a test can see that a chopper was asked for
        // while none is supplied.
        pursuit.m_LoadChopper = [this](zarn::event::EventLoaderTask&) {
            ++chopperLoads;
            return ActorPtr();
        };
        mode->SetPursuitServices(pursuit);
        // The two-player setup comes before Initialize, which follows in both cases.
        if (twoPlayer)
            mode->InitializeMultiplayer(task);
        mode->Initialize(task);
        refused = mode->HasInitialisationFailed();
        // The states are fetched from the mode, so this waits until Initialize has run. It also
        // runs after a refusal, where states that are missing are passed over.
        WireStates();
        return !refused;
    }

    // The states reach the world only through the recorders.
    void WireStates()
    {
        for (const zarn::event::RaceComponent::StatePtr& state :
             {mode->GetIntroState(), mode->GetInRaceState(), zarn::event::RaceComponent::StatePtr(mode->GetTimeUpOutro()),
              zarn::event::RaceComponent::StatePtr(mode->GetCompleteOutro()),
              zarn::event::RaceComponent::StatePtr(mode->GetDefeatState()),
              zarn::event::RaceComponent::StatePtr(mode->GetSpawnState()),
              zarn::event::RaceComponent::StatePtr(mode->GetResultState())}) {
            if (!state)
                continue;
            state->SetServices(recorder.StateServices(mode));
            // Only states that are cinematic get the second set of services. The cast gives null
            // for the others, which keep the general services alone.
            if (zarn::event::state::CinematicStateComponent* cinematic =
                    dynamic_cast<zarn::event::state::CinematicStateComponent*>(state.get()))
                cinematic->SetCinematicServices(cinematicRecorder.Services());
        }
    }

    // A fixed step, then a frame, of the given milliseconds.
    void Step(int milliseconds = 100)
    {
        mode->FixedUpdate(qx::Timestep(milliseconds));
        mode->FrameUpdate(qx::Timestep(milliseconds));
    }
    void Run(int steps, int milliseconds = 100)
    {
        for (int i = 0; i < steps; ++i)
            Step(milliseconds);
    }
    // Steps until the state is current (at most the given number).
    bool RunUntil(const zarn::event::RaceComponent::StatePtr& state, int steps = 200, int milliseconds = 100)
    {
        for (int i = 0; i < steps; ++i) {
            if (mode->GetCurrentState() == state)
                return true;
            Step(milliseconds);
        }
        return mode->GetCurrentState() == state;
    }
    // StartRace, then steps through the intro into the in-race state.
    bool Start()
    {
        mode->StartRace();
        return RunUntil(mode->GetInRaceState());
    }

    // The cars in loading order: the cop first, then Opp0, Opp1 ...
    const LoadedCar& Cop() const { return cars.at(0); }
    // Shifted by one to pass over the cop: Racer(0) is cars[1]. With three racers the last valid
    // index is 2.
    const LoadedCar& Racer(size_t i) const { return cars.at(1 + i); }
    // Dereferences the search result unchecked, so call it only for a car that has been given its
    // health component, which LoadCar does not add.
    zarn::car::HealthComponent& HealthOf(const CarPtr& car) const
    {
        return *car->GetActor()->FindComponent<zarn::car::HealthComponent>();
    }
    zarn::track::TrackPositionComponent& PositionOf(const CarPtr& car) const
    {
        return *car->GetTrackPositionComponent();
    }
    // Puts the car at a path distance.
    void Place(const CarPtr& car, float distance)
    {
        zarn::track::TrackPositionComponent& position = PositionOf(car);
        position.currentPath = path.Path();
        position.UpdateFromSplineCoordinate(zarn::track::TrackSplineCoordinate(distance, 0.0f));
    }

    RigOptions options;
    racetest::RaceRecorder recorder;
    raceendtest::ProgressDouble progress;
    cinematictest::CinematicRecorder cinematicRecorder;
    SoundJournal sounds;
    racetest::TableLookup lookup;
    qx::app::Application app;
    cinematictest::StraightPath path;
    OnePieceTrack track;
    Roadblocks roadblocks;
    // Initialised here and not in the constructor's list. Both track members are ready when the
    // constructor body joins them.
    ActorPtr trackActor = boost::make_shared<cs::Actor>(L"track");
    zarn::track::TrackComponent* trackComponent = new zarn::track::TrackComponent();
    boost::shared_ptr<zarn::layers::ZARNScene> scene;
    boost::shared_ptr<zarn::driveractions::DriverActionManager> manager;
    ActorPtr raceActor;
    // Also added to raceActor, which must live as long as this pointer is used.
    CrackdownComponent* mode;
    ActorPtr dataActor;
    zarn::event::description::RaceDescriptionComponent* race;
    zarn::event::description::CrackdownDescriptionComponent* description = nullptr;
    zarn::event::OpponentsComponent* opponents = nullptr;
    ActorPtr startActor;
    ActorPtr playerCarActor;
    zarn::car::CarDescriptionComponent* playerCar;
    // Holds the actors of the named states, so the raw state pointers below stay usable for the
    // rig's lifetime.
    std::vector<ActorPtr> stateActors;
    zarn::event::state::CinematicStateComponent* intro = nullptr;
    zarn::event::state::CinematicStateComponent* timeUp = nullptr;
    zarn::event::state::CinematicStateComponent* complete = nullptr;
    zarn::event::state::CinematicStateComponent* defeat = nullptr;
    std::vector<LoadedCar> cars;
    // File names in the order asked, including requests that were answered with no car.
    std::vector<std::wstring> prefabsAsked;
    bool refused = false;
    int chopperLoads = 0;

private:
    // Builds an actor with the state and a child actor "step" whose timed callback triggers after
    // the given seconds. The table entry pairs the component with its actor under the name that
    // PathRecord writes.
    zarn::event::state::CinematicStateComponent* NamedState(const wchar_t* name, float seconds)
    {
        ActorPtr actor = boost::make_shared<cs::Actor>(name);
        zarn::event::state::CinematicStateComponent* state = new zarn::event::state::CinematicStateComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(state));
        ActorPtr step = boost::make_shared<cs::Actor>(L"step");
        zarn::event::state::TimedCallbackComponent* timed = new zarn::event::state::TimedCallbackComponent();
        timed->SetTriggerTime(seconds);
        step->AddComponent(cs::component_ptr<cs::Component>(timed));
        actor->AddChild(step);
        stateActors.push_back(actor);
        lookup.components[qx::String(name)] = cs::component_ptr<cs::Component>(state, actor);
        return state;
    }
    // Creates the record inside the database it is given, which must be the one whose root will
    // refer to it.
    static sb::Object PathRecord(sb::Database& data, const wchar_t* name)
    {
        sb::Object record = data.CreateObject();
        record.Set(qx::String(L"path"), qx::String(name));
        return record;
    }

    ActorPtr LoadPrefab(const qx::String& file)
    {
        // Noted before the failure check, so a refused prefab is still counted.
        prefabsAsked.push_back(file.c_str());
        if (!options.racerCarsLoad)
            return ActorPtr();
        ActorPtr actor = boost::make_shared<cs::Actor>(L"root");
        zarn::car::CarDescriptionComponent* car = new zarn::car::CarDescriptionComponent();
        // Every prefab claims to be a cop's car, though it stands for a racer.
        // LoadedCar::descriptionCopFlag then shows whether the mode cleared the flag before
        // loading the driver.
        car->m_IsCop = true;
        // The request is already in the list, so the size less one is its index: the first prefab
        // becomes voice0, the second voice1.
        car->m_SoundBaseName = L"voice" + qx::String(std::to_wstring(prefabsAsked.size() - 1).c_str());
        actor->AddComponent(cs::component_ptr<cs::Component>(car));
        return actor;
    }

    CarPtr LoadCar(const zarn::event::RaceComponent::CarDescriptionPtr& car,
                   const boost::shared_ptr<zarn::car::Controller>& controller, const qx::String& name, bool local,
                   bool cop, const qx::Color& colour)
    {
        // Each car starts on the start line at 100 m, so tests that need a gap between cars must
        // call Place. The local flag is recorded below but not passed on here.
        CarPtr driver = path.Car(name.c_str(), kStartLineDistance, true, cop);
        // The rig's own health link goes: the mode gives the car its own.
        driver->SetHealthComponent(boost::shared_ptr<zarn::car::IDriverHealth>());
        driver->GetActor()->AddComponent(cs::component_ptr<cs::Component>(new general::components::EventsComponent()));
        // Both pointers lead to a member of the rig, so the rig must outlive the drivers it hands
        // out.
        driver->GetTrackPositionComponent()->track = &track;
        driver->GetTrackPositionComponent()->currentPiece = &track.piece;
        driver->SetRaceController(controller);
        // The description may be null, so its flag is read only behind a check and falls back to
        // false.
        LoadedCar loaded{driver,     name.c_str(), local, cop, car ? car->m_IsCop : false,
                         colour,     car.get(),    boost::make_shared<cartest::RecordingController>()};
        driver->SetAIController(loaded.ai);
        // The vector gets a copy, but driver and ai are shared pointers, so the entry refers to
        // the same car and controller the mode receives.
        cars.push_back(loaded);
        return driver;
    }
};

}  // namespace crackdowntest
