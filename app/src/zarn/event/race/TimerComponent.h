#pragma once
// The race's clock as the HUD shows it: seconds counted up, or down, while
// the mode lets it run. Nothing stops a count-down at zero; the mode reads
// the end and stops it. Made in code only (no scene data), ticked in the
// update layer "RaceRuleChecker" on the game thread.

#include "general/components/UpdateComponent.h"

namespace zarn {
namespace event {

class TimerComponent : public general::components::UpdateComponent {
public:
    static const wchar_t* const kUpdateLayerName;  // "RaceRuleChecker"

    TimerComponent();
    ~TimerComponent() override;

    // "TimerComponent", under the update component's type; no create or
    // deserialize function.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    float GetSeconds() const { return m_Seconds; }
    // A non-finite value is refused with a log line (the HUD prints it).
    void SetSeconds(float seconds);

    void Update(const qx::Timestep& step) override;

    // Set directly by the race modes.
    float m_Seconds = 0.0f;
    bool m_Running = false;
    bool m_CountingDown = false;
};

}  // namespace event
}  // namespace zarn
