#pragma once
// Counts one driver event (id N); L levels over the count.

#include "qx/Event.h"
#include "zarn/gamedata/achievements/AchievementLogic.h"
#include "zarn/gamedata/achievements/LevelPayment.h"
#include "zarn/gamedata/achievements/LevelTable.h"
#include "zarn/powerups/PowerUpEvent.h"

namespace zarn {
namespace gamedata {
namespace achievements {

template <int L>
class CountAchievement : public AchievementLogic {
public:
    CountAchievement(IAchievementOwner* owner, CareerType::CareerType career, AchievementID::AchievementID identifier,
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

    // The gadget-success notice (1129) of the player's driver goes on to
    // OnPowerupSuccess; an event of that id and another class is not one.
    bool OnEvent(const qx::Event& event) override;
    bool OnPowerupSuccess(int powerUpID, bool isLocalPlayer);
};

template <int L>
void CountAchievement<L>::Initialize(qx::serialization::Object achievements)
{
    AchievementLogic::Initialize(achievements);
    Reset();
}

template <int L>
void CountAchievement<L>::Commit()
{
    const int before = m_Table.GetThresholdLevel(m_CommittedCount);
    const int after = m_Table.GetThresholdLevel(m_Count);
    PayLevels(*this, m_Table, before, after);
    if (after > before && this->m_Owner)
        this->m_Owner->AchievementReached(*this);
    m_CommittedCount = m_Count;
    if (!m_Data.IsNull())
        m_Data.Set(qx::String(L"Count"), m_Count);
}

template <int L>
void CountAchievement<L>::Reset()
{
    // A damaged save can hold a negative count; no race takes one away.
    const int stored = m_Data.IsNull() ? 0 : m_Data.template Get<int>(qx::String(L"Count"), 0);
    m_Count = stored < 0 ? 0 : stored;
    m_CommittedCount = m_Count;
}

template <int L>
void CountAchievement<L>::SetSuccessCount(float x)
{
    // NaN and values beyond an int would make the conversion undefined.
    if (!(x >= 0.0f))
        x = 0.0f;
    if (x > 2147483520.0f)
        x = 2147483520.0f;
    m_Count = static_cast<int>(x);
}

template <int N, int L>
bool ActionAchievement<N, L>::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == N)
        this->m_Count += 1;
    return false;
}

template <int G, int L>
bool PowerupSuccessAchievement<G, L>::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() != powerups::kPowerUpSuccessEventId)
        return false;
    const powerups::PowerUpSuccessEvent* success = dynamic_cast<const powerups::PowerUpSuccessEvent*>(&event);
    return success && OnPowerupSuccess(success->GetPowerUp(), success->GetFlag());
}

template <int G, int L>
bool PowerupSuccessAchievement<G, L>::OnPowerupSuccess(int powerUpID, bool isLocalPlayer)
{
    if (isLocalPlayer && powerUpID == G)
        this->m_Count += 1;
    return false;
}

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
