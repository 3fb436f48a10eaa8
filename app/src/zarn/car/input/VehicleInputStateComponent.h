#pragma once
// The six control values through which whatever steers a car (the player's
// controller, an assist, the AI, the remote side of a two-player race, a
// cutscene) talks to the car simulation. Controllers write them once per
// fixed step before the car is stepped; the raycast car, the engine, the
// brake lights and the wheel effects read them. A plain holder: no update
// of its own and no keys in the prefab data.
//
// Values are stored as given: the readers clamp where they need to (a drift
// factor of 2 stays 2 here). Only an index outside the six inputs, or a
// value that is not a number, is refused with a line on
// "Car/VehicleInputStateComponent/warn".
//
// The six are one value too, multiplayer::InputState: what a controller
// hands on of its car and what the remote copy is given back.
//
// Game thread only; written and read within the same fixed step.

#include "qx/componentsold/Component.h"
#include "zarn/car/sync/InputState.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace car {

class VehicleInputStateComponent : public qx::componentsold::Component {
public:
    enum InputType : int {
        kThrottle = 0,  // 0 to 1
        kBrake = 1,  // 0 to 1; the car body only asks whether it is above 0
        kHandbrake = 2,  // 0 to 1
        kReverse = 3,  // 0 to 1; any non-zero value selects reverse drive
        kSteeringAngle = 4,  // signed degrees, positive turns left
        kDriftFactor = 5,  // 0 to 1
    };
    static constexpr int kInputCount = 6;

    // All six inputs 0: an uncontrolled car coasts.
    VehicleInputStateComponent();
    ~VehicleInputStateComponent() override;

    // "VehicleInputStateComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // A car prefab only lists the component: nothing is read.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // The current value; 0 for an index outside the six (refused).
    float GetInput(InputType input) const;
    // Stores the value unchanged (no clamping, no event). An index outside
    // the six, or a NaN or infinite value, is refused and nothing changes.
    void SetInput(InputType input, float value);
    // All six to 0; a controller calls it when it is switched off.
    void ResetInput();

    // The six as one value.
    multiplayer::InputState GetInputs() const;
    // Each of the six as SetInput stores it, in InputType order: a value
    // that is not a number is refused alone and the others still change.
    void SetInputs(const multiplayer::InputState& inputs);

private:
    float m_Inputs[kInputCount];
};

}  // namespace car
}  // namespace zarn
