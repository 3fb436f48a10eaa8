#pragma once
// Stars of one career tier: 3 when every event of the tier is gold, 2 when
// the worst is silver, 1 bronze, 0 when an event has no rating yet.

#include <functional>

#include "qx/OrvoSTL.h"
#include "zarn/gamedata/achievements/AchievementLogic.h"
#include "zarn/gamedata/achievements/LevelTable.h"

namespace zarn {
namespace gamedata {
namespace achievements {

class StarAchievement : public AchievementLogic {
public:
    static const int kMaxLevel = 3;
    using RatingList = orvostl::vector<int>;
    // The best ratings (zarn::event::Rating codes) of the events of the
    // career's tier at tierIndex, into ratings; false when the career has no
    // tier there or the tier no description.
    using TierRatingSource = std::function<bool(CareerType::CareerType career, int tierIndex, RatingList& ratings)>;

    // Installed by the application once its content and progression are
    // loaded; without one the stars stay as they are.
    static void SetTierRatingSource(const TierRatingSource& source);

    StarAchievement(IAchievementOwner* owner, CareerType::CareerType career, AchievementID::AchievementID identifier,
                    const wchar_t* key, int tierIndex);

    void SetRewards(std::initializer_list<int> rewards) { m_Table.SetRewards(rewards); }

    void Initialize(qx::serialization::Object achievements) override;
    void Commit() override;
    void Reset() override;
    void UpdateProgression() override;
    int GetLevel() override;
    int GetMaxLevel() override;
    int GetRequirements(int level) override;
    void SetSuccessCount(float x) override;

    int GetTierIndex() const { return m_TierIndex; }
    int GetAwardedLevel() const { return m_AwardedLevel; }

private:
    int m_TierIndex;
    int m_Level;
    int m_AwardedLevel;
    LevelTable<int, kMaxLevel> m_Table;
};

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
