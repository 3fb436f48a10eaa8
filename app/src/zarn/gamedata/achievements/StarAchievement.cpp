/*
 * Turns the worst event rating of a career tier into stars and pays for newly won ones on commit.
 * UpdateProgression fetches the ratings from a source shared by all instances and sets the live
 * level; Commit pays and stores what lies above the awarded level, and Reset takes both back to
 * the stored value.
 */
#include "zarn/gamedata/achievements/StarAchievement.h"

#include "zarn/gamedata/achievements/LevelPayment.h"

namespace zarn {
namespace gamedata {
namespace achievements {

namespace {

StarAchievement::TierRatingSource& TierRatings()
{
    static StarAchievement::TierRatingSource source;
    return source;
}

const wchar_t* const kAwardedLevel = L"AwardedLevel";

}  // namespace

StarAchievement::StarAchievement(IAchievementOwner* owner, CareerType::CareerType career,
                                 AchievementID::AchievementID identifier, const wchar_t* key, int tierIndex)
    : AchievementLogic(owner, career, identifier, key), m_TierIndex(tierIndex), m_Level(0), m_AwardedLevel(0)
{
}

void StarAchievement::SetTierRatingSource(const TierRatingSource& source)
{
    TierRatings() = source;
}

void StarAchievement::Initialize(qx::serialization::Object achievements)
{
    AchievementLogic::Initialize(achievements);
    Reset();
}

void StarAchievement::Commit()
{
    // Unlike the counting kinds nothing is rewritten when no star was won.
    if (m_Level <= m_AwardedLevel)
        return;
    for (int level = m_AwardedLevel + 1; level <= m_Level; ++level) {
        PayReward(*this, m_Table.GetReward(level));
        // Advances with each payment, so the owner notified below already finds GetAwardedLevel
        // equal to GetLevel.
        m_AwardedLevel = level;
    }
    if (m_Owner)
        m_Owner->AchievementReached(*this);
    if (!m_Data.IsNull())
        m_Data.Set(qx::String(kAwardedLevel), m_Level);
}

void StarAchievement::Reset()
{
    const int stored = m_Data.IsNull() ? 0 : m_Data.Get<int>(qx::String(kAwardedLevel), 0);
    // A stored value outside 0 to 3 is pulled to the nearer end before both levels take it.
    m_Level = stored < 0 ? 0 : (stored > kMaxLevel ? kMaxLevel : stored);
    m_AwardedLevel = m_Level;
}

void StarAchievement::UpdateProgression()
{
    const TierRatingSource& source = TierRatings();
    RatingList ratings;
    // A career without this tier keeps the stars it has.
    if (!source || !source(m_Career, m_TierIndex, ratings))
        return;
    int worst = 0;
    for (int rating : ratings) {
        if (rating > worst)
            worst = rating;
    }
    // Lower codes are better here: a worst of 0 gives 3 stars, 1 gives 2 and 3 gives none. A code
    // above 3 would make the level negative, so the stars stay unchanged.
    if (worst <= kMaxLevel)
        m_Level = kMaxLevel - worst;
}

int StarAchievement::GetLevel()
{
    return m_Level;
}

int StarAchievement::GetMaxLevel()
{
    return kMaxLevel;
}

int StarAchievement::GetRequirements(int level)
{
    return level <= kMaxLevel ? level : 0;
}

void StarAchievement::SetSuccessCount(float x)
{
    m_Level = ClampedLevel(x, kMaxLevel);
}

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
