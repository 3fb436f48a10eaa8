/*
 * Answers the camera views' questions about a car by forwarding each one to the raycast car, its
 * engine, its input state or its driver. Nothing is cached, so an answer is the simulation's value
 * at the moment of the call. The links on the way are checked first and a missing one yields 0 or
 * false, so the views can ask without knowing which parts exist.
 */
#include "zarn/car/effects/CameraCarComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/powerups/ids/PowerUpID.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;

// The views number the inputs as the input state does; GetInput hands the
// number on.
static_assert(static_cast<int>(cameras::ICameraCar::kInputThrottle) == VehicleInputStateComponent::kThrottle &&
                  static_cast<int>(cameras::ICameraCar::kInputBrake) == VehicleInputStateComponent::kBrake &&
                  static_cast<int>(cameras::ICameraCar::kInputHandbrake) == VehicleInputStateComponent::kHandbrake &&
                  static_cast<int>(cameras::ICameraCar::kInputReverse) == VehicleInputStateComponent::kReverse,
              "the views' input numbers are the input state's");

CameraCarComponent::CameraCarComponent(const cs::component_ptr<RaycastCarComponent>& car,
                                       const boost::weak_ptr<const RaycastDriver>& driver)
    : m_Car(car), m_Driver(driver)
{
}

CameraCarComponent::~CameraCarComponent() = default;

const cs::ComponentType* CameraCarComponent::Type()
{
    // With neither a create nor a deserialize function registered, an instance gets its car and
    // driver through the constructor alone.
    return cs::DefineComponentType<CameraCarComponent>(L"CameraCarComponent", cs::Component::Type(), nullptr,
                                                       nullptr);
}

const cs::ComponentType* CameraCarComponent::GetType() const
{
    return Type();
}

float CameraCarComponent::GetForwardSpeed() const
{
    return m_Car ? m_Car->GetForwardSpeed() : 0.0f;
}

float CameraCarComponent::GetScaledMaxSpeed() const
{
    return m_Car ? m_Car->GetMaxSpeed() : 0.0f;
}

bool CameraCarComponent::IsChangingGear() const
{
    // A car may have no engine; the checks run left to right and stop before a null pointer is
    // used.
    return m_Car && m_Car->GetEngine() && m_Car->GetEngine()->IsChangingGear();
}

bool CameraCarComponent::IsNitroActive() const
{
    return m_Car && m_Car->GetEngine() && m_Car->GetEngine()->IsNitroActive();
}

bool CameraCarComponent::IsOverdriveActive() const
{
    return m_Car && m_Car->GetEngine() && m_Car->GetEngine()->IsOverdriveActive();
}

float CameraCarComponent::GetInput(Input input) const
{
    // The range test comes before the cast below, so no number outside throttle to reverse reaches
    // the input state.
    if (!m_Car || !m_Car->GetInputState() || input < kInputThrottle || input > kInputReverse)
        return 0.0f;
    return m_Car->GetInputState()->GetInput(static_cast<VehicleInputStateComponent::InputType>(input));
}

bool CameraCarComponent::IsOffroad() const
{
    return m_Car && m_Car->IsOffroad();
}

bool CameraCarComponent::IsDriverAffectedBySpikeStrip() const
{
    // The lock keeps the driver alive for the length of the query; once the driver is gone it
    // gives null and the answer is false.
    const boost::shared_ptr<const RaycastDriver> driver = m_Driver.lock();
    return driver && driver->IsPowerUpEffectActive(powerups::SpikeStrip);
}

}  // namespace car
}  // namespace zarn
