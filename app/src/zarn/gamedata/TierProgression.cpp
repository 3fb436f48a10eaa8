/*
 * Decides which tiers are open from the event ratings in the tier before and from the player's
 * rank, both asked of the progression manager. LoadProgression copies each tier description into a
 * TierInfo and links it to its predecessor; InitProgression then sets the open flags, and
 * UpdateProgression opens further tiers and queues their announcements. Both passes also have the
 * manager evaluate the events of each tier. The queries return the stored flags, while
 * CheckUnlocked works the answer out afresh.
 */
#include "zarn/gamedata/TierProgression.h"

#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace zarn {
namespace gamedata {

TierProgression::TierProgression(ProgressionType::ProgressionType type, ProgressionManager& manager,
                                 GameDescriptionComponent* gameDescription)
    : Progression(type), m_Manager(manager), m_GameDescription(gameDescription)
{
}

TierProgression::~TierProgression() {}

void TierProgression::LoadProgression()
{
    if (!m_GameDescription)
        return;
    GameDescriptionComponent::TierList tiers;
    m_GameDescription->GetTierDescriptions(tiers, CareerType::Both);
    int32_t copIndex = 0;
    int32_t racerIndex = 0;
    for (size_t i = 0; i < tiers.size(); ++i) {
        const GameDescriptionComponent::TierPtr& tier = tiers[i];
        if (!tier)
            continue;
        int32_t& counter = tier->m_IsCopTier ? copIndex : racerIndex;
        TierInfoPtr info(new TierInfo);
        info->m_TierID = tier->m_TierID;
        info->m_IsCopTier = tier->m_IsCopTier;
        info->m_IndexInCareer = counter++;
        // The predecessor is simply the entry before in the list, so the tiers of one career must
        // stand together. For cop A, B followed by racer C, D, tier C has index 0 and gets no
        // predecessor, and D gets C.
        if (info->m_IndexInCareer > 0 && i > 0 && tiers[i - 1])
            info->m_PreviousTierID = tiers[i - 1]->m_TierID;
        info->m_EventsRequiredToUnlock = tier->m_EventsRequiredToUnlock;
        info->m_RatingRequiredToUnlock = tier->m_RatingRequiredToUnlock;
        info->m_RankRequiredToUnlock = tier->m_RankRequiredToUnlock;
        m_Tiers[info->m_TierID] = info;
    }
}

void TierProgression::InitProgression()
{
    for (const auto& entry : m_Tiers) {
        // The rank condition takes the manager's answer as it stands, so the ranks should be
        // brought up to date before the tiers.
        entry.second->m_Unlocked = CheckUnlocked(entry.second);
        m_Manager.InitEventProgressionInTier(entry.first);
    }
}

void TierProgression::UpdateProgression()
{
    for (const auto& entry : m_Tiers) {
        TierInfo& tier = *entry.second;
        // An open tier is not tested again, so it is announced once and stays open during updates
        // even if its requirements stop being met.
        if (!tier.m_Unlocked && CheckUnlocked(entry.second)) {
            tier.m_Unlocked = true;
            m_NewUnlocks.push_back(boost::shared_ptr<UnlockInfo>(new UnlockInfo(tier.m_TierID, ProgressionType::Tiers)));
        }
        // Runs for closed tiers as well, and after this tier's own flag is settled.
        m_Manager.UpdateEventProgressionInTier(entry.first);
    }
}

void TierProgression::ResetProgression()
{
    for (const auto& entry : m_Tiers)
        entry.second->m_Unlocked = false;
    m_SelectedCopTierID = m_GameDescription ? m_GameDescription->GetStartingTierID(CareerType::Cop) : qx::String();
    m_SelectedRacerTierID = m_GameDescription ? m_GameDescription->GetStartingTierID(CareerType::Racer) : qx::String();
}

bool TierProgression::CheckUnlocked(const TierInfoPtr& tier) const
{
    if (!tier)
        return false;
    // Starts as met, so a tier with neither a predecessor nor a required rank is open at once.
    // Otherwise every stated condition must hold: with 3 events required at gold and golds in 2,
    // the test 2 >= 3 fails and the tier stays closed whatever the rank.
    bool ok = true;
    if (!tier->m_PreviousTierID.empty() && tier->m_EventsRequiredToUnlock != 0)
        ok = GetNumberOfEventsCompletedInTier(tier->m_PreviousTierID, tier->m_RatingRequiredToUnlock) >=
             tier->m_EventsRequiredToUnlock;
    if (!tier->m_RankRequiredToUnlock.empty())
        ok = ok && m_Manager.IsRankUnlocked(tier->m_RankRequiredToUnlock);
    return ok;
}

const TierProgression::TierInfoPtr& TierProgression::GetTierInfo(const qx::String& id) const
{
    static const TierInfoPtr kNone;
    const auto found = m_Tiers.find(id);
    return found == m_Tiers.end() ? kNone : found->second;
}

bool TierProgression::IsTierUnlocked(const qx::String& id) const
{
    const TierInfoPtr& tier = GetTierInfo(id);
    return tier && tier->m_Unlocked;
}

// The 0 for an unknown id is also the index of a career's first tier; use GetTierInfo to tell them
// apart.
int32_t TierProgression::GetTierIndexInCareer(const qx::String& id) const
{
    const TierInfoPtr& tier = GetTierInfo(id);
    return tier ? tier->m_IndexInCareer : 0;
}

int TierProgression::GetNumberOfEventsCompletedInTier(const qx::String& id, int rating) const
{
    if (!m_GameDescription)
        return 0;
    const GameDescriptionComponent::TierPtr tier = m_GameDescription->GetTierDescription(id);
    if (!tier)
        return 0;
    int completed = 0;
    for (const auto& race : tier->m_RaceDescriptions) {
        // Better medals have smaller values, so <= means this rating or better: asked for gold, a
        // bronze event is not counted.
        if (race && m_Manager.GetEventRating(race->GetEventID()) <= rating)
            ++completed;
    }
    return completed;
}

uint32_t TierProgression::GetMaxTierUnlockIndex(CareerType::CareerType career) const
{
    const bool cop = career == CareerType::Cop;
    uint32_t most = 0;
    for (const auto& entry : m_Tiers) {
        const TierInfo& tier = *entry.second;
        // Looks for the furthest open tier, not an unbroken run: with tiers 0 and 2 open and 1
        // closed the result is 2.
        if (tier.m_Unlocked && tier.m_IsCopTier == cop && tier.m_IndexInCareer > 0 &&
            static_cast<uint32_t>(tier.m_IndexInCareer) > most)
            most = static_cast<uint32_t>(tier.m_IndexInCareer);
    }
    return most;
}

qx::String TierProgression::GetSelectedTierID(CareerType::CareerType career) const
{
    qx::String selected;
    if (career == CareerType::Cop)
        selected = m_SelectedCopTierID;
    else if (career == CareerType::Racer)
        selected = m_SelectedRacerTierID;
    // Covers the time before any selection or reset. A career value other than cop falls back to
    // the racer's starting tier.
    if (selected.empty() && m_GameDescription)
        selected = m_GameDescription->GetStartingTierID(career == CareerType::Cop ? CareerType::Cop : CareerType::Racer);
    return selected;
}

// The id is not checked against the known or open tiers. An empty id clears the selection, after
// which GetSelectedTierID answers with the starting tier.
void TierProgression::SetSelectedTierID(const qx::String& id, CareerType::CareerType career)
{
    if (career == CareerType::Cop)
        m_SelectedCopTierID = id;
    else if (career == CareerType::Racer)
        m_SelectedRacerTierID = id;
}

}  // namespace gamedata
}  // namespace zarn
