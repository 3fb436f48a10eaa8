/*
 * Banks points while a feat runs and pays them in one sum when it ends. The triggered flag doubles
 * as the running flag, so OnUpdate and OnEndAction do nothing unless OnBeginAction came first.
 */
#include "zarn/driveractions/DriverActionAccumulative.h"

#include "zarn/driveractions/DriverActionManager.h"

namespace zarn {
namespace driveractions {

void DriverActionAccumulative::OnBeginAction()
{
    if (IsTriggered())
        return;
    SetTriggered(true);
    m_ElapsedTime = 0.0f;
    m_IterationTimer = 0.0f;
    m_AccumulatedPoints = 0;
}

void DriverActionAccumulative::OnUpdate(const qx::Timestep& step)
{
    if (!IsTriggered())
        return;
    const float seconds = step.GetSeconds();
    m_ElapsedTime += seconds;
    m_IterationTimer += seconds;
    const float interval = GetPointsIterationTime();
    // One interval a frame at most, even after a long frame.
    if (m_IterationTimer >= interval) {
        // Keeps the remainder: with an interval of 1 s, two steps of 0.75 s bank once and leave
        // 0.5 s.
        m_IterationTimer -= interval;
        if (const boost::shared_ptr<DriverActionManager> manager = GetManager())
            manager->ResetComboTimer();
        m_AccumulatedPoints += GetPointsToAward();
    }
}

void DriverActionAccumulative::OnEndAction()
{
    if (!IsTriggered())
        return;
    // Cleared before paying, so a later end, such as the race ending, cannot pay twice.
    ClearTriggered();
    if (m_AccumulatedPoints <= 0)
        return;
    const boost::shared_ptr<DriverActionManager> manager = GetManager();
    if (!manager)
        return;
    if (!IsCountedInCombo()) {
        SetCountedInCombo(true);
        manager->IncreaseComboMultiplier();
    }
    manager->ResetComboTimer();
    // The multiplier at the end applies to the whole bank.
    manager->AddPoints(m_AccumulatedPoints);
}

}  // namespace driveractions
}  // namespace zarn
