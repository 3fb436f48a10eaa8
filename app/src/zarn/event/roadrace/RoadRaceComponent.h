#pragma once
// The road race: every racer starts on a grid behind a start line and races
// a number of laps to a finish line (the same line on a circuit). The
// player's car can be wrecked, the race may carry a time limit, and the
// racers are ranked by laps and distance. The eliminator derives from it.
//
// Set-up (LoadData, Initialize and the pieces it is made of) lives in
// RoadRaceComponent.cpp; the rule check that runs once per fixed physics
// step, the ranking, the race end and the HUD's queries in
// RoadRaceComponentRules.cpp.
//
// Threads: deserialised and initialised on the event loader's worker task;
// everything else on the game thread inside the race layer's update. The
// race-type actor owns the component; the racers' records share their
// drivers and grid slots.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/race/RaceComponent.h"

namespace zarn {
namespace car {
class CarDescriptionComponent;
}
namespace track {
class CrossableLine;
class TrackComponent;
class TrackPositionComponent;
struct TrackSplinePointInfo;
}  // namespace track
namespace event {
class StartingGridComponent;
class StartPositionComponent;
namespace state {
class CinematicStateComponent;
class ResultStateComponent;
}  // namespace state

class RoadRaceComponent : public RaceComponent {
public:
    typedef qx::componentsold::component_ptr<state::CinematicStateComponent> CinematicPtr;
    typedef qx::componentsold::component_ptr<state::ResultStateComponent> ResultPtr;
    typedef qx::componentsold::component_ptr<track::TrackPositionComponent> RacerTrackPtr;

    struct RacerInformation {
        DriverPtr driver;
        // Only in the records the two car-loading operations answer.
        CarDescriptionPtr carDescription;
        ActorPtr carActor;
        float previousDistance = 0.0f;
        float distance = 0.0f;
        int32_t crossingsToIgnore = 0;
        int32_t ranking = 0;
        int32_t lapsCompleted = 0;
        int32_t lapsLed = 0;
        bool hasStarted = false;
        bool isRacing = false;
        bool crossedFinishLine = false;
        bool awaitingRank = false;
        boost::shared_ptr<StartPositionComponent> startPosition;
        RacerTrackPtr trackPosition;
    };
    typedef orvostl::vector<RacerInformation> RacerList;

    static const wchar_t* const kFinishLinePrefab;      // "/published/objects/finishline.prefabs.sb"
    static const wchar_t* const kBlueFinishLinePrefab;  // "/published/objects/finishline_blue.prefabs.sb"
    static const wchar_t* const kLapLinePrefab;         // "/published/objects/checkpoint.prefabs.sb"
    static const wchar_t* const kBlueFinishEventTag;    // "cop_06"
    static const wchar_t* const kExplosionEffect;       // "/published/particles/explosion.bin"
    static const wchar_t* const kCarFolder;             // "/published/cars/"
    static constexpr unsigned kExplosionInstances = 4;
    static constexpr float kMetricUnitMetres = 1000.0f;
    static constexpr float kImperialUnitMetres = 1609.344f;
    static constexpr float kRankingIntervalSeconds = 0.4f;
    static constexpr float kFinishFlashSeconds = 0.7f;
    static constexpr float kDefaultPlayerHealth = 100.0f;
    static constexpr float kSecondsPerMinute = 60.0f;
    // How far other cars stay drawn around the player, metres: far ahead,
    // a little behind, or either way while its heading is undecided.
    static constexpr float kVisibleAheadMetres = 150.0f;
    static constexpr float kVisibleBehindMetres = 10.0f;
    static constexpr float kVisibleEitherWayMetres = 60.0f;
    // finishLineMeshState.
    static constexpr int32_t kLapLineShown = 1;
    static constexpr int32_t kFinishLineShown = 2;
    static constexpr int32_t kPlayerDriverKind = 6;
    static constexpr int32_t kOpponentDriverKind = 1;

    RoadRaceComponent();
    ~RoadRaceComponent() override;

    // "RoadRaceComponent", parent "RaceComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // The race component's own keys, then LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);
    // "IntroState", "PlayerWinOutroState", "PlayerLoseOutroState",
    // "PlayerCrashOutroState" (placeholders where they do not resolve) and
    // "MaxRaceTimeMinutes".
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Lines, drivers, grid, meshes, actions and state callbacks. A line that
    // does not resolve refuses the load (IsInitializeRefused) with a log
    // line and builds nothing further.
    void Initialize(EventLoaderTask& task) override;

    // --- Set-up pieces (RoadRaceComponent.cpp) ---
    // The two lines from the line-name components of the description's
    // actor, the lap count and the lines' main-path distances. False, with
    // a log line and nothing kept, when a component is missing or a line
    // does not resolve in the scene.
    bool InitialiseStartFinishLine(const boost::shared_ptr<layers::ZARNScene>& scene);
    // "ReverseTrack" and "PlayerHealth" of the description, then the
    // direction fix for distinct lines.
    void ReadRoadRaceDescription(bool looped);
    // Which way a race between the two line distances runs on a path of
    // that length, given what the data asked for.
    static bool ResolvePathBackwards(bool reverseTrack, float start, float finish, float pathLength, bool looped);
    // For each grid slot, the index into the racers (0 the player) that
    // takes it: the player at the clamped position (negative, or at least
    // the number of racers, means last), the opponents in list order.
    static orvostl::vector<int32_t> AssignGridSlots(int32_t racerCount, int32_t playerPosition);
    // One grid slot: metres behind the line (negative on a reversed
    // course) and the sideways offset.
    struct GridSpot {
        float behind;
        float sideways;
    };
    static GridSpot ComputeGridSpot(const StartingGridComponent& grid, int32_t slot, bool backwards);
    void LoadStartPositions(const boost::shared_ptr<layers::ZARNScene>& scene);
    void CreateFinishLineMesh(const boost::shared_ptr<layers::ZARNScene>& scene);
    RacerInformation LoadPlayerCarDescription(EventLoaderTask& task);
    // A two-player race: the session's two cars, the host's first on both
    // devices, the remote one driven from its packets; no opponents of the
    // event's own. The local car's record.
    RacerInformation LoadTwoPlayerCars(EventLoaderTask& task);
    RacerInformation LoadOpponentCarDescription(int32_t index, EventLoaderTask& task,
                                                const OpponentsComponent::OpponentDescription& opponent,
                                                bool playerIsCop);
    void InitialiseRaceActions(EventLoaderTask& task);
    void SetupCinematicLocators(const CinematicPtr& state, const DriverPtr& driver);
    // Binds the states' callbacks through the virtual hooks.
    void BindStateCallbacks();

    void SetNumLapsRequired(int32_t laps);
    float GetTimeLimit() const { return m_TimeLimit; }
    float GetDistanceUnit() const { return m_DistanceUnit; }
    float GetStartLineDistance() const { return m_StartLineDistance; }
    float GetFinishLineDistance() const { return m_FinishLineDistance; }
    float GetPathLength() const { return m_PathLength; }
    float GetPlayerMaxHealth() const { return m_PlayerMaxHealth; }
    int32_t GetFinishedCount() const { return m_FinishedCount; }
    int32_t GetFinishLineMeshState() const { return m_FinishLineMeshState; }
    const ActorPtr& GetFinishLineMesh() const { return m_FinishLineMesh; }
    const ActorPtr& GetLapLineMesh() const { return m_LapLineMesh; }
    const CinematicPtr& GetWinOutroState() const { return m_WinOutroState; }
    const CinematicPtr& GetLoseOutroState() const { return m_LoseOutroState; }
    const CinematicPtr& GetCrashOutroState() const { return m_CrashOutroState; }
    const ResultPtr& GetResultState() const { return m_ResultState; }
    const TrackPositionPtr& GetStartLinePosition() const { return m_StartLinePosition; }
    const TrackPositionPtr& GetFinishLinePosition() const { return m_FinishLinePosition; }
    track::TrackSplinePointInfo GetStartLineInfo() const;
    track::TrackSplinePointInfo GetFinishLineInfo() const;
    // The race's direction and lines without a scene (a caller that lays
    // out a race in code).
    void SetCourse(float start, float finish, float pathLength, bool backwards, bool looped);

    // --- Queries and race operations (RoadRaceComponentRules.cpp) ---
    virtual bool DriverCompletedRace(const DriverPtr& driver) const;
    virtual float GetPercentCompleteForCurrentLap(const DriverPtr& driver) const;
    virtual float GetRemainingDistanceForCurrentLap(const DriverPtr& driver) const;
    virtual int32_t GetNumLapsRequired() const { return m_LapsRequired; }
    virtual int32_t GetActiveRacerCount() const;
    virtual int32_t GetLapsCompleted(const DriverPtr& driver) const;
    virtual RacerInformation* GetInfoForDriver(const DriverPtr& driver);
    virtual RacerInformation* GetInfoForDriver(const car::Driver* driver);
    virtual RacerList& GetRacerDescriptions() { return m_Racers; }
    virtual void InRaceCallback(const qx::Timestep& step);
    virtual bool HasTimeLimit() const { return true; }
    virtual void ResetDriver(const DriverPtr& driver);
    virtual void ResetDriverPosition(RacerInformation& racer);
    virtual bool RacerCrossedFinishLine(RacerInformation& racer);
    virtual void RacerCompletedLap(RacerInformation& racer);
    virtual bool CheckRacerCrossedLine(const RacerInformation& racer, float line, bool& wrongWay) const;
    virtual bool NeedsInitialCrossing(RacerInformation& racer) const;
    virtual bool IsFirstToLap(const RacerInformation& racer) const;
    virtual void UpdateRanking();
    virtual void DriverCompleted(RacerInformation& racer);
    void FailRemainingDrivers();
    // The distance past a line in the race direction, 0 .. path length.
    float DistancePast(float distance, float line) const;
    // The ranking's measure of how far a racer has come.
    float GetProgress(const RacerInformation& racer) const;
    // The first lap's length: the whole path on a circuit.
    float GetFirstLapLength() const;

    // --- RaceComponent ---
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) override;
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& step) override;
    // A two-player race has one winner: of the local racer (the host) and
    // the best placed other racer (the client), the better standing wins,
    // standing being a finish before a racer still on the road before one
    // out of the race (wrecked or out of time), then the place. The winner
    // is completed and rated gold, the other not completed, rated silver
    // when it finished and none when not. Equal standings go to the host.
    multiplayer::HostResult GetAllResults() override;
    bool IsPathBackwards() const override { return m_PathBackwards; }
    using RaceComponent::DriverGoingWrongWay;
    bool DriverGoingWrongWay(car::Driver* driver) const override;
    float GetRacePlayingTime() const override;
    int32_t GetRanking(const DriverPtr& driver) const override;
    void OnDriverAdded(const DriverPtr& driver) override;
    void OnReset() override;
    void OnStartRace() override;
    void OnResultStateComplete() override;
    void OnIntroComplete() override;
    void OnOutroComplete() override;
    void PostCompletionEvent(Rating::Rating rating) override;
    void OnRaceEnded() override;

protected:
    const RacerInformation* InternalFindRecord(const car::Driver* driver) const;
    bool InternalIsMetric() const;
    bool InternalIsLooped() const { return m_Looped; }
    void InternalShowFinishLineMesh(bool finishLine);
    void InternalUpdateVisibility();
    void InternalCheckLines(RacerInformation& racer);
    void InternalHandleCrossings(bool& lapCounted);
    bool InternalIsLocal(const RacerInformation& racer) const;
    bool InternalLocalHealthGone() const;
    void InternalPlayWhiteFlash(float seconds);

    CinematicPtr m_WinOutroState;
    CinematicPtr m_LoseOutroState;
    ResultPtr m_ResultState;
    float m_DistanceUnit;
    boost::shared_ptr<track::CrossableLine> m_StartLine;
    boost::shared_ptr<track::CrossableLine> m_FinishLine;
    float m_TimeLimit;
    int32_t m_LapsRequired;
    int32_t m_FinishedCount;
    float m_StartLineDistance;
    float m_FinishLineDistance;
    float m_PathLength;
    float m_RankingCountdown;
    int32_t m_LineCheckHold;
    float m_PlayerMaxHealth;
    float m_LastRemainingDistance;
    bool m_PathBackwards;
    TrackPositionPtr m_StartLinePosition;
    TrackPositionPtr m_FinishLinePosition;
    CinematicPtr m_CrashOutroState;
    RacerList m_Racers;
    ActorPtr m_FinishLineMesh;
    ActorPtr m_LapLineMesh;
    int32_t m_FinishLineMeshState;
    // The track's looped flag, kept from the set-up.
    bool m_Looped;
};

}  // namespace event
}  // namespace zarn
