#pragma once
// A view fixed to the car body: the eye sits at a point in car space and
// turns with the car, and the field of view widens with speed through a
// critically damped spring. The bonnet and bumper views build on it.
//
// Held by boost::shared_ptr by the race and the camera manager; game thread
// only.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraController.h"

namespace qx {
namespace componentsold {
class Actor;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace physics {
class RigidBodyComponent;
}

namespace cameras {

class ICameraCar;

class FixedPositionCameraController : public CameraController {
public:
    FixedPositionCameraController();
    ~FixedPositionCameraController() override;

    // Follows the actor: its own transform and rigid body, and the
    // component that reports the car's simulation (each null when absent);
    // maxSpeed is the engine's top speed then (0 without one). A null actor
    // lets the view go of its car.
    void SetCarActor(const boost::shared_ptr<qx::componentsold::Actor>& actor);

    bool OnEvent(const qx::Event& event) override;
    // Nothing without a car transform.
    void OnUpdate(const qx::Timestep& step) override;

    // Eye position in car space (the subclasses write it every frame from
    // the tuning table) and a fixed addition to it.
    Vectormath::Aos::Vector3 offset;
    Vectormath::Aos::Vector3 extraOffset;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> carTransform;
    float maxSpeed;  // metres per second
    // The field-of-view spring (degrees, degrees per second).
    float fovStiffness;
    float fovDamping;
    float fovVelocity;
    float fov;
    float fovTarget;
    float fovVelocityMax;
    float fovVelocityMin;
    bool limitFovVelocity;
    float maxFov;  // at top speed
    float minFov;  // at rest
    bool clampFovTarget;
    qx::componentsold::component_ptr<ICameraCar> car;
    qx::componentsold::component_ptr<physics::RigidBodyComponent> rigidBody;
};

}  // namespace cameras
}  // namespace zarn
