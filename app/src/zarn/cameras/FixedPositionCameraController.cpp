/*
 * Computes a car-mounted eye pose and a speed-driven field of view. SetCarActor caches the car's
 * components and top speed; each OnUpdate turns the current speed into a target angle, advances
 * the spring toward it, then takes the pose from the car's transform. The spring's state carries
 * over between updates and is not reset when the car changes.
 */
#include "zarn/cameras/FixedPositionCameraController.h"

#include <algorithm>

#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/cameras/CarComponents.h"
#include "zarn/cameras/ICameraCar.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace cameras {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

FixedPositionCameraController::FixedPositionCameraController()
    : offset(0.0f, 0.0f, 0.0f),
      extraOffset(0.0f, 0.0f, 0.0f),
      maxSpeed(0.0f),
      fovStiffness(100.0f),
      fovDamping(20.0f),
      fovVelocity(0.0f),
      fov(60.0f),
      fovTarget(60.0f),
      fovVelocityMax(0.0f),
      fovVelocityMin(0.0f),
      limitFovVelocity(false),
      maxFov(75.0f),
      minFov(60.0f),
      clampFovTarget(true)
{
}

FixedPositionCameraController::~FixedPositionCameraController() = default;

void FixedPositionCameraController::SetCarActor(const boost::shared_ptr<cs::Actor>& actor)
{
    const CarComponents found = CarComponents::Find(actor);
    carTransform = found.transform;
    rigidBody = found.rigidBody;
    car = found.car;
    // Read once here rather than on each update.
    maxSpeed = car ? car->GetScaledMaxSpeed() : 0.0f;
}

bool FixedPositionCameraController::OnEvent(const qx::Event& /*event*/)
{
    return false;
}

void FixedPositionCameraController::OnUpdate(const qx::Timestep& step)
{
    if (!carTransform)
        return;
    const float dt = step.GetSeconds();

    // Without a top speed the view stays at its field of view at rest
    // rather than dividing by zero.
    float t = 0.0f;
    if (rigidBody && maxSpeed > 0.0f) {
        const float s = Vectormath::Aos::length(rigidBody->GetLinearVelocity()) / maxSpeed;
        t = s < 1.0f ? s : 1.0f;
    }
    // With the default limits, half of top speed gives 60 + 0.5 * 15 = 67.5 degrees.
    fovTarget = std::min(minFov + t * (maxFov - minFov), maxFov);
    if (clampFovTarget)
        fovTarget = std::max(fovTarget, minFov);

    // Velocity advances first and fov then uses the new value: at rest at 60 with target 75, a
    // 0.016 s step gives velocity 24 and fov 60.384.
    fovVelocity += dt * (-fovDamping * fovVelocity - fovStiffness * (fov - fovTarget));
    // Both limits start at 0, so they must be set before the flag is turned on, or fov stops
    // moving.
    if (limitFovVelocity)
        fovVelocity = std::min(std::max(fovVelocity, fovVelocityMin), fovVelocityMax);
    fov += fovVelocity * dt;
    fovy = fov;

    rotation = carTransform->GetLocalRotation();
    position = carTransform->TransformPoint(offset + extraOffset);
}

}  // namespace cameras
}  // namespace zarn
