#pragma once
// The race modes' test rig: a mode on the kit oval built in memory, cars the
// test drives itself, and recorders of everything the mode tells the world.
//
//   modetest::ModeRig<MyMode> rig;                  // the mode on its actor
//   modetest::ScriptedCar& player = rig.AddCar(L"player", {true});
//   player.Drive(30.0f);                            // m/s along the main path
//   player.At(4.0f).Reverse();                      // on cue, by the car's clock
//   rig.Load();                                     // Initialize, check lines
//   rig.race->StartRace();
//   rig.RunFrames(90);                              // whole 33 ms frames
//   EXPECT_EQ(rig.Transitions(), (std::vector<std::string>{"intro", ...}));
//
// - The oval: one looped main path of kKitOvalLength metres (a circle of
//   24 spline segments, road +-8 m, track +-10 m) with the kit's line actors
//   "start_finish" (100 m), "cp1" (400 m), "cp2" (700 m), "cp3" (1,000 m)
//   and the check-line lists "course3" and "course4", all root actors of the
//   race scene, found as the race finds them (RaceComponent::GetPositionOfLine,
//   ZARNScene::GetCheckLine / GetCheckLineList).
// - The cars: the code-built box car with a track position and a health of
//   100, driven by a ScriptedController that moves it along the main path
//   through the cutscene player's move-with-step, so the body carries the
//   velocity of the move and the car model reads the speed from it. No car
//   is driven by the AI: StopAI sets the stop switch of every AI controller
//   a mode gave a driver.
// - The recorders: HUD messages and warnings (the HUDLayer), interface
//   sounds and fades (racetest::RaceRecorder), voice lines (a recording car
//   sound component on every car), game events on each driver and each car
//   actor, usage events (the service module, set up for the rig's life), the
//   race end's save and progression (raceendtest::ProgressDouble), and each
//   state change with its frame.
// - Frames: every frame is one fixed step then one frame update of 33 ms, in
//   the race layer's order (controllers, race fixed update, check lines,
//   race frame update, HUD); tests assert after whole frames only.
//
// Game thread only, like everything it drives.

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "../car/CarRig.h"
#include "RaceEndRig.h"
#include "TestRaceComponent.h"
#include "general/components/EventsComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/pelio/PELIO.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/control/IStoppableController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/CheckLineManager.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/event/state/CutsceneDriverCar.h"
#include "../layers/HUDWatches.h"
#include "../layers/RecordingHUDLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackPositionSearch.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace modetest {

namespace cs = qx::componentsold;
typedef boost::shared_ptr<cs::Actor> ActorPtr;
typedef boost::shared_ptr<zarn::car::RaycastDriver> CarPtr;
typedef zarn::event::RaceComponent::StatePtr StatePtr;

constexpr int32_t kFrameMilliseconds = 33;
constexpr float kFrameSeconds = 0.033f;

// The kit oval's layout (as the race kit's sample content writes it).
constexpr float kKitOvalLength = 1200.0f;
constexpr float kRoadHalfWidth = 8.0f;
constexpr float kTrackHalfWidth = 10.0f;
constexpr int kOvalSegments = 24;
struct KitLine {
    const wchar_t* name;
    float distance;
};
constexpr KitLine kKitOvalLines[] = {
    {L"start_finish", 100.0f}, {L"cp1", 400.0f}, {L"cp2", 700.0f}, {L"cp3", 1000.0f}};

// Where a car stands on the oval in memory: on the track (the one stand-in
// piece) while it is within the track's half width of the circle, off it
// (no piece) beyond. Positions are never projected: the scripted cars set
// their path coordinate themselves.
class OvalSearch : public zarn::track::TrackPositionSearch {
public:
    explicit OvalSearch(float radius)
        : m_Radius(radius), m_PieceActor(boost::make_shared<cs::Actor>(L"piece")), m_Piece(new zarn::track::TrackPieceComponent())
    {
        m_PieceActor->AddComponent(cs::component_ptr<cs::Component>(m_Piece));
    }
    bool Project(const Vectormath::Aos::Vector3&, zarn::track::TrackPlacement&) const override { return false; }
    zarn::track::TrackPieceComponent* GetTrackPieceComponent(const Vectormath::Aos::Vector3& position) const override
    {
        const float r = std::sqrt(position.getX() * position.getX() + position.getZ() * position.getZ());
        return std::fabs(r - m_Radius) <= kTrackHalfWidth ? m_Piece : nullptr;
    }

private:
    float m_Radius;
    ActorPtr m_PieceActor;
    zarn::track::TrackPieceComponent* m_Piece;
};

// The kit oval built in code: a looped main path on its track component,
// the line actors and the course lists. Every actor is a root of the scene
// it is added to.
class KitOval {
public:
    static constexpr float kRadius = kKitOvalLength / (2.0f * 3.14159265f);

    KitOval()
        : m_TrackActor(boost::make_shared<cs::Actor>(L"track")),
          m_NodeActor(boost::make_shared<cs::Actor>(L"node")),
          m_Search(kRadius)
    {
        m_Path = new zarn::track::PathComponent();
        m_Path->startDistance = 0.0f;
        m_Path->endDistance = kKitOvalLength;
        m_Path->startMainPathDistance = 0.0f;
        m_Path->endMainPathDistance = kKitOvalLength;
        m_TrackActor->AddComponent(cs::component_ptr<cs::Component>(m_Path));

        // A circle of the oval's length; each node's tangent is the circle's,
        // scaled by the segment length in the spline's evaluation.
        const float radius = kRadius;
        const float segment = kKitOvalLength / static_cast<float>(kOvalSegments);
        zarn::track::TrackSplineComponent* spline = new zarn::track::TrackSplineComponent();
        spline->startDistance = 0.0f;
        spline->length = kKitOvalLength;
        for (int i = 0; i <= kOvalSegments; ++i) {
            const float angle = 2.0f * 3.14159265f * static_cast<float>(i % kOvalSegments) /
                                static_cast<float>(kOvalSegments);
            zarn::track::LoadedSplineNode loaded;
            loaded.node = boost::make_shared<zarn::track::TrackSplineNode>();
            const bool last = i == kOvalSegments;
            loaded.node->startDistance = segment * static_cast<float>(i);
            loaded.node->length = last ? 0.0f : segment;
            loaded.node->position =
                Vectormath::Aos::Vector3(radius * std::sin(angle), 0.0f, -radius * std::cos(angle));
            loaded.node->tangent = Vectormath::Aos::Vector3(std::cos(angle), 0.0f, std::sin(angle));
            loaded.node->maximumTrackWidth = kTrackHalfWidth;
            loaded.node->minimumTrackWidth = -kTrackHalfWidth;
            loaded.node->maximumRoadWidth = kRoadHalfWidth;
            loaded.node->minimumRoadWidth = -kRoadHalfWidth;
            loaded.inverseSpan = last ? 0.0f : 1.0f / segment;
            spline->nodes.push_back(loaded);
        }
        m_NodeActor->AddComponent(cs::component_ptr<cs::Component>(spline));
        zarn::track::PathNodeComponent* node = new zarn::track::PathNodeComponent();
        m_NodeActor->AddComponent(cs::component_ptr<cs::Component>(node));
        const cs::component_ptr<zarn::track::PathNodeComponent> nodePtr(node, m_NodeActor);
        node->parentPath = Path();
        node->parentSpline = cs::component_ptr<zarn::track::TrackSplineComponent>(spline, m_NodeActor);
        // The one node follows itself: the path is looped.
        node->nextPathNodeInPath = nodePtr;
        node->previousPathNodeInPath = nodePtr;
        m_Path->pathNodes.push_back(nodePtr);

        m_Track = new zarn::track::TrackComponent();
        m_TrackActor->AddComponent(cs::component_ptr<cs::Component>(m_Track));
        m_Track->paths.push_back(Path());
        m_Track->looped = true;

        for (const KitLine& line : kKitOvalLines)
            AddLine(line.name, line.distance);
        AddList(L"course3", {1, 2, 0});
        AddList(L"course4", {1, 2, 3, 0});
    }

    cs::component_ptr<zarn::track::PathComponent> Path() const
    {
        return cs::component_ptr<zarn::track::PathComponent>(m_Path, m_TrackActor);
    }
    cs::component_ptr<zarn::track::TrackComponent> Track() const
    {
        return cs::component_ptr<zarn::track::TrackComponent>(m_Track, m_TrackActor);
    }
    const zarn::layers::ZARNScene::CheckLineList& Lines() const { return m_Lines; }
    const zarn::layers::ZARNScene::CheckLineListList& Lists() const { return m_Lists; }
    // The search a car's track position uses on the oval.
    const zarn::track::TrackPositionSearch* Search() const { return &m_Search; }
    zarn::track::TrackSplinePointInfo At(float distance, float offset = 0.0f) const
    {
        return m_Path->GetSplinePointInfo(zarn::track::TrackSplineCoordinate(distance, offset));
    }

    // The track, the lines and the lists into the race scene, and the
    // scene's check-line tables filled as the track loader fills them.
    void AddTo(zarn::layers::ZARNScene& scene) const
    {
        scene.AddRootActor(m_TrackActor);
        for (const ActorPtr& actor : m_Actors)
            scene.AddRootActor(actor);
        scene.SetTrackComponent(Track());
        scene.SetCheckLines(m_Lines);
        scene.SetCheckLineLists(m_Lists);
    }

private:
    void AddLine(const wchar_t* name, float distance)
    {
        const ActorPtr actor = boost::make_shared<cs::Actor>(name);
        zarn::track::TrackFixedPositionComponent* position =
            new zarn::track::TrackFixedPositionComponent(Path(), distance, 0.0f);
        actor->AddComponent(cs::component_ptr<cs::Component>(position));
        zarn::track::CheckLineComponent* line = new zarn::track::CheckLineComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(line));
        line->position = cs::component_ptr<zarn::track::TrackFixedPositionComponent>(position, actor);
        m_Lines.push_back(cs::component_ptr<zarn::track::CheckLineComponent>(line, actor));
        m_Actors.push_back(actor);
    }
    void AddList(const wchar_t* name, const std::vector<size_t>& lines)
    {
        const ActorPtr actor = boost::make_shared<cs::Actor>(name);
        zarn::track::CheckLineListComponent* list = new zarn::track::CheckLineListComponent();
        actor->AddComponent(cs::component_ptr<cs::Component>(list));
        for (size_t index : lines)
            list->checkLines.push_back(m_Lines[index]);
        m_Lists.push_back(cs::component_ptr<zarn::track::CheckLineListComponent>(list, actor));
        m_Actors.push_back(actor);
    }

    ActorPtr m_TrackActor;
    ActorPtr m_NodeActor;
    zarn::track::PathComponent* m_Path;
    zarn::track::TrackComponent* m_Track;
    OvalSearch m_Search;
    std::vector<ActorPtr> m_Actors;
    zarn::layers::ZARNScene::CheckLineList m_Lines;
    zarn::layers::ZARNScene::CheckLineListList m_Lists;
};

// Every voice line the car was asked to play, as "name@priority".
class RecordingCarSound : public zarn::car::CarSoundComponent {
public:
    RecordingCarSound(bool player, bool cop) : CarSoundComponent(player, cop, L"box") {}
    void PlayVOCareer(const qx::String& name, int priority) override
    {
        lines.push_back(std::string(name.begin(), name.end()) + "@" + std::to_string(priority));
    }
    std::vector<std::string> lines;
};

// What a scripted car does from a moment of its own clock on.
struct Cue {
    enum Kind { kSpeed, kReverse, kForward, kLeaveRoad, kOffset };
    float seconds;
    Kind kind;
    float value;
};

// Drives its car along the main path at a set speed, facing the way it
// goes; reverses, changes speed or leaves the road on its cues. The car is
// moved through the cutscene player's move-with-step, so the body has the
// move's velocity, and the track position follows the path coordinate
// (the oval in memory has no pieces to project on).
class ScriptedController : public zarn::car::Controller {
public:
    ScriptedController(const cs::component_ptr<zarn::track::PathComponent>& path, float distance)
        : m_Path(path), m_Distance(distance)
    {
    }

    void SetDriver(const CarPtr& driver) { m_Driver = driver; }
    void SetSpeed(float metresPerSecond) { m_Speed = metresPerSecond; }
    void SetReversed(bool reversed) { m_Reversed = reversed; }
    void SetOffset(float metres) { m_Offset = metres; }
    void AddCue(const Cue& cue) { m_Cues.push_back(cue); }
    // The car where it is, at rest (a respawn, a restart).
    void Place(float distance, float offset = 0.0f)
    {
        m_Distance = distance;
        m_Offset = offset;
        InternalMove(qx::Timestep(0), true);
    }

    float GetDistance() const { return m_Distance; }
    float GetOffset() const { return m_Offset; }
    float GetSpeed() const { return m_Speed; }
    bool IsReversed() const { return m_Reversed; }
    float GetClock() const { return m_Clock; }

protected:
    void OnUpdate(const qx::Timestep& step) override
    {
        m_Clock += step.GetSeconds();
        for (Cue& cue : m_Cues) {
            if (cue.seconds < 0.0f || cue.seconds > m_Clock)
                continue;
            switch (cue.kind) {
            case Cue::kSpeed: m_Speed = cue.value; break;
            case Cue::kReverse: m_Reversed = true; break;
            case Cue::kForward: m_Reversed = false; break;
            case Cue::kLeaveRoad: m_Offset = kTrackHalfWidth + cue.value; break;
            case Cue::kOffset: m_Offset = cue.value; break;
            }
            // Done with: never again.
            cue.seconds = -1.0f;
        }
        m_Distance += (m_Reversed ? -m_Speed : m_Speed) * step.GetSeconds();
        if (m_Path->IsLooped()) {
            const float length = m_Path->endDistance - m_Path->startDistance;
            m_Distance = m_Path->startDistance + std::fmod(m_Distance - m_Path->startDistance + length, length);
        }
        InternalMove(step, false);
    }
    void OnSetVehicle() override {}
    void OnSetTrackComponent() override {}

private:
    void InternalMove(const qx::Timestep& step, bool atRest)
    {
        const CarPtr driver = m_Driver.lock();
        if (!driver || !driver->GetActor())
            return;
        const zarn::track::TrackSplinePointInfo info =
            m_Path->GetSplinePointInfo(zarn::track::TrackSplineCoordinate(m_Distance, m_Offset));
        Vectormath::Aos::Vector3 facing(info.tangent.getX(), 0.0f, info.tangent.getZ());
        facing = Vectormath::Aos::normalize(facing) * (m_Reversed ? -1.0f : 1.0f);
        // The car's nose is its -Z.
        const Vectormath::Aos::Matrix4 target(
            Vectormath::Aos::Quat::rotationY(std::atan2(-facing.getX(), -facing.getZ())),
            info.position + Vectormath::Aos::Vector3(0.0f, 0.6f, 0.0f));
        zarn::event::state::CutsceneDriverCar car(driver);
        zarn::rendering::CutscenePlayer::MoveCar(step, boost::shared_ptr<const zarn::rendering::CutsceneTrack>(), car,
                                                 target);
        if (atRest)
            driver->SetCarVelocity(Vectormath::Aos::Vector3(0.0f));
        // The car model reads its forward speed from the body in its step;
        // the step's forces are undone so the move's velocity stays.
        const Vectormath::Aos::Vector3 velocity = driver->GetRigidBody()->GetLinearVelocity();
        if (const cs::component_ptr<zarn::car::RaycastCarComponent> model = driver->GetCar())
            model->Update(step.GetMilliseconds() > 0 ? step : qx::Timestep(kFrameMilliseconds));
        driver->SetCarVelocity(velocity);
        if (const zarn::car::Driver::TrackPositionPtr& position = driver->GetTrackPositionComponent())
            position->UpdateFromSplineCoordinate(zarn::track::TrackSplineCoordinate(m_Distance, m_Offset));
    }

    cs::component_ptr<zarn::track::PathComponent> m_Path;
    boost::weak_ptr<zarn::car::RaycastDriver> m_Driver;
    std::vector<Cue> m_Cues;
    float m_Distance;
    float m_Offset = 0.0f;
    float m_Speed = 0.0f;
    bool m_Reversed = false;
    float m_Clock = 0.0f;
};

// Every event id it hears, in order.
class HeardEvents : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        return false;
    }
    int Count(int id) const
    {
        int count = 0;
        for (int heard : ids)
            count += heard == id ? 1 : 0;
        return count;
    }
    std::vector<int> ids;
};

struct CarOptions {
    bool local = false;
    bool cop = false;
    // Main-path metres the car starts at.
    float distance = 50.0f;
    float offset = 0.0f;
    float maxHealth = 100.0f;
    // False: the mode adds the driver itself (a mode test's own driver
    // loading hands it over).
    bool inRace = true;
};

// One car of the rig: its driver, its script and what it heard and said.
struct ScriptedCar {
    // From the car's clock's seconds on (a builder of cues):
    //   car.At(3.0f).Reverse();  car.At(5.0f).LeaveRoad();
    struct CueBuilder {
        ScriptedCar& car;
        float seconds;
        CueBuilder& Speed(float metresPerSecond) { return Add(Cue::kSpeed, metresPerSecond); }
        CueBuilder& Reverse() { return Add(Cue::kReverse, 0.0f); }
        CueBuilder& Forward() { return Add(Cue::kForward, 0.0f); }
        // Beyond the track's edge by that many metres.
        CueBuilder& LeaveRoad(float beyondMetres = 2.0f) { return Add(Cue::kLeaveRoad, beyondMetres); }
        CueBuilder& Offset(float metres) { return Add(Cue::kOffset, metres); }
        CueBuilder& Add(Cue::Kind kind, float value)
        {
            car.controller->AddCue(Cue{seconds, kind, value});
            return *this;
        }
    };

    CueBuilder At(float seconds) { return CueBuilder{*this, seconds}; }
    ScriptedCar& Drive(float metresPerSecond)
    {
        controller->SetSpeed(metresPerSecond);
        return *this;
    }

    zarn::car::HealthComponent& Health() const
    {
        return *static_cast<zarn::car::HealthComponent*>(driver->GetHealthComponent().get());
    }
    // Health injection: the car's health set outright (a wreck at 0).
    void SetHealth(float health) const { Health().SetHealth(health); }
    float Speed() const { return driver->GetSpeed(); }
    float Distance() const
    {
        const zarn::car::Driver::TrackPositionPtr& position = driver->GetTrackPositionComponent();
        return position ? position->GetMainPathDistance() : 0.0f;
    }

    std::wstring name;
    CarPtr driver;
    boost::shared_ptr<ScriptedController> controller;
    RecordingCarSound* sound = nullptr;
    general::components::EventsComponent* events = nullptr;
    // Heard on the driver's listeners and on the car actor's events.
    HeardEvents driverHeard;
    HeardEvents carHeard;
};

// The test mode of the race framework (states, recorder) as the default
// mode; a mode of its own is any RaceComponent made by new.
template <class Mode = racetest::TestRaceComponent>
class ModeRig {
public:
    explicit ModeRig(Mode* mode = new Mode())
        : actor(boost::make_shared<cs::Actor>(L"race")),
          race(mode),
          descriptionActor(boost::make_shared<cs::Actor>(L"description")),
          description(new zarn::event::description::RaceDescriptionComponent()),
          scene(boost::make_shared<zarn::layers::ZARNScene>())
    {
        qx::pelio::PELIO::Shutdown();
        m_UsageSetUp = qx::pelio::PELIO::Init(100);
        actor->AddComponent(cs::component_ptr<cs::Component>(race));
        descriptionActor->AddComponent(cs::component_ptr<cs::Component>(description));
        scene->SetScene(boost::make_shared<cs::Scene>());
        oval.AddTo(*scene);
        race->SetZARNScene(scene);

        race->SetServices(InternalRaceServices());
        race->SetRaceEndServices(progress.Services());
        recorder.onStateChanged = [this](const zarn::event::RaceStateChangedEvent& changed) {
            transitions.push_back(Transition{frame, NameOf(changed.GetNewState())});
        };
        InternalUseRecorder(race, 0);
    }

    ~ModeRig()
    {
        for (const std::unique_ptr<ScriptedCar>& car : cars) {
            car->driver->RemoveEventListener(&car->driverHeard);
            if (car->events)
                car->events->UnregisterEvent(&car->carHeard);
        }
        scene->GetPhysicsWorld()->RemoveRigidBodies();
        qx::pelio::PELIO::Shutdown();
    }

    ModeRig(const ModeRig&) = delete;
    ModeRig& operator=(const ModeRig&) = delete;

    // A box car on the oval, in the race (the first local one is the local
    // driver and the scene's player), driven by its script.
    ScriptedCar& AddCar(const std::wstring& name, const CarOptions& options = CarOptions())
    {
        cartest::BoxCarOptions box;
        box.meshes = false;
        const ActorPtr carActor = cartest::MakeBoxCar(box);
        carActor->AddComponent(cs::component_ptr<cs::Component>(new zarn::track::TrackPositionComponent()));
        carActor->AddComponent(cs::component_ptr<cs::Component>(new RecordingCarSound(options.local, options.cop)));
        // In the race scene and its world, which never steps: the car model
        // finds its body on scene entry and reads its speed only from a body
        // in a world.
        scene->AddRootActor(carActor);
        m_CarActors.push_back(carActor);
        const CarPtr driver = boost::make_shared<zarn::car::RaycastDriver>(qx::String(name.c_str()), options.cop);
        driver->SetVehicleActor(carActor);
        return InternalAdopt(driver, options, name);
    }

    // A driver the mode made itself (its car actor already in the race
    // scene) put under a script: its track position follows the oval, it
    // gets a health of the options' size when it has none, and the script
    // becomes its own controller. Voice lines are recorded only on a car
    // whose sound component is a RecordingCarSound. Named by its car actor.
    ScriptedCar& Adopt(const CarPtr& driver, const CarOptions& options = CarOptions())
    {
        const qx::String& name = driver->GetActor()->GetName();
        return InternalAdopt(driver, options, std::wstring(name.begin(), name.end()));
    }

    ScriptedCar& Car(size_t index) { return *cars.at(index); }

    ScriptedCar& InternalAdopt(const CarPtr& driver, const CarOptions& options, const std::wstring& name)
    {
        std::unique_ptr<ScriptedCar> car(new ScriptedCar());
        car->driver = driver;
        car->name = name;
        const ActorPtr carActor = driver->GetActor();
        if (!carActor->FindComponent<zarn::track::TrackPositionComponent>()) {
            carActor->AddComponent(cs::component_ptr<cs::Component>(new zarn::track::TrackPositionComponent()));
            // The driver takes its car's parts when it gets the car.
            driver->SetVehicleActor(carActor);
        }
        car->sound = dynamic_cast<RecordingCarSound*>(carActor->FindComponent<zarn::car::CarSoundComponent>().get());
        const cs::component_ptr<zarn::track::TrackPositionComponent> position =
            carActor->FindComponent<zarn::track::TrackPositionComponent>();
        position->transform =
            cs::component_ptr<cs::transforms::TransformComponent>(carActor->GetTransformComponent(), carActor);
        position->currentPath = oval.Path();
        position->track = oval.Search();
        if (!driver->GetHealthComponent()) {
            const boost::shared_ptr<zarn::car::HealthComponent> health =
                boost::make_shared<zarn::car::HealthComponent>();
            health->SetMaxHealth(options.maxHealth);
            health->SetLocal(options.local);
            driver->SetHealthComponent(health);
        }

        car->controller = boost::make_shared<ScriptedController>(oval.Path(), options.distance);
        car->controller->SetOffset(options.offset);
        car->controller->SetDriver(driver);
        car->controller->SetVehicle(carActor);
        car->controller->SetTrackComponent(oval.Track());
        driver->SetRaceController(car->controller);
        car->controller->Place(options.distance, options.offset);

        driver->AddEventListener(&car->driverHeard);
        car->events = carActor->FindComponent<general::components::EventsComponent>().get();
        if (car->events)
            car->events->RegisterEvent(&car->carHeard);
        if (options.local && !m_HasLocal) {
            m_HasLocal = true;
            InternalSetLocal(race, driver, 0);
            scene->SetPlayer(driver);
        }
        if (options.inRace)
            race->AddDriver(driver);
        cars.push_back(std::move(car));
        return *cars.back();
    }

    // Initialize the way the event loader does (the kind of race first),
    // then the check-line manager over the race's drivers with the race as
    // its listener; every state the mode made then serves the recorder.
    void Load(raceendtest::Kind kind = raceendtest::Kind::Career)
    {
        recorder.host = kind != raceendtest::Kind::TwoPlayerClient;
        zarn::event::EventLoaderTask task(app,
                                          zarn::event::EventLoaderTask::RacePointer(description, descriptionActor));
        if (kind == raceendtest::Kind::QuickRace)
            race->InitialiseQuickRace(task);
        if (kind == raceendtest::Kind::TwoPlayerHost || kind == raceendtest::Kind::TwoPlayerClient)
            race->InitializeMultiplayer(task);
        race->Initialize(task);
        race->SetZARNScene(scene);
        InternalServeStates();
        zarn::event::CheckLineManager::DriverList drivers(race->GetDrivers().begin(), race->GetDrivers().end());
        checkLines = boost::make_shared<zarn::event::CheckLineManager>(oval.Lines(), drivers, oval.Track());
        checkLines->RegisterEventListener(race);
        scene->SetCheckLineManager(checkLines);
    }

    // The stop switch of every AI controller the drivers hold.
    void StopAI(bool stop = true)
    {
        for (const zarn::event::RaceComponent::DriverPtr& driver : race->GetDrivers()) {
            if (!driver)
                continue;
            for (const boost::shared_ptr<zarn::car::Controller>& controller :
                 {driver->GetAIController(), driver->GetRaceController(), driver->GetController()})
                if (zarn::car::IStoppableController* stoppable =
                        dynamic_cast<zarn::car::IStoppableController*>(controller.get()))
                    stoppable->SetStop(stop);
        }
    }

    // One frame: the scripted cars' step, the race's fixed step, the check
    // lines, the race's frame, the HUD.
    void RunFrame()
    {
        const qx::Timestep step(kFrameMilliseconds);
        for (FrameAction& action : m_FrameActions)
            if (action.frame == frame && action.action)
                action.action();
        // The script drives whichever controller the race made current (the
        // race's own switches hold or free a car through its speed).
        for (const std::unique_ptr<ScriptedCar>& car : cars)
            car->controller->Update(step);
        race->FixedUpdate(step);
        if (checkLines)
            checkLines->OnUpdate(step);
        race->FrameUpdate(step);
        m_Banner.Look(hud.GetEventMessageQueue());
        hud.OnUpdate(step);
        m_Banner.Look(hud.GetEventMessageQueue());
        ++frame;
    }
    void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
            RunFrame();
    }
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(std::ceil(seconds / kFrameSeconds - 1e-4f))); }
    // Frames until the condition holds after one (at most the limit); the
    // frames run, or -1 when it never held.
    int RunUntil(const std::function<bool()>& condition, int limit = 30 * 600)
    {
        for (int i = 1; i <= limit; ++i) {
            RunFrame();
            if (condition())
                return i;
        }
        return -1;
    }

    // Run before the frame of that number (0 the first); health injection
    // and other pokes at a set moment.
    void AtFrame(int number, const std::function<void()>& action) { m_FrameActions.push_back({number, action}); }

    // A label for a state in Transitions(); unnamed states read "state".
    void NameState(const StatePtr& state, const std::string& name) { m_StateNames[state.get()] = name; }
    std::string NameOf(const StatePtr& state) const
    {
        if (!state)
            return "none";
        const auto found = m_StateNames.find(state.get());
        return found == m_StateNames.end() ? "state" : found->second;
    }
    std::vector<std::string> Transitions() const
    {
        std::vector<std::string> names;
        for (const Transition& transition : transitions)
            names.push_back(transition.state);
        return names;
    }

    // The texts the HUD's event banner showed, in order (HUDWatches.h).
    std::vector<std::wstring> HUDTexts() const
    {
        m_Banner.Look(hud.GetEventMessageQueue());
        std::vector<std::wstring> texts;
        for (const zarn::layers::HUDMessageOptions& message : m_Banner.Seen())
            texts.push_back(std::wstring(message.m_Text.begin(), message.m_Text.end()));
        return texts;
    }
    // The usage events recorded so far (empty when the module did not set
    // up).
    qx::pelio::UsageRecordList Usage() const
    {
        return qx::pelio::PELIO::GetPELIO().GetUsageRecords();
    }
    bool UsageSetUp() const { return m_UsageSetUp; }

    struct Transition {
        int frame;
        std::string state;
    };

    // Declared first: the race and the loader's application outlive
    // nothing they reach.
    racetest::RaceRecorder recorder;
    raceendtest::ProgressDouble progress;
    zarn::layers::RecordingHUDLayer hud;
    // What the player saw on the event banner, looked at every frame.
    mutable zarntest::BannerWatch m_Banner;
    // False: the race runs without a HUD (GetHUD answers null).
    bool hudOn = true;
    qx::app::Application app;
    KitOval oval;
    ActorPtr actor;
    Mode* race;
    ActorPtr descriptionActor;
    zarn::event::description::RaceDescriptionComponent* description;
    boost::shared_ptr<zarn::layers::ZARNScene> scene;
    boost::shared_ptr<zarn::event::CheckLineManager> checkLines;
    std::vector<std::unique_ptr<ScriptedCar>> cars;
    std::vector<Transition> transitions;
    int frame = 0;

private:
    // The recorder's services with the rig's career points and HUD.
    zarn::event::RaceComponent::Services InternalRaceServices()
    {
        zarn::event::RaceComponent::Services services = recorder.RaceServices();
        services.m_GetCareerPoints = [this]() { return progress.points[progress.selected]; };
        services.m_GetHUD = [this]() { return hudOn ? &hud : nullptr; };
        return services;
    }
    // The test mode's own hooks when the mode has them (a mode's test
    // subclass may offer UseRecorder and a public SetLocalDriver too).
    template <class M>
    auto InternalUseRecorder(M* mode, int) -> decltype(mode->UseRecorder(std::declval<racetest::RaceRecorder&>()), void())
    {
        mode->UseRecorder(recorder);
        mode->SetServices(InternalRaceServices());
    }
    template <class M>
    void InternalUseRecorder(M*, long)
    {
    }
    template <class M>
    static auto InternalSetLocal(M* mode, const CarPtr& driver, int) -> decltype(mode->SetLocalDriver(driver), void())
    {
        mode->SetLocalDriver(driver);
    }
    template <class M>
    static void InternalSetLocal(M*, const CarPtr&, long)
    {
    }
    // Every race state below the race's actor hears the recorder.
    void InternalServeStates()
    {
        orvostl::vector<cs::component_ptr<zarn::event::RaceStateComponent>> states;
        actor->GetComponentsInChildren<zarn::event::RaceStateComponent>(actor, states);
        for (const cs::component_ptr<zarn::event::RaceStateComponent>& state : states)
            state->SetServices(recorder.StateServices(race));
    }

    struct FrameAction {
        int frame;
        std::function<void()> action;
    };

    std::map<const void*, std::string> m_StateNames;
    std::vector<FrameAction> m_FrameActions;
    std::vector<ActorPtr> m_CarActors;
    bool m_HasLocal = false;
    bool m_UsageSetUp = false;
};

}  // namespace modetest
