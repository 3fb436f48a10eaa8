#pragma once
// An achievement over a measured value of type T (float seconds or km/h,
// double metres, int career points) with L levels, and its five kinds.

#include <boost/weak_ptr.hpp>

#include "zarn/gamedata/AchievementLogic.h"
#include "zarn/gamedata/achievements/LevelTable.h"

namespace zarn {
namespace car {
class RaycastDriver;
}  // namespace car
namespace powerups {
class PowerUpManager;
}  // namespace powerups
namespace event {
class RaceComponent;
}  // namespace event

namespace gamedata {
namespace achievements {

template <typename T, int L>
class FloatingPointAchievement : public AchievementLogic {
public:
    FloatingPointAchievement(Achievements* owner, CareerType::CareerType career,
                             AchievementID::AchievementID identifier, const wchar_t* key)
        : AchievementLogic(owner, career, identifier, key),
          m_Value(),
          m_CommittedValue(),
          m_PowerUpManager(nullptr),
          m_RaceComponent(nullptr) {}
    ~FloatingPointAchievement() override {}

    void SetRewards(std::initializer_list<int> rewards) { m_Table.SetRewards(rewards); }
    void SetRequirements(std::initializer_list<T> requirements) { m_Table.SetRequirements(requirements); }

    void Initialize(qx::serialization::Object achievements) override;
    // Caches the player driver (weakly), its power-up manager and the race
    // component of the race being loaded.
    void StartEvent(event::EventLoaderTask& task) override;
    void Commit() override;
    void Reset() override;
    int GetLevel() override { return m_Table.GetThresholdLevel(m_Value); }
    int GetMaxLevel() override { return L; }
    int GetRequirements(int level) override { return static_cast<int>(m_Table.GetRequirement(level)); }
    void SetSuccessCount(float x) override { m_Value = static_cast<T>(x); }

    T GetValue() const { return m_Value; }
    T GetCommittedValue() const { return m_CommittedValue; }

protected:
    T m_Value;
    T m_CommittedValue;
    LevelTable<T, L> m_Table;
    powerups::PowerUpManager* m_PowerUpManager;
    boost::weak_ptr<car::RaycastDriver> m_Driver;
    event::RaceComponent* m_RaceComponent;
};

// Seconds with the nitro gadget active.
template <int L>
class NitrousAchievement : public FloatingPointAchievement<float, L> {
public:
    using FloatingPointAchievement<float, L>::FloatingPointAchievement;
    void UpdateEvent(const qx::Timestep& step) override;
};

// Seconds between a drift's start and its end.
template <int L>
class DriftAchievement : public FloatingPointAchievement<float, L> {
public:
    using FloatingPointAchievement<float, L>::FloatingPointAchievement;
    bool OnEvent(const qx::Event& event) override;
    void UpdateEvent(const qx::Timestep& step) override;
    void StartEvent(event::EventLoaderTask& task) override;
    void Reset() override;

private:
    bool m_IsDrifting = false;
};

// Highest speed in km/h with a wheel on the ground, outside tutorials.
template <int L>
class TopSpeedAchievement : public FloatingPointAchievement<float, L> {
public:
    using FloatingPointAchievement<float, L>::FloatingPointAchievement;
    void UpdateEvent(const qx::Timestep& step) override;
};

// Metres driven in the ground plane while the race is in its in-race state.
template <int L>
class DistanceAchievement : public FloatingPointAchievement<double, L> {
public:
    using FloatingPointAchievement<double, L>::FloatingPointAchievement;
    void StartEvent(event::EventLoaderTask& task) override;
    void UpdateEvent(const qx::Timestep& step) override;
    // Also rearms the first sample: the car's jump back to the start line
    // after a restart is not distance driven.
    void Reset() override;

private:
    bool m_FirstSample = true;
    float m_LastPosition[3] = {0.0f, 0.0f, 0.0f};
};

// The career's points.
template <int L>
class BountyAchievement : public FloatingPointAchievement<int, L> {
public:
    using FloatingPointAchievement<int, L>::FloatingPointAchievement;
    void UpdateProgression() override;
    // Raises the career's points to the next level's requirement, never
    // lowers them.
    void GrantLevel() override;
};

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
