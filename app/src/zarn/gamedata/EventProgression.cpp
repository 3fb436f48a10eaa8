/*
 * Joins the events of the game content to their records in the save and decides which of them are
 * open. LoadProgression builds an EventInfo for each race and hands it its saved record;
 * InitProgression and UpdateProgression then set the unlocked flags of one tier by asking the
 * manager about tiers, completed events and ranks. The medal calls look the event up, fetch or
 * make its record and pass that to the free functions of EventRecords. The career-wide flags
 * bypass the event map and go straight to fields of the save root.
 */
#include "zarn/gamedata/EventProgression.h"

#include "qx/pelio/PELIO.h"
#include "qx/serialization/Array.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/SaveRoot.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace zarn {
namespace gamedata {

namespace sb = qx::serialization;

namespace {

// The analytics record of a race in the other career than the last one.
const int32_t kCareerSwappedEvent = 1091;
const int32_t kCareerSwappedKey = 15;

}  // namespace

// These strings are field names in the save, so a changed one leaves values stored under the old
// name unread. "Events" and "EventID" are spelled out again in EventRecords.cpp and must stay
// equal to those, since LoadProgression reads the records written there.
const qx::String EventProgression::DATABASE_EVENT_ARRAY_ID = L"Events";
const qx::String EventProgression::DATABASE_EVENT_SELECTED_ID = L"SelectedEvent";
const qx::String EventProgression::DATABASE_EVENT_HAS_UNFINISHED_ID = L"HasUnfinishedEvent";
const qx::String EventProgression::DATABASE_EVENT_TUTORIAL_COMPLETE_ID = L"TutorialComplete";
const qx::String EventProgression::DATABASE_EVENT_LAST_CAREER_RACED = L"LastCareerRaced";
const qx::String EventProgression::DATABASE_EVENT_PLAYED_OVERDRIVE_EVENT_ID = L"OverdriveEventPlayed";
const qx::String EventProgression::DATABASE_EVENT_PLAYED_OILSLICK_ID = L"OilslickEventPlayed";
const qx::String EventProgression::DATABASE_EVENT_PLAYED_JAMMER_EVENT_ID = L"JammerEventPlayed";
const qx::String EventProgression::DATABASE_EVENT_PLAYED_ROADBLOCK_EVENT_ID = L"RoadblockEventPlayed";
const qx::String EventProgression::DATABASE_EVENT_PLAYED_SPIKESTRIP_ID = L"SpikeStripEventPlayed";
const qx::String EventProgression::DATABASE_EVENT_PLAYED_EMP_EVENT_ID = L"EMPEventPlayed";
const qx::String EventProgression::DATABASE_SELECTED_EVENT_ID = L"EVENT_SELECTED";
const qx::String EventProgression::DATABASE_EVENT_ID = L"EventID";

namespace {

// The flag of each gadget that has an introducing event; the nitro (3) has
// none.
const qx::String* PowerupFlag(int powerUp)
{
    switch (powerUp) {
    case 0:
        return &EventProgression::DATABASE_EVENT_PLAYED_OVERDRIVE_EVENT_ID;
    case 1:
        return &EventProgression::DATABASE_EVENT_PLAYED_OILSLICK_ID;
    case 2:
        return &EventProgression::DATABASE_EVENT_PLAYED_JAMMER_EVENT_ID;
    case 4:
        return &EventProgression::DATABASE_EVENT_PLAYED_ROADBLOCK_EVENT_ID;
    case 5:
        return &EventProgression::DATABASE_EVENT_PLAYED_SPIKESTRIP_ID;
    case 6:
        return &EventProgression::DATABASE_EVENT_PLAYED_EMP_EVENT_ID;
    // The nitro and unknown numbers have no field: the getter then answers false and the setter
    // writes nothing.
    default:
        return nullptr;
    }
}

}  // namespace

EventProgression::EventProgression(ProgressionType::ProgressionType type, ProgressionManager& manager,
                                   GameDescriptionComponent* gameDescription, sb::Database* save)
    : Progression(type), m_Manager(manager), m_GameDescription(gameDescription), m_Save(save)
{
}

EventProgression::~EventProgression() {}

// The result is a handle onto the stored root, not a copy of it: ResetProgression and
// SetSelectedEventID change the save through it. It is null without a save, so they test it first.
sb::Object EventProgression::InternalRoot() const
{
    return m_Save ? m_Save->GetRoot() : sb::Object();
}

// The content comes first, because a saved record can only be attached to an event already in the
// map. Without a save or a usable array the events remain, locked and with no record yet.
void EventProgression::LoadProgression()
{
    if (m_GameDescription) {
        for (const GameDescriptionComponent::RacePtr& race : m_GameDescription->GetRaceDescriptions(CareerType::Both)) {
            if (!race)
                continue;
            EventInfoPtr info(new EventInfo);
            info->m_EventID = race->GetEventID();
            if (race->GetTierDescription())
                info->m_TierID = race->GetTierDescription()->m_TierID;
            info->m_IsCopEvent = race->IsCopEvent();
            // Races that share an event ID share one entry, and the later one replaces the
            // earlier.
            m_Events[info->m_EventID] = info;
        }
    }
    const sb::Object root = InternalRoot();
    if (root.IsNull())
        return;
    const sb::Array records = root.Get<sb::Array>(DATABASE_EVENT_ARRAY_ID);
    // The element kind is checked before any element is read as an object, so an "Events" field of
    // another type is ignored as a whole.
    if (records.IsNull() || records.GetElementType().m_Kind != sb::FieldType::ObjectRef)
        return;
    const int count = records.Size();
    for (int i = 0; i < count; ++i) {
        const sb::Object record = records.Get<sb::Object>(i);
        if (record.IsNull())
            continue;
        // A record of an event the content no longer holds stays in the save
        // untouched but plays no part.
        const auto found = m_Events.find(record.Get<qx::String>(DATABASE_EVENT_ID, qx::String()));
        if (found != m_Events.end())
            found->second->m_SaveObject = record;
    }
}

void EventProgression::ResetProgression()
{
    const sb::Object root = InternalRoot();
    if (!root.IsNull()) {
        for (const qx::String* key :
             {&DATABASE_EVENT_ARRAY_ID, &DATABASE_EVENT_TUTORIAL_COMPLETE_ID, &DATABASE_EVENT_LAST_CAREER_RACED,
              &DATABASE_EVENT_PLAYED_EMP_EVENT_ID, &DATABASE_EVENT_PLAYED_ROADBLOCK_EVENT_ID,
              &DATABASE_EVENT_PLAYED_SPIKESTRIP_ID, &DATABASE_EVENT_PLAYED_JAMMER_EVENT_ID,
              &DATABASE_EVENT_PLAYED_OVERDRIVE_EVENT_ID, &DATABASE_EVENT_PLAYED_OILSLICK_ID,
              &DATABASE_EVENT_SELECTED_ID, &DATABASE_EVENT_HAS_UNFINISHED_ID})
            root.Unset(*key);
        if (m_GameDescription) {
            GameDescriptionComponent::TierList tiers;
            m_GameDescription->GetTierDescriptions(tiers, CareerType::Both);
            for (const auto& tier : tiers) {
                // The field name is built as in SetSelectedEventID: a tier "T1" has its selection
                // under "T1EVENT_SELECTED".
                if (tier)
                    root.Unset(tier->m_TierID + DATABASE_SELECTED_EVENT_ID);
            }
        }
    }
    // The events themselves stay, as they come from the content. Their record handles must go, or
    // GetEventObject would keep answering with records of the removed array and new medals would
    // land there. The events stay locked until InitProgression runs again for their tiers.
    for (const auto& entry : m_Events) {
        entry.second->m_Unlocked = false;
        entry.second->m_SaveObject = sb::Object();
    }
}

// Sets the flag either way, so an event can also close again here; UpdateProgression only ever
// opens.
void EventProgression::InitProgression(const qx::String& tierID)
{
    for (const auto& entry : m_Events) {
        if (entry.second->m_TierID == tierID)
            entry.second->m_Unlocked = CheckUnlocked(entry.second);
    }
}

void EventProgression::UpdateProgression(const qx::String& tierID)
{
    for (const auto& entry : m_Events) {
        EventInfo& info = *entry.second;
        // Events already open are passed over before the costlier check, and setting the flag
        // below keeps the next call from announcing the same event twice.
        if (info.m_TierID != tierID || info.m_Unlocked || !CheckUnlocked(entry.second))
            continue;
        info.m_Unlocked = true;
        m_NewUnlocks.push_back(boost::shared_ptr<UnlockInfo>(new UnlockInfo(info.m_EventID, ProgressionType::Events)));
    }
}

// Works from what the manager answers at the moment of the call, so changes to tiers, medals or
// ranks count only if they were made before. The tier must be open, and then both the number of
// events and the rank must be met: with 3 events required and 2 completed the event stays locked
// whatever the rank.
bool EventProgression::CheckUnlocked(const EventInfoPtr& info) const
{
    if (!info || !m_Manager.IsTierUnlocked(info->m_TierID))
        return false;
    const bool ok = info->m_EventsRequiredToUnlock <=
                    m_Manager.GetNumberOfEventsCompletedInTier(info->m_TierID, event::Rating::Bronze);
    if (info->m_RankRequiredToUnlock.empty())
        return ok;
    return ok && m_Manager.IsRankUnlocked(info->m_RankRequiredToUnlock);
}

// Returns a reference to the map's own pointer, or to a static null one for an unknown id, so
// callers test it before use. Although the method is const, the EventInfo behind the pointer can
// be changed, which the record getters use to cache their result.
const EventProgression::EventInfoPtr& EventProgression::InternalFind(const qx::String& id) const
{
    static const EventInfoPtr kNone;
    const auto found = m_Events.find(id);
    return found == m_Events.end() ? kNone : found->second;
}

bool EventProgression::IsEventUnlocked(const qx::String& id) const
{
    const EventInfoPtr& info = InternalFind(id);
    return info && info->m_Unlocked;
}

qx::String EventProgression::GetEventRatingAchievedID(int rating) const
{
    return gamedata::GetEventRatingAchievedID(rating);
}

sb::Object EventProgression::CreateNewEventObject(const qx::String& id)
{
    const EventInfoPtr& info = InternalFind(id);
    if (!info || !m_Save)
        return sb::Object();
    // The new record replaces the cached one, so GetEventObject answers with it from now on
    // instead of searching the save.
    info->m_SaveObject = gamedata::CreateNewEventObject(*m_Save, id);
    return info->m_SaveObject;
}

// The save is searched once per event and the handle kept. A miss appends a record, so even a mere
// question about a medal can make the save grow. After a failed append the cached handle is still
// null and the next call tries again.
sb::Object EventProgression::GetEventObject(const qx::String& id)
{
    const EventInfoPtr& info = InternalFind(id);
    if (!info || !m_Save)
        return sb::Object();
    if (info->m_SaveObject.IsNull())
        info->m_SaveObject = FindOrAddEventObject(*m_Save, id);
    return info->m_SaveObject;
}

bool EventProgression::IsEventRatingAchieved(const qx::String& id, int rating)
{
    return gamedata::IsEventRatingAchieved(GetEventObject(id), rating);
}

event::Rating::Rating EventProgression::GetEventRating(const qx::String& id)
{
    return gamedata::GetEventRating(GetEventObject(id));
}

// An unknown event or a missing save gives a null record, which the function called here ignores.
// Each newly set flag leaves a pair in m_NewRatingsAchieved.
void EventProgression::SetEventRating(const qx::String& id, int rating)
{
    gamedata::SetEventRating(GetEventObject(id), rating, m_NewRatingsAchieved);
}

bool EventProgression::IsCareerComplete(CareerType::CareerType career, int rating)
{
    const bool racer = career == CareerType::Racer;
    for (const auto& entry : m_Events) {
        // Passes over the events of the other side: for Racer the police events, for any other
        // career value the racer events.
        if (entry.second->m_IsCopEvent == racer)
            continue;
        if (!IsEventRatingAchieved(entry.first, rating))
            return false;
    }
    // Also reached when the career has no events at all, which therefore counts as complete.
    return true;
}

// An empty answer means that no rank stands in the way: the event is unknown, asks for none, or
// the rank is already reached.
qx::String EventProgression::GetAdditionalRankRequiredToUnlock(const qx::String& id) const
{
    const EventInfoPtr& info = InternalFind(id);
    if (!info || info->m_RankRequiredToUnlock.empty() || m_Manager.IsRankUnlocked(info->m_RankRequiredToUnlock))
        return qx::String();
    return info->m_RankRequiredToUnlock;
}

int EventProgression::GetAdditionalEventsCompletedRequiredToUnlock(const qx::String& id) const
{
    const EventInfoPtr& info = InternalFind(id);
    if (!info)
        return 0;
    // The difference is not cut off at zero: 5 required and 3 completed give 2, while 2 required
    // and 5 completed give -3.
    return info->m_EventsRequiredToUnlock -
           m_Manager.GetNumberOfEventsCompletedInTier(info->m_TierID, event::Rating::Bronze);
}

bool EventProgression::GetPowerupEventPlayed(int powerUp) const
{
    const qx::String* key = PowerupFlag(powerUp);
    return key && ReadSaveRoot(m_Save, *key, false);
}

void EventProgression::SetPowerupEventPlayed(int powerUp, bool played)
{
    if (const qx::String* key = PowerupFlag(powerUp))
        WriteSaveRoot(m_Save, *key, played);
}

bool EventProgression::IsTutorialComplete() const
{
    return ReadSaveRoot(m_Save, DATABASE_EVENT_TUTORIAL_COMPLETE_ID, false);
}

void EventProgression::SetTutorialComplete(bool complete)
{
    WriteSaveRoot(m_Save, DATABASE_EVENT_TUTORIAL_COMPLETE_ID, complete);
}

bool EventProgression::HasUnfinishedEvent() const
{
    return ReadSaveRoot(m_Save, DATABASE_EVENT_HAS_UNFINISHED_ID, false);
}

void EventProgression::SetHasUnfinishedEvent(bool unfinished)
{
    WriteSaveRoot(m_Save, DATABASE_EVENT_HAS_UNFINISHED_ID, unfinished);
}

qx::String EventProgression::GetSelectedEventID() const
{
    return ReadSaveRoot(m_Save, DATABASE_EVENT_SELECTED_ID, qx::String());
}

void EventProgression::SetSelectedEventID(const qx::String& id)
{
    const sb::Object root = InternalRoot();
    if (root.IsNull())
        return;
    root.Set(DATABASE_EVENT_SELECTED_ID, id);
    // The tier is known only through the event's EventInfo, so an unknown id gets no selection for
    // a tier.
    const EventInfoPtr& info = InternalFind(id);
    if (info)
        root.Set(info->m_TierID + DATABASE_SELECTED_EVENT_ID, id);
}

// Joins the tier and the suffix in the same order as SetSelectedEventID; the two must change
// together.
qx::String EventProgression::GetSelectedEventIDInTier(const qx::String& tierID) const
{
    return ReadSaveRoot(m_Save, tierID + DATABASE_SELECTED_EVENT_ID, qx::String());
}

void EventProgression::SetLastCareerRaced(CareerType::CareerType career)
{
    // Absent, unreadable or 0: no career raced before, so no swap to report.
    const int32_t previous = ReadSaveRoot(m_Save, DATABASE_EVENT_LAST_CAREER_RACED, static_cast<int32_t>(0));
    // Written after the old value was read, or the comparison below would never see a difference.
    // With Racer saved and Cop passed in, the field becomes Cop and "Swapped to Cop" is reported;
    // a second Cop race in a row reports nothing.
    WriteSaveRoot(m_Save, DATABASE_EVENT_LAST_CAREER_RACED, static_cast<int32_t>(career));
    if (previous == 0 || previous == static_cast<int32_t>(career))
        return;
    const wchar_t* text = career == CareerType::Cop     ? L"Swapped to Cop"
                          : career == CareerType::Racer ? L"Swapped to Racer"
                                                        : L"Unknown";
    qx::pelio::PELIO::GetPELIO().LogOrvoServer(kCareerSwappedEvent, kCareerSwappedKey, qx::String(text));
}

}  // namespace gamedata
}  // namespace zarn
