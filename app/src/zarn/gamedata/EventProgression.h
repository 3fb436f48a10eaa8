#pragma once
// The player's progress through the career events: which events are open
// (worked out again at every start, tier by tier, from the medals and the
// rank), the best medal of each event and the career-wide flags, the latter
// two read and written in the save on every access.
//
// An event id or a saved record that names no event of the content counts
// as a locked event without a medal: it is neither answered from nor
// written into the save.
//
// Threads: built and initialised on the start-up task, used afterwards by
// the game thread alone; no locks.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/EventRecords.h"
#include "zarn/gamedata/Progression.h"
#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace gamedata {

class GameDescriptionComponent;
class ProgressionManager;

class EventInfo {
public:
    virtual ~EventInfo() {}

    qx::String m_EventID;
    qx::String m_TierID;
    bool m_IsCopEvent = false;
    int32_t m_EventsRequiredToUnlock = 0;
    qx::String m_RankRequiredToUnlock;
    bool m_Unlocked = false;
    // The event's record in the save; null until first found or made.
    qx::serialization::Object m_SaveObject;
};

class EventProgression : public Progression {
public:
    using EventInfoPtr = boost::shared_ptr<EventInfo>;

    static const qx::String DATABASE_EVENT_ARRAY_ID;
    static const qx::String DATABASE_EVENT_SELECTED_ID;
    static const qx::String DATABASE_EVENT_HAS_UNFINISHED_ID;
    static const qx::String DATABASE_EVENT_TUTORIAL_COMPLETE_ID;
    static const qx::String DATABASE_EVENT_LAST_CAREER_RACED;
    static const qx::String DATABASE_EVENT_PLAYED_OVERDRIVE_EVENT_ID;
    static const qx::String DATABASE_EVENT_PLAYED_OILSLICK_ID;
    static const qx::String DATABASE_EVENT_PLAYED_JAMMER_EVENT_ID;
    static const qx::String DATABASE_EVENT_PLAYED_ROADBLOCK_EVENT_ID;
    static const qx::String DATABASE_EVENT_PLAYED_SPIKESTRIP_ID;
    static const qx::String DATABASE_EVENT_PLAYED_EMP_EVENT_ID;
    // Suffix of a tier's selected-event field.
    static const qx::String DATABASE_SELECTED_EVENT_ID;
    static const qx::String DATABASE_EVENT_ID;

    // All three must outlive the progression; a null game description gives
    // no events, a null save answers every query with its default.
    EventProgression(ProgressionType::ProgressionType type, ProgressionManager& manager,
                     GameDescriptionComponent* gameDescription, qx::serialization::Database* save);
    ~EventProgression() override;

    void LoadProgression() override;
    // The events are evaluated tier by tier through the two below.
    void InitProgression() override {}
    void UpdateProgression() override {}
    void ResetProgression() override;

    // Every event of the tier as its requirements stand; nothing announced.
    void InitProgression(const qx::String& tierID);
    // Opens and announces the events of the tier that now meet theirs.
    void UpdateProgression(const qx::String& tierID);

    bool CheckUnlocked(const EventInfoPtr& info) const;
    bool IsEventUnlocked(const qx::String& id) const;
    qx::String GetEventRatingAchievedID(int rating) const;
    // Null for an unknown event or without a save.
    qx::serialization::Object CreateNewEventObject(const qx::String& id);
    qx::serialization::Object GetEventObject(const qx::String& id);
    bool IsEventRatingAchieved(const qx::String& id, int rating);
    event::Rating::Rating GetEventRating(const qx::String& id);
    // Records every medal the rating earns that the event lacked, each as
    // (best before, medal) in the new-ratings list.
    void SetEventRating(const qx::String& id, int rating);
    bool IsCareerComplete(CareerType::CareerType career, int rating);
    qx::String GetAdditionalRankRequiredToUnlock(const qx::String& id) const;
    int GetAdditionalEventsCompletedRequiredToUnlock(const qx::String& id) const;

    bool GetPowerupEventPlayed(int powerUp) const;
    void SetPowerupEventPlayed(int powerUp, bool played);
    bool IsTutorialComplete() const;
    void SetTutorialComplete(bool complete);
    bool HasUnfinishedEvent() const;
    void SetHasUnfinishedEvent(bool unfinished);
    qx::String GetSelectedEventID() const;
    void SetSelectedEventID(const qx::String& id);
    qx::String GetSelectedEventIDInTier(const qx::String& tierID) const;
    // Writes "LastCareerRaced"; a race in the other career than the one
    // saved there reports the swap to analytics (record 1091).
    void SetLastCareerRaced(CareerType::CareerType career);

    RatingPairList& GetNewRatingsAchieved() { return m_NewRatingsAchieved; }

private:
    const EventInfoPtr& InternalFind(const qx::String& id) const;
    qx::serialization::Object InternalRoot() const;

    ProgressionManager& m_Manager;
    GameDescriptionComponent* m_GameDescription;
    qx::serialization::Database* m_Save;
    orvostl::hash_map<qx::String, EventInfoPtr, qx::StringHash> m_Events;
    RatingPairList m_NewRatingsAchieved;
};

}  // namespace gamedata
}  // namespace zarn
