#pragma once
// The one-on-one chase: one police car and one racer car on a closed track.
// The local player drives either car (the cop in the police career, the
// racer in the racer career, the side chosen in the lobby in a two-player
// race, where the other device drives the other car). The cop wins by
// wrecking the racer; the racer by wrecking the cop, by staying beyond the
// escape distance for the win timer's length, or by lasting until the time
// limit runs out. A single-player race can run the career's tutorial
// between a tutorial intro and outro.
//
// Split by concern: InterceptorComponent.cpp (type, data, queries, sounds),
// InterceptorComponentSetUp.cpp (set-up while the event loads, start and
// restart), InterceptorComponentRules.cpp (the rule check, results and race
// end), InterceptorComponentSync.cpp (the two-player records).
//
// In a two-player race the host decides: it fills the race-state record
// for every update and the results record at its race end; the client
// applies both, taking from the other device only values it can trust
// (finite seconds within the time limit, ratings gold to none, a result
// type 0 or 1), and ends its race not completed when the link to the host
// is lost before the host's results arrive.
//
// Threads: deserialised and initialised on the event loader's worker task;
// everything else on the game thread (the rule check on the race layer's
// fixed step, the state callbacks, the two-player records as the race flow
// hands them over). Owner: the race-type actor owns the component; the
// component owns its escape timer and start positions; the states live on
// actors of the scene.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/EventIds.h"
#include "zarn/event/EventResult.h"
#include "zarn/event/InterceptorBaseComponent.h"
#include "zarn/event/Rating.h"
#include "zarn/gamedata/CareerType.h"

namespace qx {
class Event;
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
class HealthComponent;
}  // namespace car
namespace event {
class StartPositionComponent;
class TimerComponent;
namespace description {
class InterceptorDescriptionComponent;
}  // namespace description
namespace state {
class CinematicStateComponent;
class ResultStateComponent;
}  // namespace state

class InterceptorComponent : public InterceptorBaseComponent {
public:
    typedef qx::componentsold::component_ptr<state::CinematicStateComponent> CinematicPtr;
    typedef qx::componentsold::component_ptr<state::ResultStateComponent> ResultStatePtr;
    typedef qx::componentsold::component_ptr<description::InterceptorDescriptionComponent> ChaseDescriptionPtr;

    // State keys of the event data.
    static const wchar_t* const kIntroStateKey;                // "IntroState"
    static const wchar_t* const kTutorialIntroStateKey;        // "TutorialIntroState"
    static const wchar_t* const kTutorialOutroStateKey;        // "TutorialOutroState"
    static const wchar_t* const kRacerEscapeOutroStateKey;     // "RacerEscapeOutroState"
    static const wchar_t* const kCopLostRacerOutroStateKey;    // "CopLostRacerOutroState"
    static const wchar_t* const kCopCaughtRacerOutroStateKey;  // "CopCaughtRacerOutroState"
    static const wchar_t* const kRacerCrashOutroStateKey;      // "RacerCrashOutroState"
    static const wchar_t* const kCopCrashOutroStateKey;        // "CopCrashOutroState"

    // Sounds and voice lines.
    static const wchar_t* const kIntroVoicePrefix;     // "vo/intro/"
    static const wchar_t* const kIntroEffect;          // "effects/eventeffects/crackdown_carintro"
    static const wchar_t* const kCopWinVoice;          // "vo/outro/cop_win"
    static const wchar_t* const kCopLoseVoice;         // "vo/outro/cop_lose"
    static const wchar_t* const kCriticalHealthVoice;  // "racer_health/critical"
    static const wchar_t* const kLowHealthVoice;       // "racer_health/low"
    static const wchar_t* const kExitRadiusVoice;      // "radius/exit_outer"
    static const wchar_t* const kEnterRadiusVoice;     // "radius/enter_outer"
    static const wchar_t* const kCarPrefabFolder;      // "/published/cars/"
    static const wchar_t* const kPrefabSuffix;         // ".prefabs.sb"

    // The sounds start this far into the intro, seconds.
    static constexpr float kIntroSoundsSeconds = 1.5f;
    // Seconds between two escape-radius voice lines (also before the first).
    static constexpr float kRadiusVoiceCooldownSeconds = 30.0f;
    static constexpr int kHealthVoicePriority = 1;
    static constexpr int kRadiusVoicePriority = 2;
    // Health shares, percent, of the racer's two warnings.
    static constexpr float kLowHealthPercent = 50.0f;
    static constexpr float kCriticalHealthPercent = 25.0f;
    // Race-timer marks of the one-minute and thirty-seconds events.
    static constexpr float kOneMinuteLeftSeconds = 60.0f;
    static constexpr float kThirtySecondsLeftSeconds = 30.0f;
    // Start positions: grid slot, metres behind the line, lateral offset.
    static constexpr int32_t kCopGridSlot = 1;
    static constexpr float kCopMetresBehind = 0.0f;
    static constexpr float kCopLateralOffset = 2.0f;
    static constexpr int32_t kRacerGridSlot = 2;
    static constexpr float kRacerMetresBehind = 1.0f;
    static constexpr float kRacerLateralOffset = -2.0f;

    // Game events of the chase (plain events, on the local driver).
    static constexpr int32_t kOneMinuteLeftEvent = kOneMinuteLeftEventId;
    static constexpr int32_t kThirtySecondsLeftEvent = kThirtySecondsLeftEventId;
    static constexpr int32_t kLowHealthEvent = kLowHealthEventId;
    static constexpr int32_t kCriticalHealthEvent = kCriticalHealthEventId;
    static constexpr int32_t kTutorialCompleteEvent = kTutorialCompleteEventId;

    // What the chase reaches outside its race. An empty function leaves its
    // step out (no sound, tutorial not pending, career racer, no car, the
    // car's own default colour).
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
    // The sound manager, and the race host's options, progression, game
    // content and object cache, each asked of the source when called.
    static ChaseServices GetApplicationChaseServices(const RaceHostSource& host = RaceHostSource());

    InterceptorComponent();
    ~InterceptorComponent() override;

    // "InterceptorComponent", parent "InterceptorBaseComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // The race component's keys, then LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);
    // The state keys; a missing or unresolved state becomes a placeholder.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    void SetChaseServices(const ChaseServices& services) { m_ChaseServices = services; }
    const ChaseServices& GetChaseServices() const { return m_ChaseServices; }

    // Set-up while the event loads; without a start line or a chase
    // description the event is refused (a log line).
    void Initialize(EventLoaderTask& task) override;

    // Race-component slots.
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) override;
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& age) override;
    multiplayer::HostResult GetAllResults() override;
    void ApplyResults(const multiplayer::HostResult& result) override;
    bool DriverGoingWrongWay(car::Driver* driver) const override;
    float GetRacePlayingTime() const override;
    bool IsInTutorialIntro() const override;
    bool IsInTutorial() const override;
    bool HasTutorialState() const override { return static_cast<bool>(m_TutorialState); }
    void OnReset() override;
    void OnStartRace() override;
    bool OnCheckRaceEndConditions() override;
    void OnResultStateComplete() override;
    void OnIntroComplete() override;
    void StartSounds() override;
    void OnOutroComplete() override;
    void PostCompletionEvent(Rating::Rating rating) override;
    void OnRaceEnded() override;

    // Pursuit-base slots.
    RaycastDriverPtr GetCop() const override { return m_Cop; }
    bool ChopperShouldLeavePatrol() const override;
    RaycastDriverPtr GetOpponent() const override;
    void InRaceCallback(const qx::Timestep& step) override;

    // The chase's own slots.
    virtual void SetResults(EventResultType::EventResultType type, Rating::Rating rating);
    virtual void OnTutorialComplete();
    virtual void OnTutorialOutroComplete();

    // The two-player records as bytes from the other device: a record of
    // the wrong size is dropped with a log line (false).
    bool ApplyMultiplayerUpdateRecord(const uint8_t* bytes, size_t size, const qx::Timestep& age);
    bool ApplyResultsRecord(const uint8_t* bytes, size_t size);
    // The session reports the link to the host lost: a client whose race
    // has not ended ends it not completed; nothing on the host.
    void OnHostLinkLost();

    void StartSoundsNoCopSounds();
    void StartCopSounds();
    // The escape-radius voice lines.
    void UpdateRacerOutsideRadius(const qx::Timestep& step, bool outside);

    bool IsItTheFinalCountdown() const { return m_FinalCountdown; }
    HealthPtr GetLocalDriverHealthComponent() const;
    HealthPtr GetOpponentHealthComponent() const;
    // Percent of its maximum; 0 without a health component.
    float GetOpponentHealthPercent() const;

    const RaycastDriverPtr& GetRacer() const { return m_Racer; }
    const HealthPtr& GetRacerHealth() const { return m_RacerHealth; }
    const HealthPtr& GetCopHealth() const { return m_CopHealth; }
    TimerComponent& GetEscapeTimer() const { return *m_EscapeTimer; }
    const CinematicPtr& GetRacerEscapeOutro() const { return m_RacerEscapeOutro; }
    const CinematicPtr& GetCopLostRacerOutro() const { return m_CopLostRacerOutro; }
    const CinematicPtr& GetCopCaughtRacerOutro() const { return m_CopCaughtRacerOutro; }
    const CinematicPtr& GetRacerCrashOutro() const { return m_RacerCrashOutro; }
    const CinematicPtr& GetCopCrashOutro() const { return m_CopCrashOutro; }
    const CinematicPtr& GetTutorialIntro() const { return m_TutorialIntro; }
    const StatePtr& GetTutorialState() const { return m_TutorialState; }
    const CinematicPtr& GetTutorialOutro() const { return m_TutorialOutro; }
    const ResultStatePtr& GetResultState() const { return m_ResultState; }
    const ActorPtr& GetOpponentPrefab() const { return m_OpponentPrefab; }
    const boost::shared_ptr<StartPositionComponent>& GetCopStartPosition() const { return m_CopStartPosition; }
    const boost::shared_ptr<StartPositionComponent>& GetRacerStartPosition() const { return m_RacerStartPosition; }
    const ChaseDescriptionPtr& GetDescription() const { return m_Description; }
    const qx::String& GetIntroVoiceName() const { return m_IntroVoiceName; }
    const qx::String& GetOutroVoiceLine() const { return m_OutroVoiceLine; }
    bool IsRacerOutside() const { return m_RacerOutside; }
    float GetTimeLimit() const { return m_TimeLimit; }
    float GetRadiusVoiceCooldown() const { return m_RadiusVoiceCooldown; }
    // The escape distance and win timer of this race (single or two-player).
    float GetEscapeDistance() const;
    float GetWinTimerSeconds() const;
    // Copied from the tuning table when the chase starts; no rule reads it.
    float GetCatchTimerSeconds() const { return m_CatchTimerSeconds; }

private:
    void InitialiseDrivers(EventLoaderTask& task);
    void GenerateStartPositions(EventLoaderTask& task);
    void InitialiseTakedownAction(EventLoaderTask& task);
    void InitialiseEvadePursuitActions(EventLoaderTask& task);
    void SetupCinematicLocators(const CinematicPtr& state);
    void GoToInRaceState();
    void GoToTutorialState();

    CinematicPtr InternalLoadCinematic(qx::componentsold::ISceneLookup& lookup,
                                       const qx::serialization::Object& record, const wchar_t* key, int32_t target,
                                       bool withCutscene);
    void InternalAddTimedSounds(const StatePtr& state, float seconds, bool copSounds);
    void InternalBindCallbacks();
    void InternalSetMaxHealth(bool copPlayer, bool descriptionPresent);
    bool InternalCarsFar() const;
    Rating::Rating InternalRating() const;
    void InternalPostToLocal(const qx::Event& event) const;
    void InternalQueueOutro();
    void InternalVoiceOnCop(const wchar_t* line, int priority) const;
    qx::Color InternalCarColour(const CarDescriptionPtr& car) const;
    CarDescriptionPtr InternalLoadOpponentPrefab(const qx::String& path);

    RaycastDriverPtr m_Racer;
    RaycastDriverPtr m_Cop;
    HealthPtr m_RacerHealth;
    HealthPtr m_CopHealth;
    std::unique_ptr<TimerComponent> m_EscapeTimer;
    CinematicPtr m_RacerEscapeOutro;
    CinematicPtr m_CopLostRacerOutro;
    CinematicPtr m_CopCaughtRacerOutro;
    CinematicPtr m_RacerCrashOutro;
    CinematicPtr m_CopCrashOutro;
    CinematicPtr m_TutorialIntro;
    StatePtr m_TutorialState;
    CinematicPtr m_TutorialOutro;
    ResultStatePtr m_ResultState;
    ActorPtr m_OpponentPrefab;
    boost::shared_ptr<StartPositionComponent> m_CopStartPosition;
    boost::shared_ptr<StartPositionComponent> m_RacerStartPosition;
    ChaseDescriptionPtr m_Description;
    qx::String m_IntroVoiceName;
    qx::String m_OutroVoiceLine;
    bool m_RacerOutside;
    float m_TimeLimit;
    bool m_FinalCountdown;
    float m_RadiusVoiceCooldown;
    float m_CatchTimerSeconds;
    ChaseServices m_ChaseServices;
};

}  // namespace event
}  // namespace zarn
