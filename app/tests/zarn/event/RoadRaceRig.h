/*
 * Builds a race mode around scripted positions instead of driven cars. The constructor wires the
 * race to its recorders first, then loads its data, lays the course, adds the cars and attaches
 * the listeners. A test then calls EnterInRace once and alternates SetDistance with Step, so each
 * fixed update sees the positions just written. Results are read back from the recorders, the HUD,
 * the flashes and the completion count of the Counting wrapper. The cars share one track, one
 * piece and one path, all held by the rig.
 */
#pragma once
// A road race laid out in code: one main path of a given length (looped or
// not), the start and finish line distances, the player's car and some
// computer cars whose main-path distances a test scripts step by step.
// The race end's services are a ProgressDouble, the HUD a recording
// HUDLayer, the race layer's events land in a RaceRecorder.
//
//   RoadRaceRig rig(Course{100, 100, 1200, true, 2}, 1);
//   rig.EnterInRace();
//   rig.SetDistance(0, 120.0f);
//   rig.Step();

#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "RaceDriversRig.h"
#include "RaceEndRig.h"
#include "qx/serialization/Database.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "../layers/RecordingHUDLayer.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace roadracetest {

namespace cs = qx::componentsold;
using zarn::event::RoadRaceComponent;

// Opens the local-driver setter the car loading uses and counts the
// completions.
template <class Mode>
class Counting : public Mode {
public:
    using zarn::event::RaceComponent::SetLocalDriver;
    // Counts every call, including a repeated one that the mode itself might ignore, and then runs
    // the mode's own completion.
    void CompleteRace() override
    {
        // Counted before the mode's code runs, so anything it calls back into already sees this
        // completion.
        ++completions;
        Mode::CompleteRace();
    }
    int completions = 0;
};
typedef Counting<RoadRaceComponent> TestRoadRace;

// The car's actor must carry an EventsComponent, as callers use the result unchecked. The pointer
// is borrowed and good only while the car lives.
inline general::components::EventsComponent* CarEvents(const racetest::RaycastPtr& car)
{
    return car->GetActor()->FindComponent<general::components::EventsComponent>().get();
}

// Filled by position, so the order of the fields matters: Course{100, 100, 1200, true, 2} is a
// looped path of 1200 with the start and finish lines both at 100 and two laps to drive.
struct Course {
    float start;
    float finish;
    float length;
    bool looped;
    int32_t laps;
};

// Race needs a default constructor and a public SetLocalDriver, which AddCar calls; wrapping a
// mode in Counting provides the latter.
template <class Race>
class ModeRaceRig {
public:
    // Thirty steps make 990 ms, so a test that waits for a full second needs 31.
    static constexpr int32_t kStepMs = 33;

    // The player first, then `opponents` computer cars. minutes < 0 leaves
    // "MaxRaceTimeMinutes" out of the data.
    ModeRaceRig(const Course& course, int opponents, float minutes = -1.0f, bool playerIsCop = false)
        : descriptionActor(boost::make_shared<cs::Actor>(L"description")),
          description(new zarn::event::description::RaceDescriptionComponent()),
          actor(boost::make_shared<cs::Actor>(L"race")),
          race(new Race())
    {
        actor->AddComponent(cs::component_ptr<cs::Component>(race));
        descriptionActor->AddComponent(cs::component_ptr<cs::Component>(description));
        description->SetEventID(L"road1");
        race->SetRaceDescription(RoadRaceComponent::DescriptionPtr(description, descriptionActor));
        zarn::event::RaceComponent::Services services;
        // The services keep pointers to the rig and its members, here and in the lambdas below, so
        // a rig must stay where it was built and not be copied or moved.
        services.m_PostToRaceLayer = boost::bind(&racetest::RaceRecorder::Post, &recorder, boost::placeholders::_1);
        services.m_GetHUD = [this]() { return &hud; };
        services.m_PlayWhiteFlash = [this](float seconds) { flashes.push_back(seconds); };
        race->SetServices(services);
        race->SetRaceEndServices(progress.Services());

        qx::serialization::Database data;
        qx::serialization::Object record = data.GetRoot();
        // Zero is written to the data; only a negative value leaves the entry out, so a test can
        // tell a limit of 0 from none given.
        if (minutes >= 0.0f)
            record.Set(qx::String(L"MaxRaceTimeMinutes"), minutes);
        racetest::TableLookup lookup;
        race->LoadData(lookup, record);

        path.startDistance = 0.0f;
        path.endDistance = course.length;
        track.looped = course.looped;
        // Set after LoadData, so the course and the lap count given by the test have the last word
        // over anything the data put there.
        race->SetCourse(course.start, course.finish, course.length, false, course.looped);
        race->SetNumLapsRequired(course.laps);

        // The player has to be added first, because Local() is drivers[0]. The computer cars then
        // follow as "ai1", "ai2" and so on, with the same cop flag as the player.
        AddCar(L"player", true, playerIsCop);
        for (int i = 0; i < opponents; ++i)
            AddCar(L"ai" + std::to_wstring(i + 1), false, playerIsCop);
        race->BindStateCallbacks();
        Local()->AddEventListener(&driverHeard);
        Local()->AddEventListener(&winRatings);
        CarEvents(Local())->RegisterEvent(&carHeard);
    }
    ~ModeRaceRig()
    {
        // The destructor's body runs while all members still exist, so both the car and the
        // listener are there to be parted.
        CarEvents(Local())->UnregisterEvent(&carHeard);
    }

    void AddCar(const std::wstring& name, bool local, bool cop)
    {
        const racetest::ActorPtr car = racetest::MakeCarActor(name);
        zarn::track::TrackPositionComponent* position = racetest::AddNew<zarn::track::TrackPositionComponent>(car);
        position->track = &track;
        position->currentPiece = &piece;
        // Every car points at the rig's own path, track and piece. These are declared before the
        // drivers and the race's actor, so they are destroyed after them.
        position->currentPath = cs::component_ptr<zarn::track::PathComponent>(&path);
        const racetest::RaycastPtr driver = boost::make_shared<zarn::car::RaycastDriver>(qx::String(name.c_str()), cop);
        driver->SetVehicleActor(car);
        // Computer cars get a controller without a traffic manager; the player's car gets none
        // here.
        if (!local)
            driver->SetRaceController(boost::make_shared<zarn::car::AICarController>(
                boost::shared_ptr<zarn::traffic::TrafficManager>(), zarn::car::SteeringAssistController::kAlongSpline,
                false));
        if (local)
            race->SetLocalDriver(driver);
        race->AddDriver(driver);
        drivers.push_back(driver);
    }

    const racetest::RaycastPtr& Local() const { return drivers[0]; }
    // The index is into the race's own list of records, not into the rig's drivers.
    RoadRaceComponent::RacerInformation& Record(size_t index) { return race->GetRacerDescriptions()[index]; }
    // Writes the coordinate straight into the car's position component; the race can act on it
    // from the next Step. Index 0 is the player, 1 the first computer car. The index is not
    // checked.
    void SetDistance(size_t index, float distance)
    {
        drivers[index]->GetTrackPositionComponent()->pathCoordinate.distance = distance;
    }
    float Distance(size_t index) const
    {
        return drivers[index]->GetTrackPositionComponent()->pathCoordinate.distance;
    }

    // Starts the race and brings it to its in-race state through the
    // intro's end.
    void EnterInRace()
    {
        race->StartRace();
        race->GetIntroState()->Finish();
    }
    void Step() { race->FixedUpdate(qx::Timestep(kStepMs)); }

    // Null when the player's health component is absent or of another type.
    zarn::car::HealthComponent* PlayerHealth() const
    {
        return dynamic_cast<zarn::car::HealthComponent*>(Local()->GetHealthComponent().get());
    }
    int Heard(const raceendtest::EventIds& ids, int id) const
    {
        int count = 0;
        for (int heard : ids.ids)
            count += heard == id ? 1 : 0;
        return count;
    }
    // The ratings of the 1086 events the driver heard.
    struct WinRatingRecorder : public qx::IEventListener {
        bool OnEvent(const qx::Event& event) override
        {
            // Matched by the event's type, not its id: another event class with the id 1086 would
            // not be recorded here, though driverHeard would still note it.
            if (const auto* win = dynamic_cast<const zarn::event::RaceCompletionEvent<
                    1086, &zarn::event::_WinRoadRaceEventName>*>(&event))
                ratings.push_back(win->GetRating());
            return false;
        }
        std::vector<int> ratings;
    };

    // Declared first: the race outlives nothing it reaches.
    racetest::RaceRecorder recorder;
    raceendtest::ProgressDouble progress;
    raceendtest::EventIds driverHeard;
    raceendtest::EventIds carHeard;
    WinRatingRecorder winRatings;
    zarn::layers::RecordingHUDLayer hud;
    std::vector<float> flashes;
    zarn::track::TrackComponent track;
    zarn::track::PathComponent path;
    zarn::track::TrackPieceComponent piece;
    std::vector<racetest::RaycastPtr> drivers;
    boost::shared_ptr<cs::Actor> descriptionActor;
    zarn::event::description::RaceDescriptionComponent* description;
    boost::shared_ptr<cs::Actor> actor;
    Race* race;
};

typedef ModeRaceRig<TestRoadRace> RoadRaceRig;

}  // namespace roadracetest
