/*
 * Turns the rank descriptions into run-time records and keeps a reached flag on each, worked out
 * from the career points. LoadProgression must come first, since the other passes and the queries
 * walk or search the map it fills. InitProgression and UpdateProgression share one test,
 * InternalReached, but only the update queues announcements. The queries return the stored flags,
 * so they are as recent as the last pass.
 */
#include "zarn/gamedata/RankProgression.h"

#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/records/CareerPoints.h"

namespace zarn {
namespace gamedata {

RankProgression::RankProgression(ProgressionType::ProgressionType type, GameDescriptionComponent* gameDescription,
                                 const CareerPointsSource& careerPoints)
    : Progression(type), m_GameDescription(gameDescription), m_CareerPoints(careerPoints)
{
}

RankProgression::~RankProgression() {}

void RankProgression::LoadProgression()
{
    if (!m_GameDescription) {
        QX_LOG(ContentWarn()) << "ranks: no game description to take the ranks from\n";
        return;
    }
    int32_t copIndex = 0;
    int32_t racerIndex = 0;
    for (const GameDescriptionComponent::RankPtr& rank : m_GameDescription->GetRankDescriptions(CareerType::Both)) {
        // The reference picks which career's counter this rank uses and advances: ranks listed
        // cop, racer, cop get the indices 0, 0, 1.
        int32_t& counter = rank->m_IsCopRank ? copIndex : racerIndex;
        m_Ranks[rank->m_RankID] = boost::shared_ptr<RankInfo>(
            new RankInfo(rank->m_RankID, rank->m_CareerPointsRequired, rank->m_IsCopRank, counter));
        // The counter also advances for a repeated id, so the replaced rank's index stays unused.
        ++counter;
    }
}

bool RankProgression::InternalReached(const RankInfo& rank) const
{
    const CareerType::CareerType career = rank.m_IsCopRank ? CareerType::Cop : CareerType::Racer;
    const uint32_t points = m_CareerPoints ? m_CareerPoints(career) : 0u;
    // Equality is enough: 500 points reach a rank that asks for 500.
    return ClampCareerPoints(points) >= rank.m_CareerPointsRequired;
}

void RankProgression::InitProgression()
{
    // Assigns the flag both ways, so a rank is locked again here if the points no longer reach it.
    for (const auto& entry : m_Ranks)
        entry.second->m_Unlocked = InternalReached(*entry.second);
}

void RankProgression::UpdateProgression()
{
    for (const auto& entry : m_Ranks) {
        RankInfo& rank = *entry.second;
        // Skipping ranks already reached keeps each announcement to one, and means that a fall in
        // points locks nothing during an update.
        if (rank.m_Unlocked || !InternalReached(rank))
            continue;
        rank.m_Unlocked = true;
        m_NewUnlocks.push_back(boost::shared_ptr<UnlockInfo>(new UnlockInfo(rank.m_RankID, ProgressionType::Ranks)));
    }
}

void RankProgression::ResetProgression()
{
    for (const auto& entry : m_Ranks)
        entry.second->m_Unlocked = false;
}

const RankProgression::RankInfoPtr& RankProgression::GetRankInfo(const qx::String& id) const
{
    // The function returns a reference, so the null answer needs an object that outlives the call.
    static const RankInfoPtr kNone;
    const auto found = m_Ranks.find(id);
    return found == m_Ranks.end() ? kNone : found->second;
}

int32_t RankProgression::GetRankIndex(const qx::String& id) const
{
    const RankInfoPtr& rank = GetRankInfo(id);
    return rank ? rank->m_RankIndex : kNoRank;
}

bool RankProgression::IsRankUnlocked(const qx::String& id) const
{
    const RankInfoPtr& rank = GetRankInfo(id);
    return rank && rank->m_Unlocked;
}

uint32_t RankProgression::GetMaxRankUnlockIndex(CareerType::CareerType career) const
{
    const bool cop = career == CareerType::Cop;
    uint32_t highest = 0;
    for (const auto& entry : m_Ranks) {
        const RankInfo& rank = *entry.second;
        if (rank.m_IsCopRank == cop && rank.m_Unlocked && static_cast<uint32_t>(rank.m_RankIndex) > highest)
            highest = static_cast<uint32_t>(rank.m_RankIndex);
    }
    // A result of 0 can mean that just the first rank is reached or that none is; IsRankUnlocked
    // tells the two apart.
    return highest;
}

}  // namespace gamedata
}  // namespace zarn
