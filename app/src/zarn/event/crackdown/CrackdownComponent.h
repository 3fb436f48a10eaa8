#pragma once
// The multi-takedown: the player drives a police car and takes down a series
// of computer racers before the event clock runs out. The racers wait,
// parked and disabled, at their start positions; one at a time is brought
// onto the road 60 to 80 m ahead of the cop and introduced by a short
// cinematic, the next one two seconds after the previous one's defeat
// cinematic. The takedowns count against the description's bronze, silver
// and gold numbers; the event ends when every racer is down or the clock
// runs out.
//
//   intro --> in-race --spawn delay--> spawn cinematic --> in-race
//   in-race --takedown, racers left--> defeat cinematic --> in-race
//   in-race --last takedown--> complete outro --> result --> none
//   in-race --clock at 0--> time-up outro --> result --> none
//
// An event without its multi-takedown description, its opponent list or a
// start line that resolves is refused while it loads (a log line, and the
// loader fails the load); an empty opponent list is raced: nobody spawns
// and the clock runs out to (not completed, no rating).
//
// Threads: made and deserialized by the scene deserializer and initialised
// on the event loader's worker, which no other thread sees then; everything
// else on the game thread inside the race layer's updates. Owner: the
// race-type actor; the states live on child actors of this component's
// actor (or on the actors the event data names).

#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/event/race/TimerComponent.h"

namespace zarn {
namespace car {
class HealthComponent;
}  // namespace car
namespace driveractions {
class PursuitAction;
}  // namespace driveractions
namespace event {
class StartPositionComponent;
namespace description {
class CrackdownDescriptionComponent;
}  // namespace description
namespace state {
class CinematicStateComponent;
class ResultStateComponent;
}  // namespace state

class CrackdownComponent : public InterceptorBaseComponent {
public:
    typedef boost::shared_ptr<car::RaycastDriver> RaycastPtr;
    typedef qx::componentsold::component_ptr<car::HealthComponent> HealthPtr;
    typedef qx::componentsold::component_ptr<state::CinematicStateComponent> CinematicPtr;
    typedef qx::componentsold::component_ptr<state::ResultStateComponent> ResultPtr;
    typedef qx::componentsold::component_ptr<description::CrackdownDescriptionComponent> CrackdownDescriptionPtr;

    // One racer of the event.
    struct CrackdownOpponent {
        RaycastPtr driver;
        HealthPtr health;
        // From the spawn until the racer's defeat cinematic has finished.
        bool spawned = false;
        bool defeated = false;
        // GetRacePlayingTime at the takedown, seconds; 0 before.
        float takedownTime = 0.0f;
        // Where the racer is parked, disabled, until it spawns.
        boost::shared_ptr<StartPositionComponent> startPosition;
        // The car's sound base name; "vo/intro/" + name as it spawns.
        qx::String introVoiceName;
    };
    typedef orvostl::vector<CrackdownOpponent> OpponentList;

    // The first racer comes this long after the intro, each next one this
    // long after the previous one's defeat cinematic, milliseconds.
    static constexpr int32_t kSpawnDelayMilliseconds = 2000;
    // A racer starts at least this fast, metres per second.
    static constexpr float kMinimumSpawnSpeed = 20.0f;
    // The spawn point moves on by this much past cars and gadget objects,
    // and is tested at most this often before it is taken untested; metres.
    static constexpr float kSpawnSearchStep = 10.0f;
    static constexpr int kSpawnSearchTries = 10;
    // A defeated racer stays on the road while this close to the cop along
    // the main path, metres.
    static constexpr float kDefeatedRacerKeepDistance = 300.0f;
    // Seconds into the intro at which the sounds start, and into the spawn
    // cinematic at which the racer's voice line plays.
    static constexpr float kStartSoundsSeconds = 2.5f;
    static constexpr float kSpawnVoiceSeconds = 0.4f;
    // Every game-object kind, for the spawn point's test.
    static constexpr int32_t kAllGameObjects = 31;
    // The event's own intro line and the racers' lines: prefix + name.
    static const wchar_t* const kIntroVoicePrefix;       // "vo/intro/"
    static const wchar_t* const kCarIntroSound;          // "effects/eventeffects/crackdown_carintro"
    static const wchar_t* const kRacerHealthCriticalVO;  // "racer_health/critical"
    static const wchar_t* const kRacerHealthLowVO;       // "racer_health/low"
    static const wchar_t* const kCopDriverName;          // "Cop"
    static const wchar_t* const kCarPrefabFolder;        // "/published/cars/"

    // What the mode plays. By default a fire-and-forget sound at the
    // origin and the car's own sound component (nothing without one); a
    // test hands in recorders.
    struct SoundServices {
        boost::function<void(const qx::String&)> m_PlaySound;
        boost::function<void(const RaycastPtr&, const qx::String&, int)> m_PlayVOCareer;
        boost::function<void(const RaycastPtr&, const qx::String&, int)> m_PlayVOCanonical;
        // The cop car's siren on or off.
        boost::function<void(const RaycastPtr&, bool)> m_SetSiren;
    };
    static SoundServices GetApplicationSoundServices();
    void SetSoundServices(const SoundServices& services) { m_Sounds = services; }

    // Loads an opponent's car prefab ("/published/cars/" + its prefab
    // name) and answers its root actor; empty when it does not load.
    typedef boost::function<ActorPtr(const qx::String&)> CarPrefabLoader;
    void SetCarPrefabLoader(const CarPrefabLoader& loader) { m_CarPrefabLoader = loader; }

    CrackdownComponent();
    ~CrackdownComponent() override;

    // "CrackdownComponent", parent "InterceptorBaseComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // The race component's keys, then LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);
    // "IntroState", "TimeUpOutroState", "CompleteOutroState",
    // "DefeatOpponentState"; a missing one becomes a placeholder. Makes the
    // in-race, spawn and result states.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Refuses the event (a log line; HasInitialisationFailed answers true,
    // so the loader fails the load) without its multi-takedown description,
    // its opponent list, a start line in the scene, the player's car or a
    // racer's car. A refused event loads no racer.
    void Initialize(EventLoaderTask& task) override;
    // The steps of Initialize; each false (with its log line) refuses it.
    bool InitialiseDrivers(EventLoaderTask& task);
    void GenerateStartPositions(EventLoaderTask& task);
    void InitialiseTakedownAction(EventLoaderTask& task);
    void InitialiseEvadePursuitActions(EventLoaderTask& task);

    // Nothing of this mode goes over the network.
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) override;
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& step) override;

    int32_t GetOpponentCount() const { return static_cast<int32_t>(m_Opponents.size()); }
    int32_t GetNumTakedowns() const;
    const OpponentList& GetOpponents() const { return m_Opponents; }
    // The racer in play; empty before the first spawn and between a defeat
    // cinematic's end and the next spawn.
    RaycastPtr GetOpponent() const override { return m_RacerInPlay; }
    RaycastPtr GetCop() const override { return m_Cop; }
    const HealthPtr& GetRacerInPlayHealth() const { return m_RacerInPlayHealth; }
    const HealthPtr& GetCopHealth() const { return m_CopHealth; }
    // Total time minus the seconds on the event clock.
    float GetRacePlayingTime() const override;
    const TimerComponent& GetEventClock() const { return *m_EventClock; }
    int32_t GetSpawnDelay() const { return m_SpawnDelay; }
    const orvostl::vector<RaycastPtr>& GetPendingDisable() const { return m_PendingDisable; }
    const CrackdownDescriptionPtr& GetDescription() const { return m_Description; }
    const boost::shared_ptr<driveractions::PursuitAction>& GetPursuitAction() const { return m_PursuitAction; }
    const CinematicPtr& GetDefeatState() const { return m_DefeatState; }
    const CinematicPtr& GetSpawnState() const { return m_SpawnState; }
    const CinematicPtr& GetTimeUpOutro() const { return m_TimeUpOutro; }
    const CinematicPtr& GetCompleteOutro() const { return m_CompleteOutro; }
    const ResultPtr& GetResultState() const { return m_ResultState; }
    // The start line's track position; empty before Initialize.
    TrackPositionPtr GetStartLinePosition() const;

    // True in the in-race state while the local driver is ahead of the
    // racer in play along its own direction and drives the other way.
    bool DriverGoingWrongWay(car::Driver* driver) const override;
    // In the in-race state with a racer in play whose car is enabled.
    bool ChopperShouldLeavePatrol() const override;

    // The race's run (game thread).
    void OnReset() override;
    void OnStartRace() override;
    void OnIntroComplete() override;
    void StartSounds() override;
    void OnRaceEnded() override;
    void OnOutroComplete() override;
    void OnResultStateComplete() override;
    // Event 1088 with the rating on the local driver.
    void PostCompletionEvent(Rating::Rating rating) override;

    // The rule check, once per fixed step while the in-race state runs.
    void InRaceCallback(const qx::Timestep& step) override;
    void SpawnOpponent(CrackdownOpponent& opponent);
    // A distance on the cop's current path 60 to 80 m (the tuning values)
    // ahead of the cop in its direction of travel, moved on past objects.
    float CalculateRandomSpawnDistance();
    void PlaySpawnOpponentVO();
    void OnSpawnOpponentCinematicComplete();
    void DefeatOpponent();
    void OnDefeatOpponentCinematicComplete();
    void CheckDisableDefeatedOpponents();
    // The racer in play, the cop, the start line and the track.
    void SetupCinematicLocators(const CinematicPtr& state);
    void SetupCinematicLocators(const StatePtr& state);

private:
    // The opponent whose driver is the racer in play, or null.
    CrackdownOpponent* InternalFindRacerInPlay();
    // The first entry not yet taken down, or null.
    CrackdownOpponent* InternalFindUndefeated();
    // Logs why and marks the event as one the loader refuses.
    void InternalRefuse(const char* why);
    void InternalSwitchTo(const StatePtr& state);
    // The spawn cinematic on the spawn state's actor.
    void InternalAddSpawnCinematic(qx::componentsold::Actor* spawnActor);
    void InternalPlayHealthLines();
    void InternalUpdateRaceTimer(const qx::Timestep& step);

    RaycastPtr m_Cop;
    RaycastPtr m_RacerInPlay;
    HealthPtr m_RacerInPlayHealth;
    HealthPtr m_CopHealth;
    boost::shared_ptr<StartPositionComponent> m_CopStartPosition;
    bool m_OneTargetLeft;
    OpponentList m_Opponents;
    orvostl::vector<RaycastPtr> m_PendingDisable;
    std::unique_ptr<TimerComponent> m_EventClock;
    CinematicPtr m_DefeatState;
    CinematicPtr m_SpawnState;
    CinematicPtr m_TimeUpOutro;
    CinematicPtr m_CompleteOutro;
    ResultPtr m_ResultState;
    CrackdownDescriptionPtr m_Description;
    qx::String m_EventIntroVoiceName;
    boost::shared_ptr<driveractions::PursuitAction> m_PursuitAction;
    float m_TotalTime;
    Orvo::StdC::RandomLinearCongruential m_Random;
    int32_t m_SpawnDelay;

    // The opponents' car prefabs, which their descriptions live on.
    orvostl::vector<ActorPtr> m_OpponentCars;
    SoundServices m_Sounds;
    CarPrefabLoader m_CarPrefabLoader;
};

}  // namespace event
}  // namespace zarn
