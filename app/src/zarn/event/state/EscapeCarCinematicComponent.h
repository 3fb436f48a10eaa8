#pragma once
// A car getting away at the end of a chase: every other car is switched
// off, the ambient traffic removed, the escaping car (its state's target)
// drives on under its cutscene controller followed by a road camera, and the
// engine sounds fade out; they are back at full volume when it finishes,
// whatever state comes next. One made in code runs 2 seconds.
//
// The road camera belongs to the camera controller manager once handed
// over; the next state chooses its own camera.
//
// Game thread only. Scene data: "TriggerTime", float seconds (0).

#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"

namespace zarn {
namespace event {
namespace state {

class EscapeCarCinematicComponent : public TimedCallbackComponent {
public:
    static constexpr float kDefaultTriggerSeconds = 2.0f;
    // The escaping local car: enabled, under its active cutscene
    // controller, dynamic body in collision group 2.
    static constexpr RaceComponent::DriverStateMod kEscapingState = 0x1991;
    // Every other car: off, its controller inactive.
    static constexpr RaceComponent::DriverStateMod kOffState = 0x2002;
    static constexpr RaceComponent::TrafficState kTrafficOff = 4;
    static const wchar_t* const kEngineSoundCategory;  // "sounds/in_game/engine"
    static constexpr float kEngineFadeSpeed = 2.0f;
    // The road camera's drift (m/s) and its longest lag behind the car (m).
    static constexpr float kCameraAlongSpeed = 0.1f;
    static constexpr float kCameraLateralSpeed = 0.1f;
    static constexpr float kCameraMaxFollowMetres = 60.0f;

    EscapeCarCinematicComponent();
    ~EscapeCarCinematicComponent() override;

    // "EscapeCarCinematicComponent", parent "TimedCallbackComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Calls LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    void OnActivate() override;
    void OnFinish() override;
};

}  // namespace state
}  // namespace event
}  // namespace zarn
