#pragma once
// A cinematic step that finishes once its trigger time has passed, counted
// in frame updates from its activation: the race's delayed event
// description, the modes' pauses before a state change. One made in code
// waits 1 second until told otherwise; one read from scene data without
// "TriggerTime" waits 0 and finishes on its first update with a non-zero
// step.
//
// Game thread only. Scene data: "TriggerTime", float seconds (0).

#include "zarn/event/state/CinematicComponent.h"

namespace zarn {
namespace event {
namespace state {

class TimedCallbackComponent : public CinematicComponent {
public:
    static constexpr float kDefaultTriggerSeconds = 1.0f;

    TimedCallbackComponent();
    ~TimedCallbackComponent() override;

    // "TimedCallbackComponent", parent "CinematicComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Calls LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // A trigger that is not a finite number is refused with a log line.
    virtual void SetTriggerTime(float seconds);
    virtual float GetCurrentTime() const { return m_CurrentTime; }
    float GetTriggerTime() const { return m_TriggerTime; }

    // "TriggerTime"; absent, unreadable or not finite reads 0.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    void OnActivate() override { m_CurrentTime = 0.0f; }
    void OnFrameUpdate(const qx::Timestep& step) override;
    float GetDurationSecs() const override { return m_TriggerTime; }

protected:
    // Advances the clock and finishes once it is strictly past the trigger.
    void InternalAdvance(const qx::Timestep& step);
    void InternalSetCurrentTime(float seconds) { m_CurrentTime = seconds; }

private:
    float m_CurrentTime;
    float m_TriggerTime;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
