#pragma once
// The player's levelled achievements: 24 per career, 48 objects in all,
// created once with their rewards and requirements. Their committed state
// lives in the save database under "Achievements"; a race's progress is
// committed at its end and dropped on a restart or an abandoned race.
//
// Threads and owner: the application creates and owns the one instance and
// calls Initialize on the start-up task; StartEvent runs on the event
// loader's worker thread before the race runs; every other call runs on the
// game thread. No locks. The selected career is read from the progression
// manager on every call, never cached.

#include <functional>

#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "zarn/gamedata/achievements/AchievementLogic.h"
#include "zarn/gamedata/achievements/IAchievementOwner.h"
#include "zarn/gamedata/records/AchievementID.h"
#include "zarn/gamedata/records/CareerType.h"

namespace qx {
class Event;
namespace serialization {
class Database;
}  // namespace serialization
}  // namespace qx

namespace zarn {
namespace event {
class EventLoaderTask;
}  // namespace event

namespace gamedata {

// What the set needs of the rest of the game; the application installs it
// with SetContext once the save game, the progression manager and the race
// layer exist. A part left empty reads as: no save, the cop career, a race
// never in its in-race state, and nothing to notify or log.
struct AchievementsContext {
    std::function<qx::serialization::Database*()> m_SaveDatabase;
    std::function<CareerType::CareerType()> m_SelectedCareer;
    // The race layer's race component is in its in-race state.
    std::function<bool()> m_IsInRaceState;
    // The progression manager's UpdateProgression.
    std::function<void()> m_UpdateProgression;
    // The label of a newly reached achievement, for the analytics service
    // (its event 1092, parameter type 15).
    std::function<void(const qx::String&)> m_LogAnalytics;
    // Registers the set as a listener of the loaded race's player driver.
    std::function<void(event::EventLoaderTask&, qx::IEventListener&)> m_ListenToPlayer;
};

class Achievements : public qx::IEventListener, public IAchievementOwner {
public:
    using AchievementList = orvostl::vector<boost::shared_ptr<AchievementLogic>>;
    using ReportedList = orvostl::vector<AchievementID::AchievementID>;

    Achievements();
    virtual ~Achievements();

    Achievements(const Achievements&) = delete;
    Achievements& operator=(const Achievements&) = delete;

    void SetContext(const AchievementsContext& context) { m_Context = context; }

    // Takes ownership.
    void AddAchievement(AchievementLogic* achievement);

    // Binds every achievement to the save database and loads its committed
    // state, creating "Achievements" / "Cop" and "Racer" when absent.
    void Initialize();
    // Removes "Achievements" from the save root; Initialize reloads zeroes.
    void Erase();

    // The race being loaded: listens to its player driver and prepares the
    // selected career's achievements.
    void StartEvent(event::EventLoaderTask& task);
    // One fixed step of the race for the selected career.
    void UpdateEvent(const qx::Timestep& step);
    // A player-driver event; passed on only in the in-race state (or the
    // tutorial's completion). True when an achievement consumed it.
    bool OnEvent(const qx::Event& event) override;

    // Pays and saves the race's progress, then lets the progression manager
    // re-evaluate.
    void Commit();
    // Every achievement of both careers back to its committed state.
    void Reset();
    // The selected career's achievements re-read the progression.
    void UpdateProgression();

    // Called by an achievement's Commit when it gained a level; reported to
    // analytics once per id and run of the program.
    void AchievementReached(AchievementLogic& achievement) override;

    // CareerType bits of the careers whose achievements are all at the top.
    int CheckAllAchievementsComplete();
    int GetAchievementLevel(AchievementID::AchievementID id, CareerType::CareerType career);
    int GetMaxAchievementLevel(AchievementID::AchievementID id, CareerType::CareerType career);
    // 0 when no achievement has that id and career.
    float GetAchievementRequirement(AchievementID::AchievementID id, int level, CareerType::CareerType career);

    // Debug cheat: one level more on every achievement of both careers.
    void IncrementAllAchievementLevels();

    const AchievementList& GetAchievements() const { return m_Achievements; }
    const ReportedList& GetReportedAchievements() const { return m_ReportedAchievements; }
    // The achievements that reached a new level since the career results
    // last emptied the list, each id once: what the results' and the
    // statistics' screens mark as new. The reported list above only grows,
    // so that analytics hears of an id once a run.
    const ReportedList& GetRaceAchievements() const { return m_RaceAchievements; }
    void ClearRaceAchievements() { m_RaceAchievements.clear(); }

private:
    AchievementLogic* InternalFind(AchievementID::AchievementID id, CareerType::CareerType career);
    CareerType::CareerType InternalSelectedCareer() const;
    template <typename Operation>
    void InternalForSelected(Operation operation);

    AchievementList m_Achievements;
    ReportedList m_ReportedAchievements;
    ReportedList m_RaceAchievements;
    AchievementsContext m_Context;
};

}  // namespace gamedata
}  // namespace zarn
