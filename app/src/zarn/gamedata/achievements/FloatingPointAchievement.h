#pragma once
// An achievement over a measured value of type T (float seconds or km/h,
// double metres, int career points) with L levels, and its five kinds.

#include <cmath>
#include <functional>
#include <limits>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/serialization/Database.h"
#include "zarn/gamedata/achievements/AchievementLogic.h"
#include "zarn/gamedata/achievements/LevelPayment.h"
#include "zarn/gamedata/achievements/LevelTable.h"
#include "zarn/gamedata/records/CareerPoints.h"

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

// What the measuring kinds read of the race being run: the player's car,
// its gadgets and the race's state. The source the application installs
// through SetRaceProbeSource makes one per race as the race loads; every
// answer is for the player driver.
class RaceProbe {
public:
    virtual ~RaceProbe() {}
    // False once the player driver is gone; nothing else is asked then.
    virtual bool HasDriver() const = 0;
    virtual bool IsInRaceState() const = 0;
    virtual bool IsInTutorial() const = 0;
    virtual bool IsNitroActive() const = 0;
    virtual bool HasWheelOnGround() const = 0;
    // The driver's speed in its own units, before the speed scale.
    virtual float GetSpeed() const = 0;
    virtual float GetSpeedScale() const = 0;
    virtual void GetCarPosition(float (&position)[3]) const = 0;
};

using RaceProbeSource = std::function<boost::shared_ptr<RaceProbe>(event::EventLoaderTask&)>;

// Replaces the source StartEvent asks for the race being loaded; without
// one the kinds measure nothing.
void SetRaceProbeSource(const RaceProbeSource& source);
boost::shared_ptr<RaceProbe> MakeRaceProbe(event::EventLoaderTask& task);

template <typename T, int L>
class FloatingPointAchievement : public AchievementLogic {
public:
    FloatingPointAchievement(IAchievementOwner* owner, CareerType::CareerType career,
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
    void SetSuccessCount(float x) override { m_Value = InternalClamp(static_cast<double>(x)); }
    // The race the next updates measure; StartEvent passes the probe of the
    // race being loaded.
    virtual void StartRace(const boost::shared_ptr<RaceProbe>& race) { m_Race = race; }

    T GetValue() const { return m_Value; }
    T GetCommittedValue() const { return m_CommittedValue; }

protected:
    T m_Value;
    T m_CommittedValue;
    LevelTable<T, L> m_Table;
    powerups::PowerUpManager* m_PowerUpManager;
    boost::weak_ptr<car::RaycastDriver> m_Driver;
    event::RaceComponent* m_RaceComponent;
    boost::shared_ptr<RaceProbe> m_Race;

    // A damaged save or a NaN must not become the live value: negative and
    // NaN read as 0, and a value beyond T is held at T's largest.
    static T InternalClamp(double x)
    {
        if (!(x >= 0.0))
            return T();
        const double most = static_cast<double>(std::numeric_limits<T>::max());
        return x >= most ? std::numeric_limits<T>::max() : static_cast<T>(x);
    }
    bool InternalDriverAlive() const { return m_Race && m_Race->HasDriver(); }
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
    void StartRace(const boost::shared_ptr<RaceProbe>& race) override;
    void Reset() override;

    bool IsDrifting() const { return m_IsDrifting; }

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
    void StartRace(const boost::shared_ptr<RaceProbe>& race) override;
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

template <typename T, int L>
void FloatingPointAchievement<T, L>::Initialize(qx::serialization::Object achievements)
{
    AchievementLogic::Initialize(achievements);
    Reset();
}

template <typename T, int L>
void FloatingPointAchievement<T, L>::StartEvent(event::EventLoaderTask& task)
{
    StartRace(MakeRaceProbe(task));
}

template <typename T, int L>
void FloatingPointAchievement<T, L>::Commit()
{
    const int before = m_Table.GetThresholdLevel(m_CommittedValue);
    const int after = m_Table.GetThresholdLevel(m_Value);
    PayLevels(*this, m_Table, before, after);
    if (after > before && m_Owner)
        m_Owner->AchievementReached(*this);
    m_CommittedValue = m_Value;
    if (!m_Data.IsNull())
        m_Data.Set(qx::String(L"Value"), m_Value);
}

template <typename T, int L>
void FloatingPointAchievement<T, L>::Reset()
{
    const T stored = m_Data.IsNull() ? T() : m_Data.template Get<T>(qx::String(L"Value"), T());
    m_Value = InternalClamp(static_cast<double>(stored));
    m_CommittedValue = m_Value;
}

template <int L>
void NitrousAchievement<L>::UpdateEvent(const qx::Timestep& step)
{
    if (this->m_Race && this->m_Race->IsNitroActive())
        this->m_Value += static_cast<float>(step.GetMilliseconds()) * 0.001f;
}

template <int L>
bool DriftAchievement<L>::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == 1066)
        m_IsDrifting = true;
    else if (event.GetEventId() == 1067)
        m_IsDrifting = false;
    return false;
}

template <int L>
void DriftAchievement<L>::UpdateEvent(const qx::Timestep& step)
{
    if (this->InternalDriverAlive() && m_IsDrifting)
        this->m_Value += static_cast<float>(step.GetMilliseconds()) * 0.001f;
}

template <int L>
void DriftAchievement<L>::StartEvent(event::EventLoaderTask& task)
{
    FloatingPointAchievement<float, L>::StartEvent(task);
}

template <int L>
void DriftAchievement<L>::StartRace(const boost::shared_ptr<RaceProbe>& race)
{
    FloatingPointAchievement<float, L>::StartRace(race);
    m_IsDrifting = false;
}

template <int L>
void DriftAchievement<L>::Reset()
{
    FloatingPointAchievement<float, L>::Reset();
    m_IsDrifting = false;
}

template <int L>
void TopSpeedAchievement<L>::UpdateEvent(const qx::Timestep&)
{
    const boost::shared_ptr<RaceProbe>& race = this->m_Race;
    if (!race || race->IsInTutorial() || !race->HasDriver() || !race->IsInRaceState() || !race->HasWheelOnGround())
        return;
    const float scale = race->GetSpeedScale();
    const float speed = race->GetSpeed() / scale * 3.6f;
    // A zero or broken scale gives no speed worth keeping.
    if (std::isfinite(speed) && speed > this->m_Value)
        this->m_Value = speed;
}

template <int L>
void DistanceAchievement<L>::StartEvent(event::EventLoaderTask& task)
{
    FloatingPointAchievement<double, L>::StartEvent(task);
}

template <int L>
void DistanceAchievement<L>::StartRace(const boost::shared_ptr<RaceProbe>& race)
{
    FloatingPointAchievement<double, L>::StartRace(race);
    m_FirstSample = true;
}

template <int L>
void DistanceAchievement<L>::UpdateEvent(const qx::Timestep&)
{
    if (!this->InternalDriverAlive() || !this->m_Race->IsInRaceState())
        return;
    float position[3] = {0.0f, 0.0f, 0.0f};
    this->m_Race->GetCarPosition(position);
    if (m_FirstSample) {
        m_FirstSample = false;
    } else {
        const float dx = position[0] - m_LastPosition[0];
        const float dz = position[2] - m_LastPosition[2];
        const float squared = dx * dx + dz * dz;
        if (std::isfinite(squared))
            this->m_Value += std::sqrt(static_cast<double>(squared));
    }
    for (int k = 0; k < 3; ++k)
        m_LastPosition[k] = position[k];
}

template <int L>
void DistanceAchievement<L>::Reset()
{
    FloatingPointAchievement<double, L>::Reset();
    m_FirstSample = true;
}

template <int L>
void BountyAchievement<L>::UpdateProgression()
{
    qx::serialization::Database* database = this->m_Data.GetDatabase();
    if (database)
        this->m_Value = ClampCareerPoints(ReadCareerPoints(database->GetRoot(), this->m_Career));
}

template <int L>
void BountyAchievement<L>::GrantLevel()
{
    if (this->m_Value >= this->m_Table.GetRequirement(L))
        return;
    qx::serialization::Database* database = this->m_Data.GetDatabase();
    if (!database)
        return;
    const int next = this->m_Table.GetRequirement(this->m_Table.GetThresholdLevel(this->m_Value) + 1);
    qx::serialization::Object root = database->GetRoot();
    if (next > 0 && ReadCareerPoints(root, this->m_Career) < static_cast<uint32_t>(next))
        root.Set(this->m_Career == CareerType::Racer ? qx::String(L"RacerCareerPoints") : qx::String(L"CopCareerPoints"),
                 static_cast<unsigned int>(next));
}

}  // namespace achievements
}  // namespace gamedata
}  // namespace zarn
