/*
 * Adds up frame time in seconds and finishes the component once the total passes the trigger time.
 * The trigger comes from SetTriggerTime or from scene data, and LoadData replaces whatever was set
 * before it.
 */
#include "zarn/event/state/TimedCallbackComponent.h"

#include "qx/log/Guard.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Object.h"
#include "zarn/event/race/EventStateLog.h"

namespace zarn {
namespace event {
namespace state {

TimedCallbackComponent::TimedCallbackComponent() : m_CurrentTime(0.0f), m_TriggerTime(kDefaultTriggerSeconds) {}

TimedCallbackComponent::~TimedCallbackComponent() = default;

const qx::componentsold::ComponentType* TimedCallbackComponent::Type()
{
    return qx::componentsold::DefineComponentType<TimedCallbackComponent>(
        L"TimedCallbackComponent", CinematicComponent::Type(), &Create, &Deserialize);
}

const qx::componentsold::ComponentType* TimedCallbackComponent::GetType() const
{
    return Type();
}

qx::componentsold::component_ptr<qx::componentsold::Component> TimedCallbackComponent::Create()
{
    return qx::componentsold::component_ptr<qx::componentsold::Component>(new TimedCallbackComponent());
}

void TimedCallbackComponent::Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                                         const qx::serialization::Object& record,
                                         qx::componentsold::SceneDeserializer& deserializer)
{
    if (const qx::componentsold::component_ptr<TimedCallbackComponent> timed =
            qx::componentsold::component_ptr_cast<TimedCallbackComponent>(component))
        timed->LoadData(deserializer, record);
}

// A non-finite time is refused with a warning and the earlier trigger time stays, unlike in
// LoadData, which falls back to 0.
void TimedCallbackComponent::SetTriggerTime(float seconds)
{
    QX_FAIL_COND(!qx::IsFinite(seconds), warn, "TimedCallbackComponent: trigger time " << seconds << " refused");
    m_TriggerTime = seconds;
}

void TimedCallbackComponent::LoadData(qx::componentsold::ISceneLookup&, const qx::serialization::Object& record)
{
    const float seconds = record.Get<float>(L"TriggerTime", 0.0f);
    // NaN has to be caught here: comparing against it is false for every time, so the component
    // would never finish.
    if (!qx::IsFinite(seconds)) {
        QX_LOG(warn) << "TimedCallbackComponent: TriggerTime is " << seconds << "; read as 0\n";
        m_TriggerTime = 0.0f;
        return;
    }
    m_TriggerTime = seconds;
}

void TimedCallbackComponent::OnFrameUpdate(const qx::Timestep& step)
{
    InternalAdvance(step);
}

void TimedCallbackComponent::InternalAdvance(const qx::Timestep& step)
{
    m_CurrentTime += static_cast<float>(step.GetMilliseconds()) * qx::Timestep::kSecondsPerMillisecond;
    // The test is strict: a total equal to the trigger does not finish yet. With a trigger of 0, a
    // first step of 0 ms changes nothing and the first step of 1 ms or more finishes.
    if (m_CurrentTime > m_TriggerTime)
        Finish();
}

}  // namespace state
}  // namespace event
}  // namespace zarn
