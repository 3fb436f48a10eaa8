#pragma once
// The Sirenrun chase: the player drives the racer from a start line to a
// finish line against a count-down clock while a computer cop, brought in
// behind the racer by the cop spawner (and joined by the helicopter where
// the event has one), tries to wreck it or to bust it (hold it slow beside
// the cop for the catch time). The earlier the finish, the better the
// rating. While the driving tutorial is pending the same mode runs the
// tutorial race: tutorial intro, tutorial, the cop's arrival, result.
//
// Split by concern: SirenrunComponent.cpp (type, data, queries, sounds),
// SirenrunComponentSetUp.cpp (set-up while the event loads, start and
// restart), SirenrunComponentRules.cpp (the rule check, the cinematics of
// the running race, results and race end), SirenrunComponentSync.cpp (the
// two-player records). What it does as the one-on-one chase does is the
// pursuit base's two-car chase.
//
// Two-player Sirenrun is not raced: the set-up always builds a computer cop,
// so a two-player load is refused. The records are still filled and applied
// as the one-on-one chase does, taking from the other device only values it
// can trust.
//
// Threads: deserialised and initialised on the event loader's worker task;
// everything else on the game thread. Owner: the race-type actor owns the
// component; the component owns its escape timer, cop spawner and start
// positions; the states live on actors below the component's actor.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseEvent.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/records/Rating.h"

namespace qx {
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
class CopSpawner;
}  // namespace car
namespace track {
class CrossableLine;
class TrackFixedPositionComponent;
}  // namespace track
namespace event {
class StartPositionComponent;
class TimerComponent;
namespace description {
class SirenrunDescriptionComponent;
}  // namespace description
namespace state {
class CinematicStateComponent;
class ResultStateComponent;
class TutorialStateComponent;
}  // namespace state

inline constexpr wchar_t _SirenrunTakedownEventName[] = L"SirenrunTakedownEvent";
// The police took the racer down; on the cop's car.
typedef qx::BaseEvent<kSirenrunTakedownEventId, &_SirenrunTakedownEventName> SirenrunTakedownEvent;

// The state keys, voice lines, health shares, race-timer marks, game
// events and chase services both two-car chases use are the pursuit base's.
class SirenrunComponent : public InterceptorBaseComponent {
public:
    typedef qx::componentsold::component_ptr<description::SirenrunDescriptionComponent> SirenrunDescriptionPtr;
    typedef qx::componentsold::component_ptr<TimerComponent> OwnTimerPtr;

    static const wchar_t* const kFinishLinePrefab;     // "/published/objects/finishline.prefabs.sb"
    static const wchar_t* const kCopTakedownActionName;  // "CopTakedownAction"
    static const char* const kBustedCountdownText;       // "UI_BUSTED_COUNTDOWN"

    // A racer's health without a description.
    static constexpr float kDefaultPlayerHealth = 100.0f;
    // How far behind the start line a racer driving backwards is put back.
    static constexpr float kResetDistanceBehindStart = 30.0f;
    // The cinematics look at the start line from this far ahead of it.
    static constexpr float kCinematicStartAhead = 5.0f;
    static constexpr float kFinishFlashSeconds = 0.7f;
    static constexpr float kColouredFlashSeconds = 1.2f;
    static constexpr uint8_t kColouredFlashAlpha = 205;
    static constexpr float kBlueFlashAtSeconds = 0.35f;
    static constexpr float kSpawnVoiceAtSeconds = 0.4f;
    static constexpr float kTutorialCopSoundsAtSeconds = 3.25f;
    // Start positions: grid slot, metres behind the line, lateral offset.
    static constexpr int32_t kRacerGridSlot = 1;
    static constexpr float kRacerMetresBehind = 0.0f;
    static constexpr float kRacerLateralOffset = 2.0f;
    static constexpr int32_t kCopGridSlot = 2;
    static constexpr float kCopMetresBehind = 1.0f;
    static constexpr float kCopLateralOffset = -2.0f;

    // What only this mode reaches outside its race. An empty function
    // leaves its step out.
    struct SirenrunServices {
        // RaceLayer::PlayColouredFlash (seconds, colour with alpha).
        boost::function<void(float, const qx::Color&)> m_PlayColouredFlash;
        // A text of the string tables by id.
        boost::function<qx::String(const char*)> m_GetText;
    };
    // The text manager's strings and the coloured flash of the host's race
    // layer, asked for the host when called.
    static SirenrunServices GetApplicationSirenrunServices(const RaceHostSource& host = RaceHostSource());

    SirenrunComponent();
    ~SirenrunComponent() override;

    // "SirenrunComponent", parent "InterceptorBaseComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);
    // The state keys; a missing or unresolved state becomes a placeholder,
    // the tutorial intro included (with a log line: the event should have
    // one).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    void SetSirenrunServices(const SirenrunServices& services) { m_SirenrunServices = services; }

    // Set-up while the event loads. Refused, with a log line, in a
    // two-player race, without a Sirenrun description, a start or a finish
    // line name, or when the lines or the cars do not resolve.
    void Initialize(EventLoaderTask& task) override;

    // Race-component slots.
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) override;
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& age) override;
    multiplayer::HostResult GetAllResults() override;
    void ApplyResults(const multiplayer::HostResult& result) override;
    bool DriverGoingWrongWay(car::Driver* driver) const override;
    bool IsInTutorial() const override;
    bool HasTutorialState() const override { return static_cast<bool>(m_TutorialState); }
    void OnReset() override;
    void OnStartRace() override;
    void OnStateChanged() override;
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

    bool IsCopSpawned() const;
    // 0 to 1 of the way from the start to the finish line; 0 while the
    // finish is disarmed, never NaN.
    float GetLocalDriverPercentComplete() const;
    // Whether the racer crossed the main-path distance between the last two
    // steps, and in which direction.
    bool CheckRacerCrossedLine(float distance, bool& backwards) const;
    bool RacerCrossedFinishLine();

    void GoToInRaceState();
    void OnInRaceCinematicComplete();
    void OnSpawnCop();
    void OnSpawnOpponentCinematicComplete();
    void StartCopCrashCinematic();
    void OnCopCrashCinematicComplete();
    void StartCopSounds();
    void StartSoundsNoCopSounds();
    void PlayBlueFlash();
    void PlaySpawnOpponentVO() {}

    const boost::shared_ptr<car::CopSpawner>& GetCopSpawner() const { return m_CopSpawner; }
    float GetBustCountdown() const { return m_BustCountdown; }
    const CinematicPtr& GetCopCrashCinematic() const { return m_CopCrashOutro; }
    const CinematicPtr& GetSpawnOpponentCinematic() const { return m_SpawnOpponentCinematic; }
    const TutorialPtr& GetTutorialState() const { return m_TutorialState; }
    const ActorPtr& GetCopCarPrefab() const { return m_OpponentPrefab; }
    const SirenrunDescriptionPtr& GetDescription() const { return m_Description; }
    const qx::String& GetOutroVoicePath() const { return m_OutroVoiceLine; }
    float GetInitialTime() const { return m_InitialTime; }
    float GetStartDistance() const { return m_StartDistance; }
    float GetFinishDistance() const { return m_FinishDistance; }
    float GetMainPathLength() const { return m_MainPathLength; }
    bool IsFinishArmed() const { return m_FinishArmed; }
    bool IsReverse() const { return m_Reverse; }
    bool IsResultReached() const { return m_ResultReached; }
    float GetCurrentDistance() const { return m_CurrentDistance; }
    const TrackPositionPtr& GetCinematicStartPosition() const { return m_CinematicStartPosition; }
    const TrackPositionPtr& GetFinishLinePosition() const { return m_FinishLinePosition; }

private:
    bool InitialiseDrivers(EventLoaderTask& task);
    bool InitialiseStartFinishLine(EventLoaderTask& task);
    void CreateFinishLineMesh(EventLoaderTask& task);
    void InitialiseCopTakedownAction(EventLoaderTask& task);
    void SetupCinematicLocators(const CinematicPtr& state);

    void InternalAddTimedCallback(const StatePtr& state, float seconds, const boost::function<void()>& callback);
    void InternalUpdateBust(const qx::Timestep& step);
    void InternalUpdateFinishLine();
    void InternalHideOwnWarning() const;
    void InternalQueueOutro();
    void InternalPlayColouredFlash(uint8_t r, uint8_t g, uint8_t b) const;
    bool InternalIsTrackLooped() const;

    bool m_ResultReached;
    boost::shared_ptr<car::CopSpawner> m_CopSpawner;
    float m_BustCountdown;
    CinematicPtr m_SpawnOpponentCinematic;
    SirenrunDescriptionPtr m_Description;
    float m_InitialTime;
    TrackPositionPtr m_StartLinePosition;
    TrackPositionPtr m_FinishLinePosition;
    TrackPositionPtr m_CinematicStartPosition;
    boost::shared_ptr<track::CrossableLine> m_StartLine;
    boost::shared_ptr<track::CrossableLine> m_FinishLine;
    float m_StartDistance;
    float m_FinishDistance;
    float m_MainPathLength;
    int32_t m_FirstStepCounter;
    bool m_FinishArmed;
    float m_PreviousDistance;
    float m_CurrentDistance;
    bool m_Reverse;
    SirenrunServices m_SirenrunServices;
};

}  // namespace event
}  // namespace zarn
