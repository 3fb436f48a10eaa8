/*
 * Keeps a running time in seconds that Update moves up or down by the length of the step while
 * m_Running is set. The flags are read afresh on each tick, so a mode can start, stop or turn the
 * clock between two ticks.
 */
#include "zarn/event/race/TimerComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/log/Guard.h"
#include "zarn/event/records/EventLog.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

const wchar_t* const TimerComponent::kUpdateLayerName = L"RaceRuleChecker";

TimerComponent::TimerComponent() : UpdateComponent(kUpdateLayerName) {}

TimerComponent::~TimerComponent() {}

const cs::ComponentType* TimerComponent::Type()
{
    // Made in code only: no create or deserialize function.
    return cs::DefineComponentType<TimerComponent>(L"TimerComponent", UpdateComponent::Type(), nullptr, nullptr);
}

const cs::ComponentType* TimerComponent::GetType() const
{
    return Type();
}

void TimerComponent::SetSeconds(float seconds)
{
    // Returns before the assignment, so the earlier time stays.
    QX_FAIL_NOT_FINITE(g_EventWarn, seconds);
    m_Seconds = seconds;
}

void TimerComponent::Update(const qx::Timestep& step)
{
    if (!m_Running)
        return;
    // A step of 16 ms moves the clock by 0.016 s; a count-down at 0.010 then reads -0.006.
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    if (m_CountingDown)
        m_Seconds -= seconds;
    else
        m_Seconds += seconds;
}

}  // namespace event
}  // namespace zarn
