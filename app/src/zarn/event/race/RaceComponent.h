#pragma once
// The base of every race mode. One sits on the root actor of the event's
// race-type prefab; the event loader gives it the race scene and calls its
// initialisation, and from then on the race layer drives it once per frame,
// once per fixed physics step and with every event that reaches the layer.
//
// It holds the race's drivers and their results, the race description, the
// race states (intro, in-race, outro, result, activated one at a time) and
// the race timer. The modes derive from it, fill its two pure slots, chain
// their states through the states' complete callbacks (SetNextState, then
// AdvanceState) and restore their own state in OnReset; they never override
// Reset, StartRace, OnFrameUpdate or OnFixedUpdate.
//
// What the component reaches outside the race scene (the race layer's event
// handler, the progression's career points, music and sound categories, the
// HUD) comes through its Services; by default each asks the race's host
// (the game, which the event loader hands over with the race scene) when
// called, and answers nothing before; a test hands in its own.
//
// Threads: constructed by the scene deserializer and initialised on the
// event loader's worker task, before the race layer exists; everything else
// on the game thread inside the race layer's update, fixed update and event
// handling. The debug-menu entry "RaceComponent/reset" is the only thing
// the two threads share (the menu has its own lock); it is bound weakly and
// removed with the component.
//
// Owner: the race-type actor owns the component; drivers and results are
// shared, the states and the description are referenced (the scene owns
// their actors), the race scene only weakly.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/Color.h"
#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/car/control/SteeringAssistController.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/race/IRaceHost.h"
#include "zarn/event/race/RaceEndServices.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/event/records/Rating.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/objects/IChopperRace.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/track/IRaceRules.h"

namespace qx {
class Event;
namespace m3g {
class ObjectCache;
}  // namespace m3g
namespace componentsold {
class ISceneLookup;
class SceneDeserializer;
}  // namespace componentsold
namespace serialization {
class Object;
}  // namespace serialization
}  // namespace qx

namespace zarn {
namespace car {
class CarDescriptionComponent;
class Controller;
class Driver;
class IDriverRace;
class RaycastDriver;
}  // namespace car
namespace driveractions {
class DriverActionManager;
class GrindAction;
class NearMissAction;
class NudgeAction;
}  // namespace driveractions
namespace powerups {
class PowerUp;
}  // namespace powerups
namespace layers {
class ZARNScene;
}  // namespace layers
namespace track {
class TrackFixedPositionComponent;
struct TrackSplinePointInfo;
}  // namespace track
namespace multiplayer {
struct Opponent;
struct RaceUpdate;
}  // namespace multiplayer

namespace event {

class EventLoaderTask;
class EventResult;
class IRaceHUD;
class TimerComponent;
namespace description {
class RaceDescriptionComponent;
}  // namespace description

// The race's drivers, its local driver and the driver of a car answer the
// simulation's track::IRaceRules; the police helicopter asks it as its
// objects::IChopperRace.
class RaceComponent : public qx::componentsold::Component,
                      public qx::IEventListener,
                      public track::IRaceRules,
                      public objects::IChopperRace {
public:
    typedef boost::shared_ptr<car::Driver> DriverPtr;
    typedef orvostl::vector<DriverPtr> DriverList;
    typedef qx::componentsold::component_ptr<RaceStateComponent> StatePtr;
    typedef qx::componentsold::component_ptr<TimerComponent> TimerPtr;
    typedef qx::componentsold::component_ptr<description::RaceDescriptionComponent> DescriptionPtr;

    // The wanted state of a car, a bit set (the drivers' switch reads it).
    typedef uint16_t DriverStateMod;
    // What the race does with the ambient traffic: 0 leaves it as it is,
    // 1 switches it on and lets it move.
    typedef int32_t TrafficState;
    // Every car enabled under its own active controller, dynamic, group 2.
    static constexpr DriverStateMod kDriverStateRacing = 0x15A1;
    // Every car under its inactive AI substitute.
    static constexpr DriverStateMod kDriverStateIdleAI = 10;
    static constexpr TrafficState kTrafficUnchanged = 0;
    static constexpr TrafficState kTrafficOnAndMoving = 1;

    // --- Drivers, their controllers and gadgets ---
    // The bits of a DriverStateMod. Within each group the first bit set
    // wins: activity (activate, deactivate, deactivate and brake),
    // controller (AI substitute, cutscene, own), body (kinematic,
    // dynamic), group (2, 0). 0x0400 and 0x0800 mean nothing here.
    static constexpr DriverStateMod kActivateController = 0x0001;
    static constexpr DriverStateMod kDeactivateController = 0x0002;
    static constexpr DriverStateMod kDeactivateAndBrake = 0x0004;
    static constexpr DriverStateMod kUseAISubstitute = 0x0008;
    static constexpr DriverStateMod kUseCutsceneController = 0x0010;
    static constexpr DriverStateMod kUseOwnController = 0x0020;
    static constexpr DriverStateMod kMakeKinematic = 0x0040;
    static constexpr DriverStateMod kMakeDynamic = 0x0080;
    static constexpr DriverStateMod kCollisionGroupRacing = 0x0100;
    static constexpr DriverStateMod kCollisionGroupNone = 0x0200;
    static constexpr DriverStateMod kEnableCar = 0x1000;
    // Disables the car and leaves the visibility, body and group alone.
    static constexpr DriverStateMod kDisableCar = 0x2000;
    // The collision groups the body bits put a car in.
    static constexpr int16_t kRacingCollisionGroup = 2;
    static constexpr int16_t kNoCollisionGroup = 0;
    // The respawn switch is the traffic manager's spawning flag.
    static constexpr TrafficState kTrafficRespawnOn = 2;
    static constexpr TrafficState kTrafficRespawnOff = 3;
    static constexpr TrafficState kTrafficOffAndStill = 4;

    // The actions that watch the other cars; the drivers loaded after
    // AddDefaultActions join them as they are added.
    struct ProximityActions {
        boost::shared_ptr<driveractions::NearMissAction> nearMiss;
        boost::shared_ptr<driveractions::NudgeAction> nudge;
        boost::shared_ptr<driveractions::GrindAction> grind;
    };
    // Makes the gadget of a slot for a driver; null leaves the slot empty.
    typedef boost::function<boost::shared_ptr<powerups::PowerUp>(powerups::PowerUpID, car::RaycastDriver&)>
        PowerUpFactory;
    typedef qx::componentsold::component_ptr<car::CarDescriptionComponent> CarDescriptionPtr;

    // Stands in for the event loader's driver loading (car, controllers,
    // effects, sound) when set: the car description, the controller, the
    // name, the local, police and sound flags and the paint colour.
    typedef boost::function<boost::shared_ptr<car::RaycastDriver>(
        EventLoaderTask&, const CarDescriptionPtr&, const boost::shared_ptr<car::Controller>&, const qx::String&,
        bool, bool, bool, const qx::Color&)>
        DriverLoader;
    void SetDriverLoader(const DriverLoader& loader) { m_DriverLoader = loader; }
    // A car of the race loaded through the task (with its own car sound),
    // made the scene's player when local, with its wheel smoke, in the race
    // and the race scene, the player's controller hearing the touch input
    // and an AI car's gadgets on the AI's charge times. Null, with a log
    // line, when the car does not load.
    // The gadgets come separately (LoadPowerUps).
    boost::shared_ptr<car::RaycastDriver> LoadRaycastDriver(EventLoaderTask& task, const qx::String& name,
                                                            const CarDescriptionPtr& car,
                                                            const boost::shared_ptr<car::Controller>& controller,
                                                            bool local, bool cop, const qx::Color& colour);
    // The controllers the modes build their drivers with. The player's
    // reads the touches and tilts; an AI controller drives by the
    // opponent's description over the scene's traffic, predicting the
    // branch at forks when asked.
    boost::shared_ptr<car::Controller> CreatePlayerController(EventLoaderTask& task);
    boost::shared_ptr<car::Controller> CreateAIController(EventLoaderTask& task,
                                                          const OpponentsComponent::OpponentDescription& opponent,
                                                          car::SteeringAssistController::TrackDirection direction,
                                                          bool uTurnAllowed, bool forkPrediction);
    // The controller of the other player's car in a two-player race: it
    // replays the car records that player's device sends, on the race
    // layer's clock (the event loader hands it the layer).
    boost::shared_ptr<car::Controller> CreateMultiplayerController(EventLoaderTask& task,
                                                                   const multiplayer::Opponent& opponent);
    // One car put in the wanted state (see the bits above). A null driver
    // does nothing.
    void SetStateForRaycastDriver(car::RaycastDriver* driver, DriverStateMod mods);
    // For an AI-driven car (its own controller answers charge times) with a
    // gadget manager: every slot it has but nitro takes the AI's charge
    // times. Anything else is left as it is.
    void SetAiPowerupChargeTimes(const boost::shared_ptr<car::RaycastDriver>& driver);
    // The quick-race screen's car in a quick race, else the selected
    // career's selected car; empty when the services give none.
    CarDescriptionPtr GetPlayerCarDescription() const;

    // The ten default driver actions of every race, made for the task's
    // scene and driver-action manager; the drivers loaded so far (but the
    // local one) and the traffic become targets of the proximity actions.
    // Without a manager nothing is made (with a log line).
    void AddDefaultActions(EventLoaderTask& task);
    void AddDefaultActions(const boost::shared_ptr<layers::ZARNScene>& scene,
                           const boost::shared_ptr<driveractions::DriverActionManager>& manager);
    // The driver's gadgets by its side and the race's gadget switches
    // (nitro alone when nitroOnly), timed by the tuning table; in a
    // two-player race a remote driver's gadgets follow the peer's records.
    // A null driver, or one without gadget manager, gets nothing.
    void LoadPowerUps(const boost::shared_ptr<car::RaycastDriver>& driver, bool nitroOnly);
    // The gadgets' maker; the default makes every gadget this build has.
    void SetPowerUpFactory(const PowerUpFactory& factory) { m_PowerUpFactory = factory; }
    // The proximity actions AddDefaultActions made; empty before.
    const ProximityActions& GetProximityActions() const { return m_ProximityActions; }
    // --- end of drivers, controllers and gadgets ---

    static const wchar_t* const kDebugResetPath;       // "RaceComponent/reset"
    static const wchar_t* const kInGameSoundCategory;  // "sounds/in_game"
    static constexpr float kInGameSoundFadeSpeed = 3.0f;
    // Seconds into the intro at which the event description is shown.
    static constexpr float kEventDescriptionDelaySeconds = 2.0f;

    // What the race component reaches outside its scene. An empty function
    // leaves its step out.
    struct Services {
        // The race layer's event handler (driver actions, race component,
        // layers).
        boost::function<bool(const qx::Event&)> m_PostToRaceLayer;
        // ProgressionManager::GetCareerPoints for the selected career.
        boost::function<uint32_t()> m_GetCareerPoints;
        boost::function<bool()> m_IsMusicPlaying;
        // Loads the licensed music events and starts a random one.
        boost::function<void()> m_StartLicensedMusic;
        // SoundManager::StartCategoryFade (category, volume, speed).
        boost::function<void(const wchar_t*, float, float)> m_StartCategoryFade;
        // HUDLayer::Reset of the race layer's HUD.
        boost::function<void()> m_ResetHUD;
        // The tutorial overlay: shows the text id, then hides every
        // tutorial animation.
        boost::function<void(const qx::String&)> m_ShowTutorialText;
        // Told of every drivers' switch (local driver, the others, the
        // traffic) once the race component has made it.
        boost::function<void(DriverStateMod, DriverStateMod, TrafficState)> m_SetDriverStates;
        // The two-player session's host flag; empty takes the loader's copy
        // of the session (a loader without a session is host).
        boost::function<bool()> m_IsTwoPlayerHost;
        // RaceLayer::PlayWhiteFlash (seconds) of the race layer.
        boost::function<void(float)> m_PlayWhiteFlash;
        // RaceLayer::PlayColouredFlash (seconds, red, green, blue, alpha,
        // each 0 .. 255) of the race layer.
        boost::function<void(float, float, float, float, float)> m_PlayColouredFlash;
        // The host's 3D object cache, through which prefabs placed
        // on the track load; without one nothing is placed.
        boost::function<qx::m3g::ObjectCache*()> m_GetObjectCache;
        // Application::UseReducedPhysics: no wheel smoke on such devices.
        boost::function<bool()> m_UseReducedPhysics;
        // The car the quick-race screen stored when the player accepted the
        // race, and the selected career's selected car from the game
        // description.
        boost::function<qx::componentsold::component_ptr<car::CarDescriptionComponent>()> m_GetQuickRaceCar;
        boost::function<qx::componentsold::component_ptr<car::CarDescriptionComponent>()> m_GetCareerCar;
        // The race layer's HUD (messages, warning, units, tutorial overlay);
        // null when there is none.
        boost::function<IRaceHUD*()> m_GetHUD;
    };

    typedef qx::componentsold::component_ptr<track::TrackFixedPositionComponent> TrackPositionPtr;
    typedef boost::shared_ptr<qx::componentsold::Actor> ActorPtr;

    // The root actor of every prefab placed on the track.
    static const wchar_t* const kPrefabRootName;     // "root"
    static const wchar_t* const kLeftFlareName;      // "flare1"
    static const wchar_t* const kRightFlareName;     // "flare2"
    static const wchar_t* const kWheelSmokeName;     // "wheelsmoke"
    static const wchar_t* const kLocalWheelSmokePath;  // the player's car
    static const wchar_t* const kEnemyWheelSmokePath;  // every other car
    // Half the flares' tilt about their local x axis, radians (the tilt
    // is about -20 degrees).
    static constexpr float kFlareHalfTiltRadians = -0.1745155f;
    // A road edge closer to the centre than this leaves its flare where
    // the prefab put it, metres.
    static constexpr float kFlareEdgeThreshold = 0.0001f;
    static constexpr float kRespawnFlashSeconds = 1.0f;

    // The services as the race's host offers them today: the race layer's
    // events and white flash, the career points, music and sound fades,
    // the 3D object cache, the reduced-physics switch and the selected
    // career's car. The HUD's reset, the tutorial overlay, the drivers'
    // switch's listener, the session's host flag and the quick-race car
    // stay empty until those parts exist. Each asks the source for the host
    // when called; without one (or an empty source) it answers nothing.
    static Services GetApplicationServices(const RaceHostSource& host = RaceHostSource());

    RaceComponent();
    ~RaceComponent() override;

    // "RaceComponent", parent the plain component type, no create function:
    // only the modes' types make components.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    // "CopIntroDescriptionStringID", "RacerIntroDescriptionStringID".
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void SetServices(const Services& services) { m_Services = services; }
    // The race HUD through the services; null without one.
    IRaceHUD* GetHUD() const { return m_Services.m_GetHUD ? m_Services.m_GetHUD() : nullptr; }
    const Services& GetServices() const { return m_Services; }

    // The task's worker thread, in this order: the kind of race, then the
    // race itself. The music Initialize asks for starts with the first
    // frame, on the game thread that owns the sound manager.
    virtual void Initialize(EventLoaderTask& task);
    virtual void InitializeMultiplayer(EventLoaderTask& task);
    virtual void InitialiseQuickRace(EventLoaderTask& task);
    // True once Initialize found the event unusable (it logged why); the
    // loader then refuses the event. A mode refuses through
    // RefuseInitialize or answers here itself.
    virtual bool HasInitialisationFailed() const { return m_InitializeRefused; }
    bool IsInitializeRefused() const { return m_InitializeRefused; }
    // The race's own description and scene, as Initialize takes them from
    // the task.
    void SetRaceDescription(const DescriptionPtr& description) { m_RaceDescription = description; }
    const DescriptionPtr& GetRaceDescription() const { return m_RaceDescription; }

    // Appends the driver and an empty result, tells the driver its race,
    // calls OnDriverAdded and makes the driver's own controller current. An
    // empty pointer does nothing.
    virtual void AddDriver(const DriverPtr& driver);
    virtual bool RaceCompleteFlagSet() const { return m_RaceComplete; }
    virtual StatePtr GetCurrentState() const { return m_CurrentState; }
    virtual StatePtr GetNextState() const { return m_NextState; }
    virtual void SetNextState(const StatePtr& state) { m_NextState = state; }
    // Makes the next state current (an empty one ends the sequence) and
    // posts event 1080. Safe from state callbacks, rule checks and event
    // handling: a switch asked for while one runs is made after it.
    virtual void AdvanceState(bool keepInRaceStateRunning);
    // Restarts the race (also the debug entry).
    virtual void Reset();
    // Clears the race-complete flag, then OnStartRace.
    virtual void StartRace();
    // The driver's result, or empty.
    virtual boost::shared_ptr<EventResult> GetEventResult(const DriverPtr& driver) const;
    virtual void SetEventResult(const DriverPtr& driver, const boost::shared_ptr<EventResult>& result);
    const DriverList& GetDrivers() const override { return m_Drivers; }
    DriverPtr GetLocalDriver() const override { return m_LocalDriver; }
    // The driver whose car is that actor, or empty.
    boost::shared_ptr<car::RaycastDriver>
    GetRaycastDriver(const boost::weak_ptr<qx::componentsold::Actor>& actor) const override;
    // Empty once the scene is gone.
    virtual boost::shared_ptr<layers::ZARNScene> GetZARNScene() const { return m_Scene.lock(); }
    virtual void SetZARNScene(const boost::shared_ptr<layers::ZARNScene>& scene) { m_Scene = scene; }
    // The game that runs the race, which the default services ask: taken at
    // construction inside the loader's RaceHostScope (the race-type prefab
    // is read inside one), handed over again by the loader with the scene,
    // and handed by the race to each state it makes current. Null in a race
    // built without a loader: the defaults then answer nothing. It
    // outlives the race.
    void SetRaceHost(IRaceHost* host) { m_RaceHost = host; }
    IRaceHost* GetRaceHost() const { return m_RaceHost; }
    virtual bool IsMultiplayer() const { return m_Multiplayer; }
    virtual bool IsHost() const { return m_Host; }
    virtual void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) = 0;
    virtual void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& step) = 0;
    // True when there is no current state.
    virtual bool Completed() const { return !m_CurrentState; }
    virtual bool IsPathBackwards() const { return false; }
    virtual bool DriverGoingWrongWay(car::Driver* driver) const;
    bool DriverGoingWrongWay(const DriverPtr& driver) const { return DriverGoingWrongWay(driver.get()); }
    // The in-race state's fixed clock; 0 without one.
    virtual float GetRacePlayingTime() const;
    virtual bool IsInTutorialIntro() const { return false; }
    virtual bool IsInTutorial() const { return false; }
    virtual bool HasTutorialState() const { return false; }
    int32_t GetRanking(const DriverPtr& driver) const override;
    // objects::IChopperRace (RaceComponentChopper.cpp): a chase is a race
    // of the police-chase modes (their base, chase/InterceptorBaseComponent,
    // says so), which alone may let the helicopter leave its patrol.
    bool IsChase() const override;
    bool ChopperShouldLeavePatrol() const override;
    bool IsInChaseRaceState() const override;
    virtual void StartMusic();
    // Steps the current state (and the in-race state beside it when kept).
    virtual void OnFrameUpdate(const qx::Timestep& step);
    virtual void OnFixedUpdate(const qx::Timestep& step);
    // False: not consumed.
    bool OnEvent(const qx::Event& event) override;
    // Once the default actions exist, the driver (unless it is the local
    // car) becomes a target of the proximity actions; a mode that
    // overrides this calls it.
    virtual void OnDriverAdded(const DriverPtr& driver);
    virtual void OnReset();
    virtual void OnStartRace();
    virtual void OnStateChanged();
    virtual bool OnCheckRaceEndConditions();
    virtual void OnResultStateComplete();
    // Re-enables the local driver's voice lines.
    virtual void OnIntroComplete();
    // Fades the in-game sounds in and starts the local engine sound.
    virtual void StartSounds();
    // Fades the in-game sounds out.
    virtual void OnOutroComplete();
    virtual void PostCompletionEvent(Rating::Rating rating);

    // The race layer's entry points.
    void FrameUpdate(const qx::Timestep& step) { OnFrameUpdate(step); }
    void FixedUpdate(const qx::Timestep& step) { OnFixedUpdate(step); }
    bool Event(const qx::Event& event) { return OnEvent(event); }

    // Deletes the timer this component made (once), then references the
    // given one, which lives on its own actor.
    void SetRaceTimer(const TimerPtr& timer);
    const TimerPtr& GetRaceTimer() const { return m_RaceTimer; }
    bool OwnsRaceTimer() const { return m_OwnsTimer; }

    // Whether the local driver is a police car (false without one).
    bool IsLocalDriverCop() const;
    // Every raycast driver in list order takes the local or the others'
    // mods, then the scene's traffic (if any) the traffic state; the
    // Services hear of it afterwards.
    void SetDriverStates(DriverStateMod local, DriverStateMod others, TrafficState traffic);

    // State lookup and placeholders, for the modes' LoadData.
    // The race state at the record's "path"; empty when the record is not
    // valid, the path finds nothing or what it finds is no race state of
    // that type.
    static StatePtr GetRaceStateFromDatabase(const qx::serialization::Object& record,
                                             qx::componentsold::ISceneLookup& lookup,
                                             const qx::componentsold::ComponentType* type);
    template <class T>
    static qx::componentsold::component_ptr<T> GetRaceStateFromDatabase(const qx::serialization::Object& record,
                                                                        qx::componentsold::ISceneLookup& lookup)
    {
        return qx::componentsold::component_ptr_cast<T>(GetRaceStateFromDatabase(record, lookup, T::Type()));
    }
    // The state (a new default T when none is given) on a new unnamed actor
    // below parent, or below this component's actor when parent is null.
    // Empty, with a log line, when there is no actor to put it below.
    template <class T>
    qx::componentsold::component_ptr<T> CreatePlaceholderState(qx::componentsold::Actor* parent = nullptr,
                                                               T* ready = nullptr);

    // True when the current state is the intro state on its still existing
    // actor.
    bool IsInIntro() const;
    // The in-race state is current.
    bool IsInRaceState() const;
    // The intro shows the event description once its frame clock has passed
    // 2 s, each time it becomes current.
    void SetupIntroToShowEventDescription();
    // The police or racer intro text on the tutorial overlay.
    void ShowEventDescription();
    // Empty without a description.
    qx::String GetTimeOfDayStringID() const;
    // During the in-race and tutorial states only.
    bool ShouldDrawHUD() const;
    // During a cinematic state that shows the HUD's messages.
    bool ShouldDrawHUDMessagesInOutro() const;

    // Lines and prefabs on the track (game thread).
    // The position on the first root actor of the scene named exactly so
    // (actor names are lower case); empty, with a log line, when there is
    // none or it has no fixed track position.
    static TrackPositionPtr GetPositionOfLine(const qx::String& name,
                                              const boost::shared_ptr<layers::ZARNScene>& scene);
    // A start or finish line: the prefab centred across the road at the
    // position, its animations playing with the scene, its flares at the
    // road's edges and tilted. Null, with a log line, for an empty
    // position or a prefab that does not load.
    ActorPtr CreateCrossableLine(const boost::shared_ptr<layers::ZARNScene>& scene, const qx::String& prefabPath,
                                 const TrackPositionPtr& position);
    // The prefab's "root" in the race scene at the position, turned to
    // face along the road. Null, with a log line, for an empty position
    // (or one on no path), without a race scene or object cache, or when
    // the prefab does not load.
    virtual ActorPtr InstancePrefabAtPosition(const TrackPositionPtr& position, const qx::String& prefabPath);
    // Puts the car back on the road at the point, upright, with the chase
    // camera behind it and a white flash. A null driver does nothing.
    void RespawnDriver(const boost::shared_ptr<car::RaycastDriver>& driver, const track::TrackSplinePointInfo& at);
    // Every traffic car of the race scene on (and new ones spawned) or off;
    // nothing without a scene or traffic.
    void EnableTraffic();
    void DisableTraffic();
    // Wheel smoke under every "wheelsmoke" actor of the car, except on
    // reduced-physics devices.
    void InitWheelSmoke(const ActorPtr& carActor, const qx::String& prefabPath);
    // For an actor named "wheelsmoke": the prefab as its child and, when
    // it loaded, a wheel-effects component on it.
    void WheelSmokeSetup(const ActorPtr& actor, const qx::String& prefabPath);

    // The modes' state slots.
    void SetIntroState(const StatePtr& state) { m_IntroState = state; }
    const StatePtr& GetIntroState() const { return m_IntroState; }
    void SetInRaceState(const StatePtr& state) { m_InRaceState = state; }
    const StatePtr& GetInRaceState() const { return m_InRaceState; }

    const qx::String& GetCopIntroDescriptionStringID() const { return m_CopIntroDescription; }
    const qx::String& GetRacerIntroDescriptionStringID() const { return m_RacerIntroDescription; }
    bool IsQuickRace() const { return m_QuickRace; }
    bool IsRaceEnded() const { return m_RaceEnded; }
    bool IsRestarted() const { return m_Restarted; }
    bool IsKeepingInRaceStateRunning() const { return m_KeepInRaceRunning; }
    float GetRaceTime() const { return m_RaceTime; }
    uint32_t GetCareerPointsAtStart() const { return m_CareerPointsAtStart; }
    int32_t GetCareerPointsGained() const { return m_CareerPointsGained; }

    // Race end, results and ratings (RaceComponentEnd.cpp), game thread.
    // The passes of progression and achievements after the points are
    // credited stop here even if unlocks keep paying.
    static constexpr int kMaxProgressionPasses = 32;
    // The two-player flow's post-race state.
    static constexpr int kMultiplayerPostRaceState = 5;
    // The host's progression, achievements, driver actions, save game and
    // two-player session, each asked of the source when called.
    static RaceEndServices GetApplicationRaceEndServices(const RaceHostSource& host = RaceHostSource());
    void SetRaceEndServices(const RaceEndServices& services) { m_EndServices = services; }
    const RaceEndServices& GetRaceEndServices() const { return m_EndServices; }
    // The modes' check from their in-race callbacks: on the host the mode's
    // end rule, on a two-player client the host's result having arrived;
    // then CompleteRace.
    void CheckRaceEndConditions();
    // Once per run of the race: a later call does nothing until StartRace.
    // Sets the race-complete and race-ended flags, posts the win event for a
    // won local result, awards (OnRaceEnded), then the two-player hand-over.
    virtual void CompleteRace();
    // Rating, event reward, bounty, bonuses and career points, progression
    // and achievements, then the save.
    virtual void OnRaceEnded();
    // The host sends GetAllResults to the peer; both move the session to its
    // post-race state. Nothing without a session.
    virtual void OnMultiplayerInRaceEnded();
    // Four zero words in the base.
    virtual multiplayer::HostResult GetAllResults();
    // On a client, the host's record becomes the local driver's rated
    // result (the rating clamped to gold .. none, a result type other than 0
    // read as 1); nothing on the host.
    virtual void ApplyResults(const multiplayer::HostResult& result);
    // The figures of the result the post-race and career screens show.
    int32_t GetMultiplayerWinBonus() const { return m_MultiplayerWinBonus; }
    int32_t GetQuickRaceRatingBonus() const { return m_QuickRaceRatingBonus; }
    int32_t GetEventReward() const { return m_EventReward; }
    int32_t GetBountyEarned() const { return m_Bounty; }
    int32_t GetOtherCareerPoints() const { return m_OtherCareerPoints; }
    bool IsCareerCompleted() const { return m_CareerCompleted; }
    bool IsAllGold() const { return m_AllGold; }

protected:
    // For the modes (the drivers' loading sets the local driver).
    void SetLocalDriver(const DriverPtr& driver) { m_LocalDriver = driver; }
    void SetRaceCompleteFlag(bool complete) { m_RaceComplete = complete; }
    void SetRaceEnded(bool ended) { m_RaceEnded = ended; }
    void RefuseInitialize() { m_InitializeRefused = true; }

private:
    // The selected career's selected car in the host's game description;
    // empty without either (or without a host).
    static CarDescriptionPtr GetApplicationCareerCar(IRaceHost* host);
    // The near-miss, nudge and grind actions watch the driver, unless it
    // is the local driver's car.
    void InternalAddProximityTarget(const DriverPtr& driver);

    void InternalPostStateChanged(const StatePtr& previous, const StatePtr& current);
    void InternalSwitchState(bool keepInRaceStateRunning);
    void InternalUpdateEventDescription();
    void InternalAddDebugEntry();
    void InternalRemoveDebugEntry();
    bool InternalAttachPlaceholder(qx::componentsold::Actor* parent,
                                   const boost::shared_ptr<qx::componentsold::Actor>& actor);

    // Before the services, whose defaults read it.
    IRaceHost* m_RaceHost;
    Services m_Services;
    boost::weak_ptr<layers::ZARNScene> m_Scene;
    DriverList m_Drivers;
    DescriptionPtr m_RaceDescription;
    orvostl::vector<boost::shared_ptr<EventResult>> m_Results;
    DriverPtr m_LocalDriver;
    bool m_Multiplayer;
    bool m_Host;
    bool m_QuickRace;
    bool m_RaceComplete;
    bool m_RaceEnded;
    StatePtr m_CurrentState;
    StatePtr m_NextState;
    qx::String m_CopIntroDescription;
    qx::String m_RacerIntroDescription;
    StatePtr m_IntroState;
    StatePtr m_InRaceState;
    float m_RaceTime;
    bool m_OwnsTimer;
    TimerPtr m_RaceTimer;
    uint32_t m_CareerPointsAtStart;
    int32_t m_CareerPointsGained;
    int32_t m_MultiplayerWinBonus;
    int32_t m_QuickRaceRatingBonus;
    int32_t m_EventReward;
    int32_t m_Bounty;
    int32_t m_OtherCareerPoints;
    bool m_CareerCompleted;
    bool m_AllGold;
    bool m_Restarted;
    bool m_KeepInRaceRunning;
    bool m_StateChangedThisStep;
    // Switches asked for while one runs (from a state's callbacks or the
    // state-changed event's receivers) wait here and are made after it.
    bool m_Switching;
    orvostl::vector<bool> m_PendingSwitches;
    // Whether the intro shows the event description, and whether it has
    // been shown since the intro last became current.
    bool m_EventDescriptionArmed;
    bool m_EventDescriptionShown;
    // Set by Initialize on the loader's worker; the first frame starts the
    // music on the game thread.
    bool m_StartMusicOnFirstFrame;
    // What the drivers ask of their race; they hold it weakly, so it goes
    // with this component.
    boost::shared_ptr<car::IDriverRace> m_DriverRace;
    // What the debug entry reaches this component through; emptied first
    // in the destructor.
    boost::shared_ptr<RaceComponent*> m_DebugHandle;
    PowerUpFactory m_PowerUpFactory;
    ProximityActions m_ProximityActions;
    DriverLoader m_DriverLoader;
    // Race end.
    RaceEndServices m_EndServices;
    bool m_InitializeRefused = false;
};

template <class T>
qx::componentsold::component_ptr<T> RaceComponent::CreatePlaceholderState(qx::componentsold::Actor* parent, T* ready)
{
    boost::shared_ptr<qx::componentsold::Actor> actor(new qx::componentsold::Actor());
    T* state = ready ? ready : new T();
    // The actor owns the state from here; if it cannot be placed, both go.
    actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(state));
    if (!InternalAttachPlaceholder(parent, actor))
        return qx::componentsold::component_ptr<T>();
    return qx::componentsold::component_ptr<T>(state, actor);
}

}  // namespace event
}  // namespace zarn
