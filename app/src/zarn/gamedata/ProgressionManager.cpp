/*
 * Most progress questions are answered here by passing the call to one of four progression
 * objects, while a handful of values are read from and written to the save root directly. The
 * constructor builds the progressions and lists them in one vector, and the load, init, update,
 * reset and new-unlock methods walk that vector with the same order each time. Pop-up checks turn
 * unlock indexes into tip keys and hand them to the tip queue, if one is set. After a race, the
 * current ranks and the selected event's comparison record are brought up to date from a summary
 * of the result. A missing save database shows up as a null root object, which the direct reads
 * and writes test for or leave to the save-root helpers.
 */
#include "zarn/gamedata/ProgressionManager.h"

#include "general/http/duelnet/DuelnetUtilities.h"
#include "zarn/gamedata/CarProgression.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/EventProgression.h"
#include "zarn/gamedata/RankProgression.h"
#include "zarn/gamedata/SaveRoot.h"
#include "zarn/gamedata/TierProgression.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace zarn {
namespace gamedata {

namespace sb = qx::serialization;

namespace {

// Keys of values directly under the save root. ResetProgression erases by these same names, so a
// new value kept by the manager has to be added to its list as well, or it survives a reset.
const qx::String kCopCareerPoints = L"CopCareerPoints";
const qx::String kRacerCareerPoints = L"RacerCareerPoints";
const qx::String kTips = L"Tips";
const qx::String kDuelnetBonusAwarded = L"DuelnetBonusAwarded";

// Paired by index with the array in QuickRaceMembers: entry k here names the saved field for
// member k there. Both need the same order and length, and the loops that use them run to a fixed
// 5.
const wchar_t* const kQuickRaceFields[] = {L"QuickRaceCareer", L"QuickRaceRaceType", L"QuickRaceEnvironment",
                                           L"QuickRaceCondition", L"QuickRaceCar"};

// Puts the career in front so that both careers keep separate choices side by side in the root:
// Racer with "QuickRaceCar" gives "RacerQuickRaceCar". Any career other than Racer gets the "Cop"
// prefix.
qx::String QuickRaceKey(CareerType::CareerType career, const wchar_t* field)
{
    return qx::String(career == CareerType::Racer ? L"Racer" : L"Cop") + field;
}

// Returns a pointer into info, so one loop can either fill or read the members. k must be 0 to 4,
// as it is not checked, and the pointer is good only while info lives.
qx::String* QuickRaceMembers(QuickRaceInfo& info, int k)
{
    qx::String* const members[] = {&info.m_Career, &info.m_RaceType, &info.m_Environment, &info.m_Condition,
                                   &info.m_Car};
    return members[k];
}

}  // namespace

// The order of the push_back calls is the order in which every later step runs. The last three
// progressions receive this manager while it is still being built, so at that moment the members
// assigned further down are still null.
ProgressionManager::ProgressionManager(GameDescriptionComponent* gameDescription, sb::Database* save)
    : m_SelectedCareer(CareerType::Cop), m_GameDescription(gameDescription), m_Save(save)
{
    // The rank progression gets a callback instead of a number, so each call reads the points
    // saved at that time. The callback holds this manager's address and is usable only as long as
    // the manager lives.
    m_RankProgression.reset(new RankProgression(ProgressionType::Ranks, gameDescription,
                                                [this](CareerType::CareerType career) { return GetCareerPoints(career); }));
    m_Progressions.push_back(m_RankProgression);
    m_TierProgression.reset(new TierProgression(ProgressionType::Tiers, *this, gameDescription));
    m_Progressions.push_back(m_TierProgression);
    m_EventProgression.reset(new EventProgression(ProgressionType::Events, *this, gameDescription, save));
    m_Progressions.push_back(m_EventProgression);
    m_CarProgression.reset(new CarProgression(ProgressionType::Cars, *this, gameDescription, save));
    m_Progressions.push_back(m_CarProgression);
}

ProgressionManager::~ProgressionManager() {}

void ProgressionManager::LoadProgression()
{
    for (const auto& progression : m_Progressions)
        progression->LoadProgression();
}

void ProgressionManager::InitProgression()
{
    for (const auto& progression : m_Progressions)
        progression->InitProgression();
}

void ProgressionManager::UpdateProgression()
{
    for (const auto& progression : m_Progressions)
        progression->UpdateProgression();
}

// Works in stages: erase the manager's own values, reset all progressions, initialise all of them,
// then drop what the initialising may have announced. With a null root only the erasing of the
// manager's own values is skipped.
void ProgressionManager::ResetProgression()
{
    const sb::Object root = InternalRoot();
    if (!root.IsNull()) {
        for (const qx::String& key : {kRacerCareerPoints, kCopCareerPoints, kTips, kDuelnetBonusAwarded})
            root.Unset(key);
        // Two careers times five fields: ten keys are removed, built the same way as when they
        // were saved.
        for (CareerType::CareerType career : {CareerType::Cop, CareerType::Racer}) {
            for (const wchar_t* field : kQuickRaceFields)
                root.Unset(QuickRaceKey(career, field));
        }
    }
    // Resetting and initialising are two separate loops so that no progression derives its fresh
    // state while another one still holds old data.
    for (const auto& progression : m_Progressions)
        progression->ResetProgression();
    for (const auto& progression : m_Progressions)
        progression->InitProgression();
    // This has to follow InitProgression, because unlocks recorded during that step belong to the
    // fresh state and are not news for the player. The mask is 1 + 2 + 4 + 8 = 15, all four kinds.
    ResetNewUnlocks(ProgressionType::Events | ProgressionType::Tiers | ProgressionType::Ranks | ProgressionType::Cars);
    if (m_Tips)
        m_Tips->Reset();
}

void ProgressionManager::InternalQueueTip(const wchar_t* key, int instance)
{
    if (m_Tips)
        m_Tips->Queue(key, instance);
}

// An unlock index above 0 in either career is enough. The condition stays true from then on, so
// this asks for the tip again at each call and relies on the queue to drop repeats.
void ProgressionManager::CheckFirstRankUpPopup()
{
    if (m_RankProgression->GetMaxRankUnlockIndex(CareerType::Cop) != 0 ||
        m_RankProgression->GetMaxRankUnlockIndex(CareerType::Racer) != 0)
        InternalQueueTip(L"TUTORIAL_FIRSTRANK_UNLOCKED");
}

// Looks at the highest unlocked tier of the selected career alone. If the index goes from 0 to 2
// between two calls, the tier 3 tip is queued and the tier 2 tip is not.
void ProgressionManager::CheckTierUnlockedPopups()
{
    static const wchar_t* const kCop[] = {L"TUTORIAL_TIER2_UNLOCKED_COP", L"TUTORIAL_TIER3_UNLOCKED_COP",
                                          L"TUTORIAL_TIER4_UNLOCKED_COP"};
    static const wchar_t* const kRacer[] = {L"TUTORIAL_TIER2_UNLOCKED_RACER", L"TUTORIAL_TIER3_UNLOCKED_RACER",
                                            L"TUTORIAL_TIER4_UNLOCKED_RACER"};
    if (m_SelectedCareer != CareerType::Cop && m_SelectedCareer != CareerType::Racer)
        return;
    const uint32_t tier = m_TierProgression->GetMaxTierUnlockIndex(m_SelectedCareer);
    // Index 0 is the first tier, which has no tip, so the tables start at index 1: index 1 picks
    // entry 0, the tier 2 text. The upper bound of 3 keeps the access inside the three entries.
    if (tier >= 1 && tier <= 3)
        InternalQueueTip((m_SelectedCareer == CareerType::Cop ? kCop : kRacer)[tier - 1]);
}

// Each career's top-rank tip comes in two instances, and the choice depends on the other career:
// instance 1 when that one is also at its top rank and complete at Bronze, otherwise instance 0.
// For example, with both indexes at 14, the cop career complete and the racer career not, the cop
// tip is queued as instance 0 and the racer tip as instance 1.
void ProgressionManager::CheckRankUnlockedPopups()
{
    // Index 14 is the top, fifteenth rank of a career.
    const uint32_t cop = m_RankProgression->GetMaxRankUnlockIndex(CareerType::Cop);
    const uint32_t racer = m_RankProgression->GetMaxRankUnlockIndex(CareerType::Racer);
    const wchar_t* const copTip = L"TUTORIAL_COP_RANK15_ACHIEVED_01";
    const wchar_t* const racerTip = L"TUTORIAL_RACER_RANK15_ACHIEVED_01";
    bool bothAtTop = false;
    if (cop > 13) {
        if (racer > 13 && IsCareerComplete(CareerType::Racer, event::Rating::Bronze)) {
            InternalQueueTip(copTip, 1);
            bothAtTop = true;
        } else {
            InternalQueueTip(copTip, 0);
        }
    }
    // Reached with both careers at the top when the racer career was not complete above. The flag
    // is then set here, so the racer tip is still chosen by the final step; with the racer alone
    // at the top, instance 0 is queued at once.
    if (!bothAtTop && racer > 13) {
        if (cop > 13)
            bothAtTop = true;
        else
            InternalQueueTip(racerTip, 0);
    }
    if (bothAtTop)
        InternalQueueTip(racerTip, IsCareerComplete(CareerType::Cop, event::Rating::Bronze) ? 1 : 0);
    CheckFirstRankUpPopup();
}

void ProgressionManager::CheckAllAchievementsUnlockedPopup()
{
    // Without a check function the value is 0, which falls to the default case and queues nothing.
    switch (m_AllAchievementsCheck ? m_AllAchievementsCheck() : 0) {
    case 1:
        InternalQueueTip(L"UI_ACHIEVEMENTS_UNLOCKED_COP_01");
        break;
    case 2:
        InternalQueueTip(L"UI_ACHIEVEMENTS_UNLOCKED_RACER_01");
        break;
    case 3:
        InternalQueueTip(L"UI_ACHIEVEMENTS_UNLOCKED_ALL");
        break;
    default:
        break;
    }
}

// The single place where a null database is turned into a null object, so callers test IsNull() on
// the result and need not look at m_Save.
sb::Object ProgressionManager::InternalRoot() const
{
    return m_Save ? m_Save->GetRoot() : sb::Object();
}

uint32_t ProgressionManager::GetCareerPoints(CareerType::CareerType career) const
{
    const sb::Object root = InternalRoot();
    return root.IsNull() ? 0u : ReadCareerPoints(root, career);
}

// Points for any career other than Racer are stored under the cop key. Only the saved number
// changes here; the progressions are not updated by this call.
void ProgressionManager::SetCareerPoints(uint32_t points, CareerType::CareerType career)
{
    WriteSaveRoot(m_Save, career == CareerType::Racer ? kRacerCareerPoints : kCopCareerPoints, points);
}

// Finds the object that holds one flag per tip key, creating it on first use or after a reset
// erased it. This is why even HasTipBeenDisplayed is not const: asking can add an empty object to
// the save.
sb::Object ProgressionManager::InternalTips()
{
    const sb::Object root = InternalRoot();
    if (root.IsNull())
        return sb::Object();
    sb::Object tips = root.Get<sb::Object>(kTips);
    if (tips.IsNull()) {
        tips = m_Save->CreateObject();
        // An object that could not be attached to the root is not returned, as flags written to it
        // would not be found again. Callers see null instead: the tip then counts as not displayed
        // and marking it does nothing.
        if (tips.IsNull() || !root.Set(kTips, tips))
            return sb::Object();
    }
    return tips;
}

bool ProgressionManager::HasTipBeenDisplayed(const qx::String& key)
{
    const sb::Object tips = InternalTips();
    return !tips.IsNull() && tips.Get<bool>(key, false);
}

void ProgressionManager::MarkTipAsDisplayed(const qx::String& key)
{
    const sb::Object tips = InternalTips();
    if (!tips.IsNull())
        tips.Set(key, true);
}

// Fields that were not saved come back as empty strings, and with a null root all five do.
QuickRaceInfo ProgressionManager::GetQuickRaceInfo(CareerType::CareerType career) const
{
    QuickRaceInfo info;
    const sb::Object root = InternalRoot();
    if (root.IsNull())
        return info;
    for (int k = 0; k < 5; ++k)
        *QuickRaceMembers(info, k) = root.Get<qx::String>(QuickRaceKey(career, kQuickRaceFields[k]), qx::String());
    return info;
}

void ProgressionManager::SetQuickRaceInfo(const QuickRaceInfo& info, CareerType::CareerType career)
{
    const sb::Object root = InternalRoot();
    if (root.IsNull())
        return;
    // QuickRaceMembers needs a changeable object because it also serves the reading side, so the
    // const argument is copied first.
    QuickRaceInfo copy = info;
    for (int k = 0; k < 5; ++k)
        root.Set(QuickRaceKey(career, kQuickRaceFields[k]), *QuickRaceMembers(copy, k));
}

bool ProgressionManager::HasDuelnetBonusBeenAwarded() const
{
    return ReadSaveRoot(m_Save, kDuelnetBonusAwarded, false);
}

void ProgressionManager::SetDuelnetBonusAwarded(bool awarded)
{
    WriteSaveRoot(m_Save, kDuelnetBonusAwarded, awarded);
}

// The kinds are single bits, so one AND tells whether a progression is asked for. With types = 5
// (events and ranks), ranks give 4 & 5 = 4 and are looked at, while tiers give 2 & 5 = 0 and are
// passed over.
bool ProgressionManager::HasNewUnlocks(int types) const
{
    for (const auto& progression : m_Progressions) {
        if ((progression->GetProgressionType() & types) && !progression->GetNewUnlocks().empty())
            return true;
    }
    return false;
}

void ProgressionManager::GetNewUnlocks(UnlockList& unlocks, int types) const
{
    unlocks.clear();
    for (const auto& progression : m_Progressions) {
        if (progression->GetProgressionType() & types) {
            const UnlockList& own = progression->GetNewUnlocks();
            unlocks.insert(unlocks.end(), own.begin(), own.end());
        }
    }
}

void ProgressionManager::ResetNewUnlocks(int types)
{
    for (const auto& progression : m_Progressions) {
        if (progression->GetProgressionType() & types)
            progression->GetNewUnlocks().clear();
    }
}

// From here on most methods only forward to the progression that keeps the state. They use its
// pointer unchecked, which holds once the constructor has finished.
bool ProgressionManager::IsCareerComplete(CareerType::CareerType career, int rating)
{
    return m_EventProgression->IsCareerComplete(career, rating);
}
qx::String ProgressionManager::GetSelectedEventID() const { return m_EventProgression->GetSelectedEventID(); }
void ProgressionManager::SetSelectedEventID(const qx::String& id) { m_EventProgression->SetSelectedEventID(id); }
qx::String ProgressionManager::GetSelectedEventIDInTier(const qx::String& tierID) const
{
    return m_EventProgression->GetSelectedEventIDInTier(tierID);
}
bool ProgressionManager::IsEventUnlocked(const qx::String& id) const { return m_EventProgression->IsEventUnlocked(id); }
void ProgressionManager::SetLastCareerRaced(CareerType::CareerType career)
{
    m_EventProgression->SetLastCareerRaced(career);
}
bool ProgressionManager::GetPowerupEventPlayed(int powerUp) const
{
    return m_EventProgression->GetPowerupEventPlayed(powerUp);
}
void ProgressionManager::SetPowerupEventPlayed(int powerUp, bool played)
{
    m_EventProgression->SetPowerupEventPlayed(powerUp, played);
}
void ProgressionManager::SetTutorialComplete(bool complete) { m_EventProgression->SetTutorialComplete(complete); }
bool ProgressionManager::IsTutorialComplete() const { return m_EventProgression->IsTutorialComplete(); }
void ProgressionManager::SetHasUnfinishedEvent(bool unfinished)
{
    m_EventProgression->SetHasUnfinishedEvent(unfinished);
}
bool ProgressionManager::HasUnfinishedEvent() const { return m_EventProgression->HasUnfinishedEvent(); }
void ProgressionManager::SetEventRating(const qx::String& id, int rating)
{
    m_EventProgression->SetEventRating(id, rating);
}
event::Rating::Rating ProgressionManager::GetEventRating(const qx::String& id)
{
    return m_EventProgression->GetEventRating(id);
}
qx::String ProgressionManager::GetAdditionalRankRequiredToUnlockEvent(const qx::String& id) const
{
    return m_EventProgression->GetAdditionalRankRequiredToUnlock(id);
}
int ProgressionManager::GetAdditionalEventsCompletedRequiredToUnlock(const qx::String& id) const
{
    return m_EventProgression->GetAdditionalEventsCompletedRequiredToUnlock(id);
}
void ProgressionManager::InitEventProgressionInTier(const qx::String& tierID)
{
    // The pointer is null until the constructor has built the event progression, and the tier
    // progression is handed this manager before that. A call made in that time does nothing.
    if (m_EventProgression)
        m_EventProgression->InitProgression(tierID);
}
void ProgressionManager::UpdateEventProgressionInTier(const qx::String& tierID)
{
    if (m_EventProgression)
        m_EventProgression->UpdateProgression(tierID);
}
void ProgressionManager::ResetEventNewRatingsAchieved() { m_EventProgression->GetNewRatingsAchieved().clear(); }
// Gives a reference and not a copy, so callers should take what they need before
// ResetEventNewRatingsAchieved empties the list.
const RatingPairList& ProgressionManager::GetEventNewRatingsAchieved() const
{
    return m_EventProgression->GetNewRatingsAchieved();
}

bool ProgressionManager::IsTierUnlocked(const qx::String& id) const { return m_TierProgression->IsTierUnlocked(id); }
void ProgressionManager::SetSelectedTierID(const qx::String& id, CareerType::CareerType career)
{
    m_TierProgression->SetSelectedTierID(id, career);
}
qx::String ProgressionManager::GetSelectedTierID(CareerType::CareerType career) const
{
    return m_TierProgression->GetSelectedTierID(career);
}
int32_t ProgressionManager::GetTierIndexInCareer(const qx::String& id) const
{
    return m_TierProgression->GetTierIndexInCareer(id);
}
int ProgressionManager::GetNumberOfEventsCompletedInTier(const qx::String& id, int rating) const
{
    return m_TierProgression->GetNumberOfEventsCompletedInTier(id, rating);
}

int32_t ProgressionManager::GetRankIndex(const qx::String& id) const { return m_RankProgression->GetRankIndex(id); }
bool ProgressionManager::IsRankUnlocked(const qx::String& id) const { return m_RankProgression->IsRankUnlocked(id); }

qx::String ProgressionManager::GetSelectedCar(CareerType::CareerType career) const
{
    return m_CarProgression->GetSelectedCar(career);
}
// Steps run from the general to the particular: ranks are filled in for any race, the attempt is
// counted for any race with a record, and the best value is touched only by a completed race that
// beats it.
void ProgressionManager::UpdateCurrentEventDetails(const FinishedRaceSummary* race, const EventDetailsLookup& records,
                                                   general::http::duelnet::DriverDetails& driver)
{
    namespace duelnet = general::http::duelnet;
    // Event and vehicle come from the present selection, not from the race summary, so this must
    // run before the player selects another event, car or career.
    const duelnet::DuelnetEventID eventID = duelnet::DuelnetUtilities::GetEventIDFromName(GetSelectedEventID());
    const duelnet::DuelnetVehicleID vehicleID =
        duelnet::DuelnetUtilities::GetVehicleIDFromName(GetSelectedCar(m_SelectedCareer));
    if (!race)
        return;
    // Rank numbers count from 1; a career without a rank leaves 0.
    const auto rankNumber = [this](CareerType::CareerType career) {
        // Saved points give the rank, and its zero-based index plus 1 gives the number: index 0
        // becomes rank 1. Without a game description the result is 0 as well.
        const GameDescriptionComponent::RankPtr rank = m_GameDescription ? m_GameDescription->GetCurrentRank(
                                                     career, static_cast<int32_t>(GetCareerPoints(career)))
                                               : GameDescriptionComponent::RankPtr();
        return rank ? 1 + GetRankIndex(rank->m_RankID) : 0;
    };
    driver.m_CopRank = rankNumber(CareerType::Cop);
    driver.m_RacerRank = rankNumber(CareerType::Racer);
    const boost::shared_ptr<duelnet::EventDetails> record = records ? records(eventID) : nullptr;
    if (!record)
        return;
    // Counted before the result type is looked at, so a race that was not completed still adds an
    // attempt.
    ++record->m_Attempts;
    if (race->m_ResultType == 1)
        return;
    // The value, the car that achieved it and the kind of value change together, and clearing the
    // uploaded flag marks the new best as still to be sent.
    const auto take = [&](int32_t value, bool speedtrap) {
        record->m_RaceValue = value;
        record->m_VehicleID = vehicleID;
        record->m_Uploaded = false;
        record->m_IsSpeedtrap = speedtrap;
    };
    if (race->m_EventType == kSpeedTrapEventType) {
        // Higher is better for speed traps, and -1 stands for a record without a value yet. An
        // equal value does not replace the old one, so its car and uploaded flag stay.
        if (race->m_SpeedtrapValue > record->m_RaceValue || record->m_RaceValue == -1)
            take(race->m_SpeedtrapValue, true);
        return;
    }
    // A multi-takedown race goes on to the time comparison only when its result was rated 0;
    // otherwise just the attempt counts.
    if (race->m_EventType == kMultiTakedownEventType && !race->m_RatedZero)
        return;
    const double ms = static_cast<double>(race->m_PlayingTime) * 1000.0;
    // Converting a value outside the int32_t range would be undefined, so the range is tested
    // first. The test is written as a negated "in range" because a NaN fails both comparisons and
    // is then rejected too.
    if (!(ms >= 0.0 && ms < 2147483647.0)) {
        QX_LOG(ContentWarn()) << "progression: race time " << race->m_PlayingTime
                               << " s is no comparison time; the record keeps its best\n";
        return;
    }
    // Fractions of a millisecond are cut off. A race of 83.5 s gives 83500, which beats a record
    // of 84000 because lower is better here; -1 again means that any time is taken.
    const int32_t time = static_cast<int32_t>(ms);
    if (time < record->m_RaceValue || record->m_RaceValue == -1)
        take(time, false);
}

void ProgressionManager::SetSelectedCar(const qx::String& id) { m_CarProgression->SetSelectedCar(id); }
bool ProgressionManager::IsCarUnlocked(const qx::String& id) const { return m_CarProgression->IsCarUnlocked(id); }
qx::Color ProgressionManager::GetCarColor(const qx::String& id) { return m_CarProgression->GetCarColor(id); }
void ProgressionManager::SetCarColor(const qx::String& id, const qx::Color& color)
{
    m_CarProgression->SetCarColor(id, color);
}
// The caller provides room for three ints, as the array size in the signature is not enforced.
void ProgressionManager::GetCarColorHSV(const qx::String& id, int hsv[3]) { m_CarProgression->GetCarColorHSV(id, hsv); }
void ProgressionManager::SetCarColorHSV(const qx::String& id, int hue, int saturation, int value)
{
    m_CarProgression->SetCarColorHSV(id, hue, saturation, value);
}

}  // namespace gamedata
}  // namespace zarn
