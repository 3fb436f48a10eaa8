#pragma once
// The base of the chase modes: a race with a police car and the car it
// chases. What the chases share lives here: the start line, the police
// helicopter, the event's objectives, the health and gadgets of every car,
// the loading of one chase car, the two chase AI controllers, the cop
// player's notice that the racer has turned around, the test which of two
// cars is ahead, the random race music and the reset of the shared state.
// The helicopter reads the cop and whether it may leave its patrol.
//
// The two chases of one cop and one racer (the one-on-one chase and the
// Sirenrun chase) share more: their two cars, health and start positions,
// the escape timer, the outro, tutorial and result states, the car
// services, the tutorial's course, the health lines and race-timer events
// of the rule check, the race end's order, and the timers of the two-player
// race records. Those live here too, split by concern as the modes are:
// InterceptorBaseComponent.cpp (the pursuit base) and
// InterceptorBaseComponentChase.cpp (the two-car chase). The multi-takedown
// keeps its own racers and leaves these empty.
//
// Threads and owner as for every race component: made by the scene
// deserializer, initialised (Initialize, LoadCar, LoadChopper,
// LocateStartLine) on the loader's worker task, then driven on the game
// thread only; the race-type actor owns it. The helicopter actor is shared
// with the race scene once loaded. The two-car chase's states live on
// actors below the component's actor; the component owns its escape timer
// and start positions.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/records/CareerType.h"

namespace qx {
class Event;
namespace componentsold {
class ISceneLookup;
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
class HealthComponent;
class RaycastDriver;
}  // namespace car
namespace objects {
class ChopperComponent;
}  // namespace objects
namespace track {
class CrossableLine;
}  // namespace track
namespace event {
class StartPositionComponent;
class TimerComponent;
namespace objectives {
class ValueBasedObjectivesComponent;
}  // namespace objectives
namespace state {
class CinematicStateComponent;
class ResultStateComponent;
class TutorialStateComponent;
}  // namespace state

class InterceptorBaseComponent : public RaceComponent {
public:
    typedef boost::shared_ptr<car::RaycastDriver> RaycastDriverPtr;
    typedef qx::componentsold::component_ptr<objects::ChopperComponent> ChopperPtr;
    typedef qx::componentsold::component_ptr<objectives::ValueBasedObjectivesComponent> ObjectivesPtr;
    typedef qx::componentsold::component_ptr<car::HealthComponent> HealthPtr;
    typedef qx::componentsold::component_ptr<state::CinematicStateComponent> CinematicPtr;
    typedef qx::componentsold::component_ptr<state::ResultStateComponent> ResultStatePtr;
    typedef qx::componentsold::component_ptr<state::TutorialStateComponent> TutorialPtr;

    // Answers of CheckDriverChasingOtherDriver.
    static constexpr int32_t kDriverBehind = 0;
    static constexpr int32_t kDriverAhead = 1;
    static constexpr int32_t kDriversNotComparable = 2;

    // The opponent must hold a new direction this long before the cop
    // player hears that it turned around, milliseconds.
    static constexpr int32_t kTurnaroundMilliseconds = 2000;
    static const wchar_t* const kTurnaroundMessage;    // "COP_NOTIFY_RACERTURNEDAROUND"
    static const wchar_t* const kTurnaroundVoiceLine;  // "racer_uturn/uturn"
    static constexpr int kTurnaroundVoicePriority = 1;

    // The player's car rights itself after lying off its wheels too long;
    // every other car takes damage instead.
    static constexpr uint32_t kLocalFlipResponse = 6;
    static constexpr uint32_t kOtherFlipResponse = 1;
    // Every car starts with this much health; the modes set the real
    // maximum once the car is loaded.
    static constexpr float kInitialMaxHealth = 100.0f;

    // The two-car chases' state keys of the event data.
    static const wchar_t* const kIntroStateKey;                // "IntroState"
    static const wchar_t* const kTutorialIntroStateKey;        // "TutorialIntroState"
    static const wchar_t* const kRacerEscapeOutroStateKey;     // "RacerEscapeOutroState"
    static const wchar_t* const kCopLostRacerOutroStateKey;    // "CopLostRacerOutroState"
    static const wchar_t* const kCopCaughtRacerOutroStateKey;  // "CopCaughtRacerOutroState"
    static const wchar_t* const kRacerCrashOutroStateKey;      // "RacerCrashOutroState"
    static const wchar_t* const kCopCrashOutroStateKey;        // "CopCrashOutroState"

    // Their sounds, voice lines and car prefabs.
    static const wchar_t* const kIntroVoicePrefix;     // "vo/intro/"
    static const wchar_t* const kCopWinVoice;          // "vo/outro/cop_win"
    static const wchar_t* const kCopLoseVoice;         // "vo/outro/cop_lose"
    static const wchar_t* const kCriticalHealthVoice;  // "racer_health/critical"
    static const wchar_t* const kLowHealthVoice;       // "racer_health/low"
    static const wchar_t* const kCarPrefabFolder;      // "/published/cars/"
    static const wchar_t* const kPrefabSuffix;         // ".prefabs.sb"

    static constexpr int kHealthVoicePriority = 1;
    // Health shares, percent, of the racer's two warnings.
    static constexpr float kLowHealthPercent = 50.0f;
    static constexpr float kCriticalHealthPercent = 25.0f;
    // Race-timer marks of the one-minute and thirty-seconds events.
    static constexpr float kOneMinuteLeftSeconds = 60.0f;
    static constexpr float kThirtySecondsLeftSeconds = 30.0f;

    // Game events of the two-car chases (plain events, on the local driver).
    static constexpr int32_t kOneMinuteLeftEvent = kOneMinuteLeftEventId;
    static constexpr int32_t kThirtySecondsLeftEvent = kThirtySecondsLeftEventId;
    static constexpr int32_t kLowHealthEvent = kLowHealthEventId;
    static constexpr int32_t kCriticalHealthEvent = kCriticalHealthEventId;
    static constexpr int32_t kTutorialCompleteEvent = kTutorialCompleteEventId;

    // What the base reaches outside its race. An empty function leaves its
    // step out.
    struct PursuitServices {
        // Loads the police helicopter prefab for the task's scene (its
        // spotlight on) and returns its root actor; empty when the event
        // has none.
        boost::function<boost::shared_ptr<qx::componentsold::Actor>(EventLoaderTask&)> m_LoadChopper;
        // One of the composed race music tracks, chosen at random, started
        // without forcing a restart.
        boost::function<void()> m_StartComposedMusic;
    };
    // The event loader's helicopter and the sound manager's composed music.
    static PursuitServices GetApplicationPursuitServices();

    // What the two-car chases reach outside their race. An empty function
    // leaves its step out (no sound, tutorial not pending, career racer, no
    // car, the car's own default colour). The one-on-one chase gives the
    // application's (InterceptorComponent::GetApplicationChaseServices).
    struct ChaseServices {
        // A fire-and-forget sound at the origin.
        boost::function<void(const qx::String&)> m_PlaySound;
        // The option set's tutorial-pending flag.
        boost::function<bool()> m_IsTutorialPending;
        // The progression's current career.
        boost::function<gamedata::CareerType::CareerType()> m_GetCareer;
        // The progression's selected car of a career.
        boost::function<qx::String(gamedata::CareerType::CareerType)> m_GetSelectedCar;
        // The game content's car description of a car of a career.
        boost::function<CarDescriptionPtr(const qx::String&, gamedata::CareerType::CareerType)> m_GetGameCar;
        // The progression's colour of the player's car; empty takes the car
        // description's default colour.
        boost::function<qx::Color(const car::CarDescriptionComponent&)> m_GetCarColour;
        // The "root" actor of a car prefab instantiated through the
        // host's object cache; empty when it does not load.
        boost::function<ActorPtr(const qx::String&)> m_LoadCarPrefab;
        // The tuning table's tutorial car of a career (a car id of the game
        // content); empty keeps the event's cars.
        boost::function<qx::String(gamedata::CareerType::CareerType)> m_GetTutorialCar;
        // Achievements::Commit.
        boost::function<void()> m_CommitAchievements;
    };

    InterceptorBaseComponent();
    ~InterceptorBaseComponent() override;

    // "InterceptorBaseComponent", parent "RaceComponent", no create
    // function: only the chase modes make components.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    void SetPursuitServices(const PursuitServices& services) { m_PursuitServices = services; }
    void SetChaseServices(const ChaseServices& services) { m_ChaseServices = services; }
    const ChaseServices& GetChaseServices() const { return m_ChaseServices; }

    // The mode calls it first: the race description, the start line and
    // the objectives. Without a start line the event cannot be raced: a log
    // line, and HasInitialisationFailed answers true (the loader refuses the
    // event).
    void Initialize(EventLoaderTask& task) override;
    int32_t GetRanking(const DriverPtr& driver) const override;
    void StartMusic() override;
    // Every car gets a health component (damage tables by side) and its
    // gadgets.
    void OnDriverAdded(const DriverPtr& driver) override;
    // Health back to full, the health-line flags cleared, the helicopter
    // reset, the turnaround watch restarted (it keeps its opponent).
    void OnReset() override;
    // The race timer stopped at 0, every car reset, the two-car chase's
    // health back to full.
    void OnStartRace() override;

    // The police driver of the chase: the two-car chase's cop, empty until
    // a mode has one.
    virtual RaycastDriverPtr GetCop() const;
    // Every mode built on this base is a police chase.
    bool IsChase() const override { return true; }
    // True once the helicopter may leave the cop and go after the target.
    bool ChopperShouldLeavePatrol() const override;
    // The car the local player is up against; may be empty. The two-car
    // chase's answer: the cop when the local player drives the racer, else
    // the racer.
    virtual RaycastDriverPtr GetOpponent() const;
    // The rule check of every fixed step of the in-race state; the base
    // gives the cop player's turnaround notice, and every mode calls it
    // first.
    virtual void InRaceCallback(const qx::Timestep& step);

    // The two-car chase's own slots: the results of the local driver and
    // its opponent (a completed local driver wins with the rating, anything
    // else hands the win and the rating to the opponent); the tutorial's
    // end (the tutorial-complete event on the scene's player, the
    // achievements committed, the race complete); the tutorial outro's end.
    virtual void SetResults(EventResultType::EventResultType type, Rating::Rating rating);
    virtual void OnTutorialComplete();
    virtual void OnTutorialOutroComplete();
    // The tutorial state next: the local car collides, its opponent does
    // not, the escape timer at the single-player win timer, and the local
    // car back on its own controller.
    void GoToTutorialState();

    // The chase AI controllers over the race scene's traffic, driving by
    // the opponent's description.
    boost::shared_ptr<car::Controller> CreateCopAIController(EventLoaderTask& task,
                                                             const OpponentsComponent::OpponentDescription& opponent) const;
    boost::shared_ptr<car::Controller>
    CreateRacerAIController(EventLoaderTask& task, const OpponentsComponent::OpponentDescription& opponent) const;

    // One chase car on the side its description's cop-car flag names.
    RaycastDriverPtr LoadCar(EventLoaderTask& task, const wchar_t* name, const CarDescriptionPtr& car,
                             const boost::shared_ptr<car::Controller>& controller, bool local, const qx::Color& colour);
    // One chase car on the given side, whatever the (shared) description
    // says: a police car white whatever the colour, the flip response and
    // health link by side, its own controller the one it was loaded with.
    // Null, with a log line, when the car does not load.
    RaycastDriverPtr LoadCar(EventLoaderTask& task, const wchar_t* name, const CarDescriptionPtr& car,
                             const boost::shared_ptr<car::Controller>& controller, bool local, bool cop,
                             const qx::Color& colour);
    // The police helicopter in the race scene, when the event has one.
    void LoadChopper(EventLoaderTask& task);
    // The start line from the event data's start-line name; false, with a
    // log line, when there is none.
    bool LocateStartLine(EventLoaderTask& task);

    // 1 when a is ahead of b along a's own direction of travel, 0 when it
    // is behind, 2 when the two cannot be compared (a car or its track
    // position missing, both on branches, or the other inside a's branch).
    int32_t CheckDriverChasingOtherDriver(const car::Driver* a, const car::Driver* b) const;

    // The driver's health link as the component on its car, or empty.
    static HealthPtr GetHealthLink(const car::Driver* driver);
    // The health component on the driver's car actor, or empty.
    static HealthPtr GetCarHealth(const car::Driver* driver);

    const boost::shared_ptr<track::CrossableLine>& GetStartLine() const { return m_StartLine; }
    const ChopperPtr& GetChopper() const { return m_Chopper; }
    const boost::shared_ptr<qx::componentsold::Actor>& GetChopperActor() const { return m_ChopperActor; }
    const ObjectivesPtr& GetObjectives() const { return m_Objectives; }
    bool HasInitialisationFailed() const override { return m_InitialisationFailed; }

    bool IsLowHealthLineGiven() const { return m_LowHealthLineGiven; }
    bool IsCriticalHealthLineGiven() const { return m_CriticalHealthLineGiven; }
    const DriverPtr& GetWatchedOpponent() const { return m_WatchedOpponent; }
    int32_t GetWatchedDirection() const { return m_WatchedDirection; }
    int32_t GetTurnaroundMilliseconds() const { return m_TurnaroundTime; }

    // The two-car chase.
    const RaycastDriverPtr& GetRacer() const { return m_Racer; }
    const HealthPtr& GetRacerHealth() const { return m_RacerHealth; }
    const HealthPtr& GetCopHealth() const { return m_CopHealth; }
    HealthPtr GetLocalDriverHealthComponent() const;
    HealthPtr GetOpponentHealthComponent() const;
    TimerComponent& GetEscapeTimer() const { return *m_EscapeTimer; }
    const CinematicPtr& GetRacerEscapeOutro() const { return m_RacerEscapeOutro; }
    const CinematicPtr& GetCopLostRacerOutro() const { return m_CopLostRacerOutro; }
    const CinematicPtr& GetCopCaughtRacerOutro() const { return m_CopCaughtRacerOutro; }
    const CinematicPtr& GetRacerCrashOutro() const { return m_RacerCrashOutro; }
    const CinematicPtr& GetCopCrashOutro() const { return m_CopCrashOutro; }
    const CinematicPtr& GetTutorialIntro() const { return m_TutorialIntro; }
    const CinematicPtr& GetTutorialOutro() const { return m_TutorialOutro; }
    const ResultStatePtr& GetResultState() const { return m_ResultState; }
    const ActorPtr& GetOpponentPrefab() const { return m_OpponentPrefab; }
    const boost::shared_ptr<StartPositionComponent>& GetCopStartPosition() const { return m_CopStartPosition; }
    const boost::shared_ptr<StartPositionComponent>& GetRacerStartPosition() const { return m_RacerStartPosition; }
    const qx::String& GetIntroVoiceName() const { return m_IntroVoiceName; }

protected:
    void SetLowHealthLineGiven(bool given) { m_LowHealthLineGiven = given; }
    void SetCriticalHealthLineGiven(bool given) { m_CriticalHealthLineGiven = given; }
    // A mode whose own set-up finds the event unusable.
    void SetInitialisationFailed() { m_InitialisationFailed = true; }
    // At a chase's end every driver's gadgets keep their graphics and are
    // called off, all but the roadblocks after a crash.
    void CancelChaseGadgets(bool crash) const;
    // Nitro off on the car (nothing without a car or engine).
    static void DisableCarNitro(const car::RaycastDriver* driver);
    // The event on the car actor's events component, when it has one.
    static void PostToCar(const car::RaycastDriver* driver, const qx::Event& event);
    // The chases' results records: the host's local driver's result, then
    // the opponent's; a client takes its own and the host's from the
    // record, checked as values from the other device (the mode names
    // itself in the log lines). The byte form drops a wrong-sized record.
    multiplayer::HostResult MakeChaseResults();
    void ApplyChaseResults(const multiplayer::HostResult& result, const char* mode);
    bool ApplyChaseResultsRecord(const uint8_t* bytes, size_t size, const char* mode);

    // The two-car chase, for its two modes.

    // Where a placeholder cinematic keeps its cutscene: none, on the
    // state's own actor (the one-on-one chase), or on an actor of its own
    // below the state's (the Sirenrun chase).
    enum CutscenePlacement { kNoCutscene, kCutsceneOnState, kCutsceneBelowState };
    // The cinematic the record names under key, else a placeholder filming
    // the target, with its cutscene where placed.
    CinematicPtr LoadCinematic(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record,
                               const wchar_t* key, int32_t target, CutscenePlacement cutscene);
    // The five chase-end cinematics, in this order: racer escaped, cop
    // lost the racer and cop caught the racer (with a cutscene), racer
    // crashed and cop crashed (without).
    void LoadChaseOutros(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record,
                         CutscenePlacement cutscene);
    // The tutorial runs: its flag is pending and the race has one player.
    bool IsTutorialPending() const;

    // The opponent's car prefab of the event (its prefab name, the
    // career's tutorial car in a tutorial) below the car folder, kept as
    // the opponent prefab; its car description, or empty with a log line
    // naming the mode and the side when it does not load.
    CarDescriptionPtr LoadOpponentPrefab(const qx::String& prefabName, bool tutorial,
                                         gamedata::CareerType::CareerType side, const char* mode, const char* what);
    // The player's car: the career's tutorial car in a tutorial, else the
    // race's player car.
    CarDescriptionPtr GetChasePlayerCar(bool tutorial, gamedata::CareerType::CareerType career) const;
    // The progression's selected car of a career, as the game content
    // describes it; the fallback of an opponent car that does not load.
    CarDescriptionPtr GetSelectedGameCar(gamedata::CareerType::CareerType career) const;
    // The progression's colour of a car (white without one).
    qx::Color GetChaseCarColour(const CarDescriptionPtr& car) const;
    // The helicopter after the cop, and after the racer unless the
    // tutorial runs.
    void LoadChaseChopper(EventLoaderTask& task);
    // A cinematic films the two cars from the start-line position on the
    // race scene's track.
    void SetupCinematicLocators(const CinematicPtr& state, const TrackPositionPtr& startLine);
    // So the intro, the five chase-end cinematics and, when there are both,
    // the tutorial intro and outro (the mode frames those afterwards).
    void SetupChaseLocators(const TrackPositionPtr& startLine);
    // Every completion of the shared states: intro and tutorial intro end
    // the intro, the tutorial and its outro their own slots, the racer
    // escaped, cop lost, cop caught and racer crashed outros the outro, the
    // result state its slot; the in-race state's fixed step runs the rule
    // check. The cop-crashed cinematic is the mode's own.
    void BindChaseCallbacks();

    // The in-race state next, the race timer running down from its
    // seconds, the escape timer at its seconds (the mode advances).
    void SetChaseClocks(float raceSeconds, float escapeSeconds);
    // The event on the local driver.
    void PostToLocal(const qx::Event& event) const;
    // The racer's health steps; the critical line at 25 %, else the low
    // line at 50 %, once each: the voice on the given car and the event on
    // the local driver.
    void UpdateHealthLines(const qx::Timestep& step, const car::RaycastDriver* voice);
    // The race timer steps, held at 0; the one-minute and thirty-seconds
    // events as it passes them.
    void UpdateRaceTimer(const qx::Timestep& step);

    // A restart, in two steps around the mode's own: both cars on again
    // and the intro next; then the cop's siren off and every state back to
    // its start (the mode's own cinematics after the chase-end ones).
    void ResetChaseCars();
    void ResetChaseStates(std::initializer_list<CinematicPtr> own);
    // The race end, in two steps around the mode's outro: the escape timer
    // stopped and both cars without collision effects; then the gadgets
    // called off (a crash keeps the roadblocks), the queued outro played
    // before the result state, and nitro off on both cars.
    void StopChaseCars();
    void PlayOutroThenResult();
    // The outro's voice line, when there is one.
    void PlayOutroVoice() const;
    // The result state's end: the siren and the local engine off.
    void OnChaseResultStateComplete();

    // The two timers of the race-state record: the host's escape timer and
    // race timer; a client takes them counted on by the record's age and
    // clamped to [0, limit], keeping a clock whose seconds are not a number
    // (the log line names the mode, and the kept seconds when asked).
    void FillHostTimers(float& escapeSeconds, bool& escapeRunning, float& raceSeconds) const;
    void ApplyHostTimers(bool escapeRunning, float escapeSeconds, float raceSeconds, const qx::Timestep& sinceSent,
                         float limit, const char* mode, bool logKeptSeconds);

    RaycastDriverPtr m_Racer;
    RaycastDriverPtr m_Cop;
    HealthPtr m_RacerHealth;
    HealthPtr m_CopHealth;
    std::unique_ptr<TimerComponent> m_EscapeTimer;
    CinematicPtr m_RacerEscapeOutro;
    CinematicPtr m_CopLostRacerOutro;
    CinematicPtr m_CopCaughtRacerOutro;
    CinematicPtr m_RacerCrashOutro;
    // The Sirenrun chase plays it inside the race, when the cop crashes.
    CinematicPtr m_CopCrashOutro;
    CinematicPtr m_TutorialIntro;
    TutorialPtr m_TutorialState;
    CinematicPtr m_TutorialOutro;
    ResultStatePtr m_ResultState;
    ActorPtr m_OpponentPrefab;
    boost::shared_ptr<StartPositionComponent> m_CopStartPosition;
    boost::shared_ptr<StartPositionComponent> m_RacerStartPosition;
    qx::String m_IntroVoiceName;
    qx::String m_OutroVoiceLine;
    ChaseServices m_ChaseServices;

private:
    void InternalUpdateTurnaround(const qx::Timestep& step);
    bool InternalHostSeconds(const char* mode, const char* clock, float seconds, float limit, float kept,
                             bool logKeptSeconds, float& out) const;

    PursuitServices m_PursuitServices;
    boost::shared_ptr<track::CrossableLine> m_StartLine;
    ChopperPtr m_Chopper;
    boost::shared_ptr<qx::componentsold::Actor> m_ChopperActor;
    bool m_LowHealthLineGiven;
    bool m_CriticalHealthLineGiven;
    ObjectivesPtr m_Objectives;
    DriverPtr m_WatchedOpponent;
    int32_t m_WatchedDirection;
    int32_t m_TurnaroundTime;
    bool m_InitialisationFailed;
};

}  // namespace event
}  // namespace zarn
