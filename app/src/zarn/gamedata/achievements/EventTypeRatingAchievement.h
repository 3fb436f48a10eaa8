/*
 * Keeps the best result of one kind of event as a level from 0 to 3 and pays career points when a
 * commit finds it raised. Won events lift a live level in memory only; Commit pays the gap up to
 * it and stores it in the save, while Reset drops what was not committed by reading the save
 * again. Initialize binds the save object first, since without one Reset starts from 0 and Commit
 * stores nothing.
 */
#pragma once
// Best rating of one event type: 3 for gold, 2 silver, 1 bronze. E is the
// type's completion event class, with its rating under GetRating(); two
// classes share an id, so the run-time type decides.

#include "qx/Event.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/achievements/AchievementLogic.h"
#include "zarn/gamedata/achievements/LevelPayment.h"
#include "zarn/gamedata/achievements/LevelTable.h"

namespace zarn {
namespace gamedata {
namespace achievements {

template <typename E>
class EventTypeRatingAchievement : public AchievementLogic {
public:
    static const int kMaxLevel = 3;

    EventTypeRatingAchievement(IAchievementOwner* owner, CareerType::CareerType career,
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
    void SetSuccessCount(float x) override;

    int GetAwardedLevel() const { return m_AwardedLevel; }

private:
    // The live level, ahead of m_AwardedLevel between a better result and the next Commit.
    int m_Level;
    int m_AwardedLevel;
    LevelTable<int, kMaxLevel> m_Table;
};

template <typename E>
void EventTypeRatingAchievement<E>::Initialize(qx::serialization::Object achievements)
{
    AchievementLogic::Initialize(achievements);
    Reset();
}

template <typename E>
bool EventTypeRatingAchievement<E>::OnEvent(const qx::Event& event)
{
    const E* won = dynamic_cast<const E*>(&event);
    return won ? OnEventWon(*won) : false;
}

template <typename E>
bool EventTypeRatingAchievement<E>::OnEventWon(const E& won)
{
    int level = 0;
    switch (static_cast<int>(won.GetRating())) {
    case event::Rating::Gold: level = 3; break;
    case event::Rating::Silver: level = 2; break;
    case event::Rating::Bronze: level = 1; break;
    default: break;
    }
    // A worse result leaves the level alone: silver after gold compares 2 with 3.
    if (level > m_Level)
        m_Level = level;
    return false;
}

template <typename E>
void EventTypeRatingAchievement<E>::Commit()
{
    // Must run before m_AwardedLevel moves, as the gap is what gets paid: going from 1 to 3 pays
    // the rewards of levels 2 and 3, yet tells the owner once.
    PayLevels(*this, m_Table, m_AwardedLevel, m_Level);
    if (m_Level > m_AwardedLevel && m_Owner)
        m_Owner->AchievementReached(*this);
    m_AwardedLevel = m_Level;
    if (!m_Data.IsNull())
        m_Data.Set(qx::String(L"BestRating"), m_Level);
}

template <typename E>
void EventTypeRatingAchievement<E>::Reset()
{
    const int stored = m_Data.IsNull() ? 0 : m_Data.template Get<int>(qx::String(L"BestRating"), 0);
    // Holds a damaged save in range, 7 reading as 3 and -1 as 0. Both levels then start equal, so
    // a stored level is not paid again.
    m_Level = stored < 0 ? 0 : (stored > kMaxLevel ? kMaxLevel : stored);
    m_AwardedLevel = m_Level;
}

template <typename E>
void EventTypeRatingAchievement<E>::SetSuccessCount(float x)
{
    m_Level = ClampedLevel(x, kMaxLevel);
}

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
