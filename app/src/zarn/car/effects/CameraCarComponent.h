#pragma once
// What the views of the player's car read of its simulation, answered from
// the car actor's raycast car: its speeds, its engine's gears, nitro and
// overdrive, its inputs, the ground under its wheels and whether its driver
// suffers a spike strip. The views find it among the car actor's own
// components; the race loader adds it to the player's car.
//
// Made in code only. Thread: the game thread, like the views that read it;
// it holds no state of its own beyond the car it reads.

#include <boost/weak_ptr.hpp>

#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/cameras/ICameraCar.h"

namespace zarn {
namespace car {

class RaycastCarComponent;
class RaycastDriver;

class CameraCarComponent : public qx::componentsold::Component, public cameras::ICameraCar {
public:
    // Every answer is 0 or false while the car is null or has gone; the
    // spike strip's while the driver is.
    CameraCarComponent(const qx::componentsold::component_ptr<RaycastCarComponent>& car,
                       const boost::weak_ptr<const RaycastDriver>& driver);
    ~CameraCarComponent() override;

    // "CameraCarComponent": made in code only.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    // cameras::ICameraCar.
    float GetForwardSpeed() const override;
    float GetScaledMaxSpeed() const override;
    bool IsChangingGear() const override;
    bool IsNitroActive() const override;
    bool IsOverdriveActive() const override;
    // An input outside the four of ICameraCar is 0.
    float GetInput(Input input) const override;
    bool IsOffroad() const override;
    bool IsDriverAffectedBySpikeStrip() const override;

private:
    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    // Weak: the driver holds the car actor, which holds this component.
    boost::weak_ptr<const RaycastDriver> m_Driver;
};

}  // namespace car
}  // namespace zarn
