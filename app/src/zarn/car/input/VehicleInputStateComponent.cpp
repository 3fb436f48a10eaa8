/*
 * Keeps a car's control values in one float array indexed by InputType and checks what goes in. A
 * single write and the whole-state SetInputs both end in SetInput, the one place where index and
 * finiteness are tested, so after the constructor has zeroed the array it holds finite numbers
 * only. GetInputs copies the array out by field without a check, because its indices are constants
 * in range. A refused call logs to g_Warn and leaves the array as it was.
 */
#include "zarn/car/input/VehicleInputStateComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/log/Guard.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

namespace {

qx::log::LogBuffer g_Warn("Car/VehicleInputStateComponent/warn", &qx::log::warn, true, false);

// InputType is an int underneath, so a cast can bring in any number and both ends are tested: 5
// passes, 6 and -1 do not.
bool IsValidInput(VehicleInputStateComponent::InputType input)
{
    return input >= 0 && input < VehicleInputStateComponent::kInputCount;
}

}  // namespace

VehicleInputStateComponent::VehicleInputStateComponent()
{
    // m_Inputs has no initialiser of its own; without this call the floats would be indeterminate
    // until each had been written.
    ResetInput();
}

VehicleInputStateComponent::~VehicleInputStateComponent() {}

const cs::ComponentType* VehicleInputStateComponent::Type()
{
    return cs::DefineComponentType<VehicleInputStateComponent>(L"VehicleInputStateComponent", Component::Type(),
                                                                &Create, &Deserialize);
}

const cs::ComponentType* VehicleInputStateComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> VehicleInputStateComponent::Create()
{
    return cs::component_ptr<cs::Component>(new VehicleInputStateComponent());
}

void VehicleInputStateComponent::Deserialize(const cs::component_ptr<cs::Component>&, const qx::serialization::Object&,
                                             cs::SceneDeserializer&)
{
}

float VehicleInputStateComponent::GetInput(InputType input) const
{
    QX_FAIL_COND_V(!IsValidInput(input), g_Warn, 0.0f, "input " << static_cast<int>(input));
    return m_Inputs[input];
}

void VehicleInputStateComponent::SetInput(InputType input, float value)
{
    QX_FAIL_COND(!IsValidInput(input), g_Warn, "input " << static_cast<int>(input));
    // A NaN reaching the wheels would poison the body's velocities for good.
    QX_FAIL_NOT_FINITE(g_Warn, value);
    m_Inputs[input] = value;
}

void VehicleInputStateComponent::ResetInput()
{
    for (float& input : m_Inputs)
        input = 0.0f;
}

multiplayer::InputState VehicleInputStateComponent::GetInputs() const
{
    // Fields are matched by name, so InputState need not keep its members in InputType order.
    multiplayer::InputState inputs;
    inputs.steering = m_Inputs[kSteeringAngle];
    inputs.throttle = m_Inputs[kThrottle];
    inputs.brake = m_Inputs[kBrake];
    inputs.handbrake = m_Inputs[kHandbrake];
    inputs.reverse = m_Inputs[kReverse];
    inputs.driftFactor = m_Inputs[kDriftFactor];
    return inputs;
}

void VehicleInputStateComponent::SetInputs(const multiplayer::InputState& inputs)
{
    // Each call is checked alone, so the state can end up mixed: with an infinite brake the old
    // brake stays beside five new values.
    SetInput(kThrottle, inputs.throttle);
    SetInput(kBrake, inputs.brake);
    SetInput(kHandbrake, inputs.handbrake);
    SetInput(kReverse, inputs.reverse);
    SetInput(kSteeringAngle, inputs.steering);
    SetInput(kDriftFactor, inputs.driftFactor);
}

}  // namespace car
}  // namespace zarn
