#pragma once
// The animated cutscene as a race intro: its animated cars come out of it
// at the exit speed, and when it ends the in-game camera comes back, by a
// cross-fade shortly before the end when asked for and the chase camera is
// the in-game view, otherwise by a snap at the end.
//
// Game thread only. Scene data: those of "AnimatedCutsceneComponent", then
// "ExitSpeed" (km/h, 0: the player's own speed for its cars).

#include "zarn/event/state/AnimatedCutsceneComponent.h"

namespace zarn {
namespace event {
namespace state {

class AnimatedIntroComponent : public AnimatedCutsceneComponent {
public:
    // The cross-fade ends this long before the animation, seconds.
    static constexpr float kFadeLeadSeconds = 0.05f;

    AnimatedIntroComponent();
    ~AnimatedIntroComponent() override;

    // "AnimatedIntroComponent", parent "AnimatedCutsceneComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Calls LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;
    void OnActivate() override;
    void OnFixedUpdate(const qx::Timestep& step) override;

    // m/s; a speed that is not a finite number is refused with a log line.
    void SetExitSpeed(float metresPerSecond);
    float GetExitSpeed() const { return m_ExitSpeed; }

private:
    float m_ExitSpeed;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
