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
// end), InterceptorComponentSync.cpp (the two-player records). What it
// does as the Sirenrun chase does (the two cars and their states, the
// tutorial's course, the health lines, the race end's order, the record
// timers) is the pursuit base's two-car chase.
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
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/records/CareerType.h"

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

// The state keys, voice lines, health shares, race-timer marks and game
// events both two-car chases use are the pursuit base's.
class InterceptorComponent : public InterceptorBaseComponent {
public:
    typedef qx::componentsold::component_ptr<description::InterceptorDescriptionComponent> ChaseDescriptionPtr;

    // State key of the event data.
    static const wchar_t* const kTutorialOutroStateKey;  // "TutorialOutroState"

    // Sounds and voice lines.
    static const wchar_t* const kIntroEffect;       // "effects/eventeffects/crackdown_carintro"
    static const wchar_t* const kExitRadiusVoice;   // "radius/exit_outer"
    static const wchar_t* const kEnterRadiusVoice;  // "radius/enter_outer"

    // The sounds start this far into the intro, seconds.
    static constexpr float kIntroSoundsSeconds = 1.5f;
    // Seconds between two escape-radius voice lines (also before the first).
    static constexpr float kRadiusVoiceCooldownSeconds = 30.0f;
    static constexpr int kRadiusVoicePriority = 2;
    // Start positions: grid slot, metres behind the line, lateral offset.
    static constexpr int32_t kCopGridSlot = 1;
    static constexpr float kCopMetresBehind = 0.0f;
    static constexpr float kCopLateralOffset = 2.0f;
    static constexpr int32_t kRacerGridSlot = 2;
    static constexpr float kRacerMetresBehind = 1.0f;
    static constexpr float kRacerLateralOffset = -2.0f;

    // The chase services (the pursuit base's ChaseServices) of the sound
    // manager, and the race host's options, progression, game content and
    // object cache, each asked of the source when called; both two-car
    // chases start with them.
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

    // Pursuit-base slots (the cop, the opponent, the results and the
    // tutorial's end are the two-car chase's).
    bool ChopperShouldLeavePatrol() const override;
    void InRaceCallback(const qx::Timestep& step) override;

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
    // Percent of its maximum; 0 without a health component.
    float GetOpponentHealthPercent() const;

    StatePtr GetTutorialState() const;
    const ChaseDescriptionPtr& GetDescription() const { return m_Description; }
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
    void GoToInRaceState();

    void InternalAddTimedSounds(const StatePtr& state, float seconds, bool copSounds);
    void InternalSetMaxHealth(bool copPlayer, bool descriptionPresent);
    bool InternalCarsFar() const;
    Rating::Rating InternalRating() const;
    void InternalQueueOutro();
    void InternalVoiceOnCop(const wchar_t* line, int priority) const;

    ChaseDescriptionPtr m_Description;
    bool m_RacerOutside;
    float m_TimeLimit;
    bool m_FinalCountdown;
    float m_RadiusVoiceCooldown;
    float m_CatchTimerSeconds;
};

}  // namespace event
}  // namespace zarn
