#pragma once
// What the checkpoint modes (time attack, speed trap) share: the player's
// one car on a start line, an ordered course of check lines whose last is
// the finish, the race direction along the main path, the player's
// progress as fractions of the race distance, the reset of a car that
// drives too far behind the start line, the wrong-way test and the state
// flow intro, in-race, win or lose outro, result.
//
// The subclasses add the rules (what a crossing does, the clock, the race
// end and its rating) and hand their course to SetCheckLineList from their
// own Initialize; this class never does.
//
// A course that cannot be raced (no list, no lines, a line without a
// position on a path, no start line, or a race distance of 0) is refused
// with a log line: the race then has no course, its progress and
// locations read 0 and its rule check moves nothing.
//
// Threads: LoadData and Initialize on the event loader's worker task;
// everything else on the game thread, the rule check inside the physics
// step. Owner: the race-type actor owns the component; the states, lines
// and checkpoint meshes are actors of the scene this holds references to.

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace layers {
class ZARNScene;
}
namespace track {
class CheckLineComponent;
class CheckLineListComponent;
}  // namespace track
namespace event {
namespace state {
class CinematicStateComponent;
class InRaceStateComponent;
class ResultStateComponent;
}  // namespace state

class CheckpointRaceComponent : public RaceComponent {
public:
    typedef qx::componentsold::component_ptr<state::CinematicStateComponent> CinematicPtr;
    typedef qx::componentsold::component_ptr<state::InRaceStateComponent> InRacePtr;
    typedef qx::componentsold::component_ptr<state::ResultStateComponent> ResultPtr;
    typedef qx::componentsold::component_ptr<track::CheckLineComponent> CheckLinePtr;
    typedef qx::componentsold::component_ptr<track::CheckLineListComponent> CheckLineListPtr;
    typedef std::map<const track::CheckLineComponent*, ActorPtr> CheckpointMeshes;

    static const wchar_t* const kIntroStateKey;           // "IntroState"
    static const wchar_t* const kPlayerWinOutroStateKey;   // "PlayerWinOutroState"
    static const wchar_t* const kPlayerLoseOutroStateKey;  // "PlayerLoseOutroState"
    static const wchar_t* const kCheckpointPrefab;         // "/published/objects/checkpoint.prefabs.sb"
    static const wchar_t* const kFinishLinePrefab;         // "/published/objects/finishline.prefabs.sb"
    static const wchar_t* const kCopDriverName;            // "Cop"
    static const wchar_t* const kRacerDriverName;          // "Racer"
    // A player car that stays flipped is put upright, without damage.
    static constexpr uint32_t kPlayerFlipResponse = 6;

    CheckpointRaceComponent();
    ~CheckpointRaceComponent() override;

    // "CheckpointRaceComponent", parent "RaceComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // The race component's keys, then LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // The in-race and result states, and the intro and the two outros from
    // their keys (a missing or unresolved key makes a placeholder).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Loader task: the player's driver, the states' callbacks, the start
    // line (from the checkpoint-race description) and the cinematics.
    void Initialize(EventLoaderTask& task) override;
    void InitializeMultiplayer(EventLoaderTask& task) override;
    // The player's car: the quick-race car in a quick race, else the
    // selected career's.
    virtual void LoadDrivers(EventLoaderTask& task);
    void InitializeCinematic(const CinematicPtr& cinematic);
    // Takes the course, decides the direction and the distances and makes
    // the meshes; false, with a log line and no course, for a course that
    // cannot be raced.
    bool SetCheckLineList(const boost::shared_ptr<layers::ZARNScene>& scene, const CheckLineListPtr& list);
    void CreateCheckpointMeshes(const boost::shared_ptr<layers::ZARNScene>& scene);

    // Puts the car on the start line, facing the race direction, at rest.
    void ResetDriver(const boost::shared_ptr<car::RaycastDriver>& driver);
    // Whether the player went over the main-path distance between the two
    // latest rule checks; wrongWay tells whether against the race.
    bool CheckRacerCrossedLine(float lineDistance, bool& wrongWay) const;
    void EnableChecklineMesh(const CheckLinePtr& line);
    void DisableChecklineMesh(const CheckLinePtr& line);
    void DisableChecklineMeshes();

    // Event 1089 with the rating, to the local driver.
    void PostCompletionEvent(Rating::Rating rating) override;
    // A checkpoint race sends and applies nothing.
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate& update) override;
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate& update, const qx::Timestep& step) override;
    bool OnEvent(const qx::Event& event) override;
    void OnStateChanged() override;

    // Queries of the HUD, minimap and result lines.
    int32_t GetNumCheckpoints() const;
    // The zero point, with a log line, outside the course.
    track::TrackSplinePointInfo GetCheckpointSplinePointInfo(int32_t index) const;
    float GetCheckpointLocation(int32_t index) const;
    float GetLocalDriverPercentComplete() const;
    bool IsPathBackwards() const override { return m_PathBackwards; }
    int32_t GetRanking(const DriverPtr& driver) const override;
    using RaceComponent::DriverGoingWrongWay;
    bool DriverGoingWrongWay(car::Driver* driver) const override;

    void OnDriverAdded(const DriverPtr& driver) override;
    void OnReset() override;
    void OnStartRace() override;
    void OnResultStateComplete() override;
    void OnIntroComplete() override;
    void OnOutroComplete() override;
    void OnRaceEnded() override;

    // The rule check of the in-race state, once per physics step.
    virtual void InRaceCallback(const qx::Timestep& step);

    // For the subclasses, HUD and tests.
    const CheckLineListPtr& GetCheckLineList() const { return m_CheckLineList; }
    const CheckLinePtr& GetStartLine() const { return m_StartLine; }
    const CinematicPtr& GetPlayerWinOutro() const { return m_PlayerWinOutro; }
    const CinematicPtr& GetPlayerLoseOutro() const { return m_PlayerLoseOutro; }
    const ResultPtr& GetResultState() const { return m_ResultState; }
    const CheckpointMeshes& GetCheckpointMeshes() const { return m_CheckpointMeshes; }
    float GetStartDistance() const { return m_StartDistance; }
    float GetPathLength() const { return m_PathLength; }
    float GetRaceDistance() const { return m_RaceDistance; }
    float GetLoopLength() const { return m_LoopLength; }
    float GetPreviousDistance() const { return m_PreviousDistance; }
    float GetCurrentDistance() const { return m_CurrentDistance; }
    bool IsBehindStartLine() const { return m_BehindStartLine; }
    bool IsFirstUpdate() const { return m_FirstUpdate; }
    const track::TrackSplinePointInfo& GetStartPoint() const { return m_StartPoint; }

protected:
    // The distance from the start, in the race direction, of a main-path
    // distance.
    float DistanceFromStart(float mainPathDistance) const;
    // A line's distance on the main path; false for a line that has no
    // position on a path.
    static bool MainPathDistanceOf(const CheckLinePtr& line, float& distance);
    void SetStartLine(const CheckLinePtr& line) { m_StartLine = line; }
    // The race layer's white flash for the seconds and the sound started at
    // the origin, freeing itself when it ends: what a counted check line
    // shows and plays.
    void PlayCheckpointEffects(float flashSeconds, const wchar_t* sound) const;

private:
    bool InternalIsLooped(const boost::shared_ptr<layers::ZARNScene>& scene) const;
    void InternalSetMeshEnabled(const CheckLinePtr& line, bool enabled);
    // The local driver's track position has a track and a current piece.
    bool InternalLocalDistance(float& distance) const;

    float m_StartDistance;
    float m_PathLength;
    float m_RaceDistance;
    track::TrackSplinePointInfo m_StartPoint;
    CinematicPtr m_PlayerWinOutro;
    CinematicPtr m_PlayerLoseOutro;
    ResultPtr m_ResultState;
    CheckLinePtr m_StartLine;
    CheckLineListPtr m_CheckLineList;
    bool m_PathBackwards;
    bool m_FirstUpdate;
    bool m_BehindStartLine;
    float m_PreviousDistance;
    float m_CurrentDistance;
    float m_LoopLength;
    CheckpointMeshes m_CheckpointMeshes;
};

}  // namespace event
}  // namespace zarn
