#pragma once
// Counts one driver event (id N); L levels over the count.

#include "qx/Event.h"
#include "zarn/gamedata/AchievementLogic.h"
#include "zarn/gamedata/achievements/LevelTable.h"

namespace zarn {
namespace gamedata {
namespace achievements {

template <int L>
class CountAchievement : public AchievementLogic {
public:
    CountAchievement(Achievements* owner, CareerType::CareerType career, AchievementID::AchievementID identifier,
                     const wchar_t* key)
        : AchievementLogic(owner, career, identifier, key), m_Count(0), m_CommittedCount(0) {}

    void SetRewards(std::initializer_list<int> rewards) { m_Table.SetRewards(rewards); }
    void SetRequirements(std::initializer_list<int> requirements) { m_Table.SetRequirements(requirements); }

    void Initialize(qx::serialization::Object achievements) override;
    // Pays the levels the count crossed since the last commit; "Count" is
    // written on every commit.
    void Commit() override;
    void Reset() override;
    int GetLevel() override { return m_Table.GetThresholdLevel(m_Count); }
    int GetMaxLevel() override { return L; }
    int GetRequirements(int level) override { return m_Table.GetRequirement(level); }
    void SetSuccessCount(float x) override;

    int GetCount() const { return m_Count; }
    int GetCommittedCount() const { return m_CommittedCount; }

protected:
    int m_Count;
    int m_CommittedCount;
    LevelTable<int, L> m_Table;
};

template <int N, int L>
class ActionAchievement : public CountAchievement<L> {
public:
    using CountAchievement<L>::CountAchievement;

    bool OnEvent(const qx::Event& event) override;
};

// Counts the local player's successful uses of gadget G
// (zarn::powerups::PowerUpID).
template <int G, int L>
class PowerupSuccessAchievement : public CountAchievement<L> {
public:
    using CountAchievement<L>::CountAchievement;

    bool OnEvent(const qx::Event& event) override;
    bool OnPowerupSuccess(int powerUpID, bool isLocalPlayer);
};

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
