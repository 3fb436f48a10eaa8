#pragma once
// A checkpoint race whose check lines are speed traps: each trap, passed
// in course order, adds the car's whole miles per hour to the player's
// speed score; the last one rates the score against the event's gold,
// silver and bronze targets (below bronze fails). A count-down clock of
// "TimeLimit" seconds runs from the end of the intro and loses the race
// below 0, as do a wreck of the player's car and a bust: the trap cop,
// armed by the first trap, chases the racer and busts it after it has
// stayed close and slow for the bust countdown. The racer can wreck the
// cop, which plays its crash cinematic, pays the cop takedown and fills
// the nitro; the spawner brings it back later through the spawn
// cinematic.
//
// Threads: Deserialize, LoadData, Initialize and LoadCop on the event
// loader's worker task; everything else on the game thread, the rule
// check inside the physics step. Owner: the race-type actor owns the
// component; the states, the cop's car and the check lines are actors of
// the scene this holds references to; the records, the spawner and the
// strings are its own.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/records/EventIds.h"

namespace zarn {
namespace car {
class CopSpawner;
class HealthComponent;
}  // namespace car
namespace track {
class CrossedCheckLineEvent;
}
namespace event {
namespace description {
class SpeedTrapDescriptionComponent;
}

// One driver's speed score and which of the traps it has passed.
class SpeedTrapInfo {
public:
    struct CheckLineInfo {
        qx::componentsold::component_ptr<track::CheckLineComponent> line;
        bool crossed = false;
        int32_t index = 0;
    };

    explicit SpeedTrapInfo(const boost::shared_ptr<car::Driver>& driver) : m_Driver(driver) {}
    virtual ~SpeedTrapInfo();

    // An expired record matches only an empty driver.
    bool IsFor(const car::Driver* candidate) const { return m_Driver.lock().get() == candidate; }
    int32_t CountCrossed() const;

    boost::weak_ptr<car::Driver> m_Driver;
    float m_Score = 0.0f;
    orvostl::vector<boost::shared_ptr<CheckLineInfo>> m_CheckLines;
};

class SpeedTrapComponent : public CheckpointRaceComponent {
public:
    typedef qx::componentsold::component_ptr<description::SpeedTrapDescriptionComponent> SpeedTrapDescriptionPtr;
    typedef qx::componentsold::component_ptr<car::HealthComponent> HealthPtr;
    typedef boost::shared_ptr<SpeedTrapInfo> InfoPtr;

    static const wchar_t* const kPlayerCrashOutroStateKey;   // "PlayerCrashOutroState"
    static const wchar_t* const kRacerBustedOutroStateKey;   // "RacerBustedOutroState"
    static const wchar_t* const kCopCrashOutroStateKey;      // "CopCrashOutroState"
    static const wchar_t* const kCheckpointStringID;         // "SPEEDTRAP_CHECKPOINT"
    static const wchar_t* const kBustedCountdownStringID;    // "UI_BUSTED_COUNTDOWN"
    static const wchar_t* const kTrapSound;                  // "effects/checkpoints/speedtrap"
    static const wchar_t* const kCopTakedownActionName;      // "CopTakedownAction"
    static const wchar_t* const kCopCarFolder;               // "/published/cars/"
    static const wchar_t* const kLowHealthVoiceLine;         // "racer_health/low"
    static const wchar_t* const kCriticalHealthVoiceLine;    // "racer_health/critical"

    static constexpr int kOneMinuteLeftEventId = event::kOneMinuteLeftEventId;
    static constexpr int kThirtySecondsLeftEventId = event::kThirtySecondsLeftEventId;
    static constexpr int kLowHealthEventId = event::kLowHealthEventId;
    static constexpr int kCriticalHealthEventId = event::kCriticalHealthEventId;
    static constexpr int kThreeLeftEventId = event::kThreeLeftEventId;
    static constexpr int kOneLeftEventId = event::kOneLeftEventId;
    static constexpr float kOneMinuteSeconds = 60.0f;
    static constexpr float kThirtySeconds = 30.0f;
    static constexpr float kLowHealthPercent = 50.0f;
    static constexpr float kCriticalHealthPercent = 25.0f;
    static constexpr float kTrapFlashSeconds = 0.7f;
    // The trap warnings come this long after the trap message has gone.
    static constexpr float kWarningDelaySeconds = 0.5f;
    // A warning time that is never passed.
    static constexpr float kNoWarning = -1.0f;
    // The red flash of a bust and the blue one into the busted outro.
    static constexpr float kBustFlashSeconds = 1.2f;
    static constexpr float kBustFlashAlpha = 205.0f;
    static constexpr float kBlueFlashTriggerSeconds = 0.35f;
    static constexpr float kSpawnVoiceTriggerSeconds = 0.4f;
    // Any car but the player's.
    static constexpr float kOpponentMaxHealth = 100.0f;

    SpeedTrapComponent();
    ~SpeedTrapComponent() override;

    // "SpeedTrapComponent", parent "CheckpointRaceComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // The race component's keys and LoadData, each once.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // The checkpoint race's states, then the player crash, racer busted and
    // cop crash outros from their keys (placeholders targeting the racer
    // when absent) and the cop spawn cinematic, always made here.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    void Initialize(EventLoaderTask& task) override;
    void InitializeMultiplayer(EventLoaderTask& task) override;
    // The speed trap sends and applies nothing.
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) override;
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& step) override;
    // Crossings (1113) go to OnCrossedCheckLine; nothing is consumed.
    bool OnEvent(const qx::Event& event) override;
    void OnDriverAdded(const DriverPtr& driver) override;
    void OnReset() override;
    void OnStartRace() override;
    void OnIntroComplete() override;
    void OnOutroComplete() override;
    void OnRaceEnded() override;
    void InRaceCallback(const qx::Timestep& step) override;

    // Shows the mesh of the first trap not yet crossed in the driver's
    // record.
    virtual void EnableNextCheckline(const boost::shared_ptr<car::Driver>& driver);
    // Measures and scores a trap the player passed; always false.
    virtual bool OnCrossedCheckLine(const track::CrossedCheckLineEvent& event);

    // The spawner has the cop in play: the HUD draws its health bar only
    // then.
    bool IsCopSpawned() const;
    // The player's record; 0 without one.
    int32_t GetNumCheckLinesCrossed() const;
    // The driver's score; 0 without a record.
    float GetSpeedTrapValue(const boost::shared_ptr<car::Driver>& driver) const;

    // Ends the race as lost, with the outro of its cause: a wreck, else a
    // bust, else the clock. Nothing once the race is complete.
    void LoseRace();

    // Set-up, on the loader task.
    void LoadCop(EventLoaderTask& task);
    boost::shared_ptr<car::Controller> CreateCopAIController(EventLoaderTask& task,
                                                             const OpponentsComponent::OpponentDescription& opponent);
    void InitialiseCopTakedownAction(EventLoaderTask& task);

    // The cop's cycle, called by the spawner and the cinematics.
    void StartCopCrashCinematic();
    void OnSpawnCop();
    void OnCopCrashCinematicComplete();
    void OnSpawnOpponentCinematicComplete();
    void OnInRaceCinematicComplete();
    void PlayBlueFlash();
    void PlaySpawnOpponentVO();

    // For the HUD and tests.
    const orvostl::vector<InfoPtr>& GetSpeedTrapInfos() const { return m_SpeedTrapInfos; }
    float GetThreeLeftWarningTime() const { return m_ThreeLeftWarningTime; }
    float GetOneLeftWarningTime() const { return m_OneLeftWarningTime; }
    const boost::shared_ptr<car::RaycastDriver>& GetCopDriver() const { return m_CopDriver; }
    const HealthPtr& GetCopHealth() const { return m_CopHealth; }
    const CinematicPtr& GetCrashOutroState() const { return m_CrashOutroState; }
    const CinematicPtr& GetBustedOutroState() const { return m_BustedOutroState; }
    const CinematicPtr& GetCopCrashOutroState() const { return m_CopCrashOutroState; }
    const CinematicPtr& GetCopSpawnState() const { return m_CopSpawnState; }
    const SpeedTrapDescriptionPtr& GetDescription() const { return m_Description; }
    const boost::shared_ptr<car::CopSpawner>& GetCopSpawner() const { return m_CopSpawner; }
    float GetBustedCountdown() const { return m_BustedCountdown; }
    const qx::String& GetPendingTrapMessage() const { return m_PendingTrapMessage; }
    bool IsTrapMessagePending() const { return m_TrapMessagePending; }
    bool IsLowHealthWarned() const { return m_LowHealthWarned; }
    bool IsCriticalHealthWarned() const { return m_CriticalHealthWarned; }

protected:
    // The "CarDescriptionComponent" of the prefab "/published/cars/<name>"
    // (root actor "root"), through the object cache; empty when it does
    // not load.
    virtual CarDescriptionPtr LoadCopCarDescription(const qx::String& prefabName);
    // The car selected for the cop career; empty without a progression.
    virtual CarDescriptionPtr GetCopCareerCarDescription();

private:
    InfoPtr InternalRecordOf(const car::Driver* driver) const;
    HealthPtr InternalPlayerHealth() const;
    bool InternalPlayerWrecked() const;
    void InternalPostTrapMessage();
    void InternalCheckBust(const qx::Timestep& step);
    void InternalCheckHealthWarnings();
    void InternalHideOwnWarning();
    void InternalSwitchPlayerToCutscene();
    void InternalSwitchPlayerToOwnController();

    orvostl::vector<InfoPtr> m_SpeedTrapInfos;
    float m_ThreeLeftWarningTime;
    float m_OneLeftWarningTime;
    boost::shared_ptr<car::RaycastDriver> m_CopDriver;
    // The cop car's prefab, which owns the description the cop loads from.
    boost::shared_ptr<qx::componentsold::Actor> m_CopCarPrefab;
    HealthPtr m_CopHealth;
    CinematicPtr m_CrashOutroState;
    CinematicPtr m_BustedOutroState;
    CinematicPtr m_CopCrashOutroState;
    CinematicPtr m_CopSpawnState;
    SpeedTrapDescriptionPtr m_Description;
    boost::shared_ptr<car::CopSpawner> m_CopSpawner;
    float m_BustedCountdown;
    qx::String m_PendingTrapMessage;
    bool m_TrapMessagePending;
    bool m_LowHealthWarned;
    bool m_CriticalHealthWarned;
};

}  // namespace event
}  // namespace zarn
