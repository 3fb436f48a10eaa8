#pragma once
// Best rating of one event type: 3 for gold, 2 silver, 1 bronze. E is the
// type's completion event class; two classes share an id, so the run-time
// type decides.

#include "qx/Event.h"
#include "zarn/event/Rating.h"
#include "zarn/gamedata/AchievementLogic.h"
#include "zarn/gamedata/achievements/LevelTable.h"

namespace zarn {
namespace gamedata {
namespace achievements {

template <typename E>
class EventTypeRatingAchievement : public AchievementLogic {
public:
    static const int kMaxLevel = 3;

    EventTypeRatingAchievement(Achievements* owner, CareerType::CareerType career,
                               AchievementID::AchievementID identifier, const wchar_t* key)
        : AchievementLogic(owner, career, identifier, key), m_Level(0), m_AwardedLevel(0) {}

    void SetRewards(std::initializer_list<int> rewards) { m_Table.SetRewards(rewards); }

    void Initialize(qx::serialization::Object achievements) override;
    bool OnEvent(const qx::Event& event) override;
    bool OnEventWon(const E& event);
    void Commit() override;
    void Reset() override;
    int GetLevel() override { return m_Level; }
    int GetMaxLevel() override { return kMaxLevel; }
    int GetRequirements(int level) override { return level <= kMaxLevel ? level : 0; }
    void SetSuccessCount(float x) override { m_Level = static_cast<int>(x); }

private:
    int m_Level;
    int m_AwardedLevel;
    LevelTable<int, kMaxLevel> m_Table;
};

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
