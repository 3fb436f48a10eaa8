#pragma once
// The one entry point through which the game reads and changes the
// player's progress. It owns the four progressions (ranks, tiers, events,
// cars), runs their steps in the order rank, tier, event, car, gathers
// their new unlocks for the screens, and keeps a few progress values of its
// own under the save root: both careers' points, the last quick-race
// choices, the pop-up tips shown and the friends-comparison bonus.
//
// Threads: one thread at a time (the start-up task, then the game thread
// and the loader tasks while the loading screen shows); no locks.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/http/duelnet/DriverDetails.h"
#include "general/http/duelnet/DuelnetIDs.h"
#include "general/http/duelnet/EventDetails.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/EventRecords.h"
#include "zarn/gamedata/Progression.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/gamedata/UnlockInfo.h"
#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace gamedata {

class CarProgression;
class EventProgression;
class GameDescriptionComponent;
class RankProgression;
class TierProgression;

struct QuickRaceInfo {
    qx::String m_Career;
    qx::String m_RaceType;
    qx::String m_Environment;
    qx::String m_Condition;
    qx::String m_Car;
};

// The pop-up tips the manager decides to show. Queuing a tip means: when
// it has been neither queued nor shown before, queue it. Two tip objects can
// share a key; instance 0 is the one made with the rank and tier tips, 1
// the one made after the career-complete tips.
class ProgressTips {
public:
    virtual ~ProgressTips() {}
    virtual void Queue(const qx::String& key, int instance) = 0;
    // The save game was reset: every tip may show again.
    virtual void Reset() = 0;
};

// What the race just driven left for its comparison record: read from the
// race by the application, so that the progression needs no race.
struct FinishedRaceSummary {
    // The results' event-type number (7 speed trap, 2 multi-takedown).
    int32_t m_EventType = 0;
    // The race's playing time in seconds.
    float m_PlayingTime = 0.0f;
    // The local driver's result type; 1 (not completed) when there is none.
    int32_t m_ResultType = 1;
    // The local result is a rated result and its rating is 0.
    bool m_RatedZero = false;
    // A speed-trap race's value of the local driver, else 0.
    int32_t m_SpeedtrapValue = 0;
};

class ProgressionManager {
public:
    // The results' event-type numbers the comparison record tells apart.
    static constexpr int32_t kMultiTakedownEventType = 2;
    static constexpr int32_t kSpeedTrapEventType = 7;
    // The comparison record of an event, null when the service keeps none.
    using EventDetailsLookup = boost::function<boost::shared_ptr<general::http::duelnet::EventDetails>(
        general::http::duelnet::DuelnetEventID)>;
    using UnlockList = Progression::UnlockList;
    // The achievement set's CheckAllAchievementsComplete: 1 all cop ones,
    // 2 all racer ones, 3 all of them, anything else not yet.
    using AllAchievementsCheck = boost::function<int()>;

    // The game description and the save database (neither owned) must
    // outlive the manager. A null save reads every value as its default and
    // keeps nothing.
    ProgressionManager(GameDescriptionComponent* gameDescription, qx::serialization::Database* save);
    ~ProgressionManager();

    ProgressionManager(const ProgressionManager&) = delete;
    ProgressionManager& operator=(const ProgressionManager&) = delete;

    void LoadProgression();
    void InitProgression();
    void UpdateProgression();
    // Erases the manager's and every progression's save data, then derives
    // the state of a fresh save; announcements pending are dropped.
    void ResetProgression();

    // Neither is owned; without them no tip is queued.
    void SetProgressTips(ProgressTips* tips) { m_Tips = tips; }
    ProgressTips* GetProgressTips() const { return m_Tips; }
    void SetAllAchievementsCheck(const AllAchievementsCheck& check) { m_AllAchievementsCheck = check; }

    void CheckFirstRankUpPopup();
    void CheckRankUnlockedPopups();
    void CheckTierUnlockedPopups();
    void CheckAllAchievementsUnlockedPopup();

    void SetSelectedCareer(CareerType::CareerType career) { m_SelectedCareer = career; }
    CareerType::CareerType GetSelectedCareer() const { return m_SelectedCareer; }

    uint32_t GetCareerPoints(CareerType::CareerType career) const;
    void SetCareerPoints(uint32_t points, CareerType::CareerType career);
    bool HasTipBeenDisplayed(const qx::String& key);
    void MarkTipAsDisplayed(const qx::String& key);
    QuickRaceInfo GetQuickRaceInfo(CareerType::CareerType career) const;
    void SetQuickRaceInfo(const QuickRaceInfo& info, CareerType::CareerType career);
    bool HasDuelnetBonusBeenAwarded() const;
    void SetDuelnetBonusAwarded(bool awarded);

    // types: a mask of ProgressionType bits.
    bool HasNewUnlocks(int types) const;
    // Replaces the list's items by the progressions' new unlocks, in
    // progression order; the progressions keep theirs.
    void GetNewUnlocks(UnlockList& unlocks, int types) const;
    void ResetNewUnlocks(int types);

    // Event progression.
    bool IsCareerComplete(CareerType::CareerType career, int rating);
    qx::String GetSelectedEventID() const;
    void SetSelectedEventID(const qx::String& id);
    qx::String GetSelectedEventIDInTier(const qx::String& tierID) const;
    bool IsEventUnlocked(const qx::String& id) const;
    void SetLastCareerRaced(CareerType::CareerType career);
    bool GetPowerupEventPlayed(int powerUp) const;
    void SetPowerupEventPlayed(int powerUp, bool played);
    void SetTutorialComplete(bool complete);
    bool IsTutorialComplete() const;
    void SetHasUnfinishedEvent(bool unfinished);
    bool HasUnfinishedEvent() const;
    void SetEventRating(const qx::String& id, int rating);
    event::Rating::Rating GetEventRating(const qx::String& id);
    qx::String GetAdditionalRankRequiredToUnlockEvent(const qx::String& id) const;
    int GetAdditionalEventsCompletedRequiredToUnlock(const qx::String& id) const;
    void InitEventProgressionInTier(const qx::String& tierID);
    void UpdateEventProgressionInTier(const qx::String& tierID);
    void ResetEventNewRatingsAchieved();
    const RatingPairList& GetEventNewRatingsAchieved() const;

    // Tier progression.
    bool IsTierUnlocked(const qx::String& id) const;
    void SetSelectedTierID(const qx::String& id, CareerType::CareerType career);
    qx::String GetSelectedTierID(CareerType::CareerType career) const;
    int32_t GetTierIndexInCareer(const qx::String& id) const;
    int GetNumberOfEventsCompletedInTier(const qx::String& id, int rating) const;

    // Rank progression.
    int32_t GetRankIndex(const qx::String& id) const;
    bool IsRankUnlocked(const qx::String& id) const;

    // Car progression.
    qx::String GetSelectedCar(CareerType::CareerType career) const;
    // After a career race: the driver's ranks into driver, then the
    // comparison record of the selected event (one more attempt; a better
    // time or score with the selected car, to be uploaded). A null race
    // changes nothing.
    void UpdateCurrentEventDetails(const FinishedRaceSummary* race, const EventDetailsLookup& records,
                                   general::http::duelnet::DriverDetails& driver);
    void SetSelectedCar(const qx::String& id);
    bool IsCarUnlocked(const qx::String& id) const;
    qx::Color GetCarColor(const qx::String& id);
    void SetCarColor(const qx::String& id, const qx::Color& color);
    void GetCarColorHSV(const qx::String& id, int hsv[3]);
    void SetCarColorHSV(const qx::String& id, int hue, int saturation, int value);

    const boost::shared_ptr<EventProgression>& GetEventProgression() const { return m_EventProgression; }
    const boost::shared_ptr<TierProgression>& GetTierProgression() const { return m_TierProgression; }
    const boost::shared_ptr<RankProgression>& GetRankProgression() const { return m_RankProgression; }
    const boost::shared_ptr<CarProgression>& GetCarProgression() const { return m_CarProgression; }

private:
    qx::serialization::Object InternalRoot() const;
    qx::serialization::Object InternalTips();
    void InternalQueueTip(const wchar_t* key, int instance = 0);

    boost::shared_ptr<EventProgression> m_EventProgression;
    boost::shared_ptr<TierProgression> m_TierProgression;
    boost::shared_ptr<RankProgression> m_RankProgression;
    boost::shared_ptr<CarProgression> m_CarProgression;
    orvostl::vector<boost::shared_ptr<Progression>> m_Progressions;
    CareerType::CareerType m_SelectedCareer;
    GameDescriptionComponent* m_GameDescription;
    qx::serialization::Database* m_Save;
    ProgressTips* m_Tips = nullptr;
    AllAchievementsCheck m_AllAchievementsCheck;
};

}  // namespace gamedata
}  // namespace zarn
