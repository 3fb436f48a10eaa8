// The car step and the per-wheel force step of RaycastCarComponent.

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/math/math.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastCarLog.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/events/DriverGroundEvents.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/physics/SingleAxisConstraint.h"

namespace zarn {
namespace car {

qx::log::LogBuffer g_RaycastCarWarn("Car/RaycastCarComponent/warn", &qx::log::warn, true, false);

using qx::componentsold::Actor;
using qx::componentsold::transforms::TransformComponent;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Input = VehicleInputStateComponent;

namespace {

constexpr float kStepDegreesToRadians = 0.017453294f;
// The factor the tyre model was tuned with, kept to the last bit.
constexpr float kRadiansToDegrees = 57.2957763671875f;
constexpr float kPi = 3.14159265358979323846f;
// Wheel steering, degrees either way.
constexpr float kMaxWheelSteering = 180.0f;
// Tangential contact speed squared (m^2/s^2) above which the tyre grips by
// its friction curve; below it the wheel simply stops sliding.
constexpr float kGripSpeedSquared = 9.0f;
// Share of the impulse that would stop a sideways slide taken per second.
constexpr float kSlideLimitShare = 0.2f;
// Gravity the wheel load is reckoned with, m/s^2.
constexpr float kLoadGravity = 10.0f;
// Suspension rates are per kilonewton of the authored values.
constexpr float kSuspensionForceScale = 1000.0f;
// The suspension direction must face the ground normal at least this much
// for the damper to act.
constexpr float kMinDamperFacing = -0.1f;
constexpr float kFrontHandbrakeGripLoss = 0.1f;
constexpr float kRearHandbrakeGripLoss = 0.8f;
// Handbrake turn: yaw rate per radian of steering at full handbrake.
constexpr float kHandbrakeYawGain = 8.0f;
constexpr float kHandbrakeSlideShare = 0.04f;

float Clamp(float value, float low, float high)
{
    return std::fmin(std::fmax(value, low), high);
}

float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// The lever arm with its height shortened: a wheel's sideways or drive push
// tips the body less than its true contact point would.
Vector3 DampedLever(const Vector3& r, float damping)
{
    return Vector3(r.getX(), r.getY() * (1.0f - damping), r.getZ());
}

}  // namespace

bool RaycastCarComponent::InternalCanStep()
{
    const bool massOk = m_RigidBody->GetMass() > 0.0f;
    if (massOk && m_InputState) {
        m_RefusalLogged = false;
        return true;
    }
    if (!m_RefusalLogged) {
        m_RefusalLogged = true;
        if (!massOk)
            QX_LOG(g_RaycastCarWarn) << "Update: refused, body mass " << m_RigidBody->GetMass() << " of "
                                     << GetDebugID() << "; the car is not stepped\n";
        else
            QX_LOG(g_RaycastCarWarn) << "Update: refused, no input state on " << GetDebugID()
                                     << "; the car is not stepped\n";
    }
    return false;
}

void RaycastCarComponent::Update(const qx::Timestep& step)
{
    if (!m_RigidBody || !m_RigidBody->GetPhysicsWorld())
        return;
    if (!InternalCanStep())
        return;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    physics::RigidBodyComponent& body = *m_RigidBody;
    const float seconds = step.GetSeconds();
    const float mass = body.GetMass();
    const float throttle = m_InputState->GetInput(Input::kThrottle);
    const float steering = m_InputState->GetInput(Input::kSteeringAngle);
    const float driftInput = m_InputState->GetInput(Input::kDriftFactor);

    body.SetDamping(0.0f, m_AngularDamping);
    m_DriftFactor = Clamp(driftInput, 0.0f, 1.0f);

    // The wheels below cast their rays from the body's current pose.
    const Matrix4 pose = body.GetWorldTransform();
    const Vector3 position = pose.getTranslation();
    if (TransformComponent* transform = GetActorPointer()->GetTransformComponent()) {
        const btQuaternion q = body.GetBody()->getWorldTransform().getRotation();
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(Quat(static_cast<float>(q.x()), static_cast<float>(q.y()),
                                         static_cast<float>(q.z()), static_cast<float>(q.w())));
    }
    const Vector3 up = pose.getCol(1).getXYZ();
    const Vector3 back = pose.getCol(2).getXYZ();

    m_ForwardSpeed = -dot(back, body.GetLinearVelocity());
    InternalAddSpeedSample(seconds);
    m_LaunchThrottle = throttle * (1.0f - Clamp(m_ForwardSpeed / kLaunchFadeSpeed, 0.0f, 1.0f));

    Vector3 downforce = up * (-m_DownForceCoefficient * m_ForwardSpeed * m_ForwardSpeed);
    if (downforce.getY() > 0.0f)
        downforce.setY(-downforce.getY());
    body.ApplyImpulse(downforce * seconds);
    const float drag = throttle == 0.0f ? 3.0f * m_DragCoefficient : m_DragCoefficient;
    body.ApplyImpulse(back * (std::fabs(m_ForwardSpeed) * m_ForwardSpeed * drag * seconds));

    // Every wheel first, from one state of the body; then every impulse.
    m_FrontSlipAngle = 0.0f;
    m_RearSlipAngle = 0.0f;
    m_StepSeconds = seconds;
    for (const qx::componentsold::component_ptr<RaycastAxleComponent>& axle : m_Axles) {
        for (RaycastAxleComponent::WheelAttachment& attachment : axle->GetWheelAttachments())
            InternalUpdateWheel(*axle, attachment, step);
    }
    Vector3 suspensionSum(0.0f);
    bool onGround = false;
    for (const qx::componentsold::component_ptr<RaycastAxleComponent>& axle : m_Axles) {
        for (const RaycastAxleComponent::WheelAttachment& attachment : axle->GetWheelAttachments()) {
            if (!attachment.wheel->IsInContact())
                continue;
            onGround = true;
            const Vector3 r = attachment.GetImpulsePosition() - position;
            body.ApplyImpulse(attachment.suspensionImpulse, position + r);
            body.ApplyImpulse(attachment.driveImpulse * m_TractionScale,
                              position + DampedLever(r, tweaks.m_NitroPitchDamping));
            body.ApplyImpulse(attachment.sidewaysImpulse * m_SidewaysGripScale, position + DampedLever(r, m_RollDamping));
            suspensionSum += attachment.suspensionImpulse;
        }
    }
    m_OnGround = onGround;
    if (m_Events) {
        if (onGround)
            m_Events->OnEvent(driveractions::DriverOnGroundEvent());
        else
            m_Events->OnEvent(driveractions::DriverInAirEvent());
    }

    if (m_Engine) {
        m_Engine->SetSpeed(std::fabs(m_ForwardSpeed));
        m_Engine->SetThrottlePosition(throttle);
        m_Engine->SetLaunchThrottle(m_LaunchThrottle);
        m_Engine->Update(step);
    }

    const float handbrake = m_InputState->GetInput(Input::kHandbrake);
    Vector3 torque(0.0f);
    if (driftInput > 0.0f && 1.0f - handbrake > 0.0f) {
        const float share = Clamp(steering / tweaks.m_CarsTurningMaxInputAngle, -1.0f, 1.0f);
        torque += up * (share * m_DriftModeMaxTurningTorque * (1.0f - handbrake) * m_DriftFactor);
    }
    if (handbrake > 0.0f) {
        const Vector3 velocity = body.GetLinearVelocity();
        const float speed = length(velocity);
        const float inverseInertiaY = static_cast<float>(body.GetBody()->getInvInertiaDiagLocal().y());
        if (inverseInertiaY > 0.0f) {
            const float scale = tweaks.m_CarsHandbrakeSpeedScale;
            const float excess = std::fmin(std::fmax(speed - tweaks.m_CarsHandbrakeMinSpeed, 0.0f), scale);
            const float f = Clamp(excess / scale, 0.0f, 1.0f);
            const float steer = Clamp(steering * kStepDegreesToRadians, -kPi / 4.0f, kPi / 4.0f);
            float target = Clamp(handbrake * kHandbrakeYawGain * steer * f, -kPi, kPi);
            if (m_Engine && (m_Engine->IsNitroActive() || m_Engine->IsOverdriveActive()))
                target *= tweaks.m_CarsHandbrakeHandbrakeYawSpeedScale;
            torque += up * ((target - dot(up, body.GetAngularVelocity())) / inverseInertiaY);
            // Slow enough: the held handbrake lets go by itself.
            if (f <= 0.0f)
                m_InputState->SetInput(Input::kHandbrake, 0.0f);
        }
        if (speed > 0.0f) {
            const Vector3 direction = velocity / speed;
            // Little while rolling straight ahead, full while sliding backwards.
            const float factor = std::fmin(1.0f, (0.02f + (dot(back, direction) + 1.0f) * 0.5f) * 1.2f);
            const float j = physics::SingleAxisConstraint::CalculateImpulseMagnitude(body, direction, position);
            if (j != 0.0f)
                body.ApplyImpulse(direction * (j * kHandbrakeSlideShare * m_TractionScale * factor));
        }
    }
    // Turning works as far as the wheels carried the car's weight this step.
    const float carried = Clamp(length(suspensionSum) / (seconds * kLoadGravity * mass), 0.0f, 1.0f);
    body.ApplyTorque(torque * carried);

    if (m_InputState->GetInput(Input::kBrake) > 0.0f) {
        const Vector3 forward = -back;
        const float momentum = mass * dot(forward, body.GetLinearVelocity());
        // The amount is not used: braking takes up to the cap, or all.
        if (momentum != 0.0f)
            body.ApplyImpulse(forward * (-Sign(momentum) * std::fmin(kMaxBrakeImpulse, std::fabs(momentum))));
    }
    // The body's impulse calls wake it by forcing it active, which also
    // lifts "never sleep": a car standing still would fall asleep after
    // two seconds, hanging in the air with its last velocity.
    body.DisableDeactivation();
}

void RaycastCarComponent::InternalUpdateWheel(const RaycastAxleComponent& axle,
                                              RaycastAxleComponent::WheelAttachment& attachment,
                                              const qx::Timestep& step)
{
    RaycastWheelComponent& wheel = *attachment.wheel;
    physics::RigidBodyComponent& body = *m_RigidBody;
    const float seconds = m_StepSeconds;
    const float steering = m_InputState->GetInput(Input::kSteeringAngle);
    attachment.suspensionImpulse = Vector3(0.0f);
    attachment.sidewaysImpulse = Vector3(0.0f);
    attachment.driveImpulse = Vector3(0.0f);

    wheel.UpdateCollisionInfo(m_GroundCollider.get(), step);
    float slip = 0.0f;
    const Actor* wheelActor = wheel.GetActorPointer();
    TransformComponent* wheelTransform = wheelActor ? wheelActor->GetTransformComponent() : nullptr;
    if (!wheel.IsInContact() || !wheelTransform) {
        wheel.SetSlipAngle(0.0f);
        wheel.SetContactSpeed(0.0f);
    } else {
        const WheelCollisionInfo& info = wheel.GetCollisionInfo();
        const Vector3 point = info.collisionPoint;
        const Vector3 v = body.GetWorldPointVelocity(point);

        float b = 0.0f;
        if (axle.GetSteerable())
            b = Clamp(axle.IsFrontAxle() ? steering : -steering, -kMaxWheelSteering, kMaxWheelSteering);
        // Turned about the world-space suspension direction, as tuned (the
        // same as the wheel's own down axis while the car stands upright).
        const Vector3 down = wheel.GetSuspensionDirection();
        Matrix4 frame = wheelTransform->GetWorldTransform();
        qx::math::matrix4PostRotate(frame, -(1.0f - m_DriftFactor) * b, down);
        const Vector3 x = frame.getCol(0).getXYZ();
        const Vector3 z = frame.getCol(2).getXYZ();

        const Vector3 n = info.collisionNormal;
        const float facing = dot(down, n);
        const float closing = facing < kMinDamperFacing ? -dot(v, n) / facing : 0.0f;
        const float force = std::fmax(0.0f, (axle.GetSuspensionStiffness() * info.GetSuspensionCompression() -
                                             axle.GetSuspensionDampening() * closing) *
                                                kSuspensionForceScale);

        const Vector3 rolling = cross(-x, n);
        const Vector3 side = cross(n, rolling);
        const Vector3 tangential = v - n * dot(v, n);
        slip = std::atan2(dot(x, tangential), std::fabs(dot(z, tangential))) * kRadiansToDegrees;

        const float stop = physics::SingleAxisConstraint::CalculateImpulseMagnitude(body, side, point);
        const float slideLimit = kSlideLimitShare * std::fabs(stop) / seconds;
        const float mass = body.GetMass();
        const float weight = mass / static_cast<float>(m_Wheels.size()) * kLoadGravity;
        const float load = force / weight;

        float sideways;
        if (lengthSqr(tangential) > kGripSpeedSquared) {
            const float friction = axle.GetSidewaysFrictionForce(slip);
            const float grip = std::fabs(std::log(load + 1.0f) / std::log(2.0f) * m_GlobalGripFactor * weight * friction);
            sideways = std::fmin(slideLimit, grip) * Sign(slip);
            wheel.SetSlipAngle(slip);
        } else {
            sideways = Sign(slip) * slideLimit;
            wheel.SetSlipAngle(0.0f);
        }
        wheel.SetContactSpeed(length(tangential));
        Vector3 sidewaysForce = side * sideways;

        Vector3 driveForce(0.0f);
        if (axle.GetDriven() && m_Engine && m_DrivenWheelCount > 0) {
            const float reverse = m_InputState->GetInput(Input::kReverse);
            const float throttle = m_InputState->GetInput(Input::kThrottle);
            float accelerate = 0.0f;
            if (reverse != 0.0f)
                accelerate = reverse * m_Engine->GetReverseGearAcceleration();
            else if (throttle != 0.0f)
                accelerate = throttle * m_Engine->GetScaledAcceleration();
            if (std::fabs(accelerate) > 0.0f)
                driveForce = rolling * (accelerate * Clamp(load, 0.0f, 1.0f) *
                                        (mass / static_cast<float>(m_DrivenWheelCount)));
        }

        const float handbrake = m_InputState->GetInput(Input::kHandbrake);
        if (handbrake != 0.0f)
            sidewaysForce *= 1.0f - (axle.IsFrontAxle() ? kFrontHandbrakeGripLoss : kRearHandbrakeGripLoss) * handbrake;

        attachment.suspensionImpulse = n * (force * seconds);
        attachment.sidewaysImpulse = sidewaysForce * seconds;
        attachment.driveImpulse = driveForce * seconds;
    }

    const boost::shared_ptr<Actor> mesh = wheel.GetMeshActor();
    TransformComponent* meshTransform = mesh ? mesh->GetTransformComponent() : nullptr;
    if (!meshTransform)
        return;
    meshTransform->SetLocalPosition(Vector3(0.0f, -Clamp(wheel.GetSuspensionLength(), 0.0f, wheel.GetRestLength()), 0.0f));
    float& largest = axle.IsFrontAxle() ? m_FrontSlipAngle : m_RearSlipAngle;
    largest = std::fmax(largest, std::fabs(slip));
    // One radian per circumference travelled, as the wheels were drawn with.
    const float circumference = wheel.GetCircumference();
    if (circumference > 0.0f)
        wheel.RotateWheelAroundAxle(-(m_ForwardSpeed / circumference) * seconds);
    // The front meshes show the whole steering input, drift mode or not.
    if (axle.IsFrontAxle())
        meshTransform->SetLocalRotation(Quat::rotationY(steering * kStepDegreesToRadians) * Quat::rotationX(wheel.GetSpinAngle()));
}

}  // namespace car
}  // namespace zarn
