/*
 * Follows the player's car from behind. Each update turns the car's speed, inputs and motion, and
 * the slope of the track, into a target for the eye and one for the look-at point; springs then
 * carry the view toward them. The yaw persists between updates and is the heading on which the eye
 * offset hangs, so it turns gradually rather than copying the car. Slope and yaw must be settled
 * before the targets are built, and the pose comes last. Changing the car or resetting the view
 * asks for the springs to be reset at their next use.
 */
#include "zarn/cameras/ChaseCameraController.h"

#include <algorithm>
#include <cmath>

#include "general/math/PerlinNoise.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/math/math.h"
#include "zarn/cameras/CarComponents.h"
#include "zarn/cameras/ICameraCar.h"
#include "zarn/cameras/ICameraDriver.h"
#include "zarn/cameras/ICameraRace.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace cameras {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

constexpr float kEyeStiffness = 180.0f;
constexpr float kLookStiffness = 140.0f;
constexpr float kSpringDamping = 0.2f;
constexpr float kSpeedFilterWindowMilliseconds = 200.0f;
constexpr float kSlopeFilterWindowMilliseconds = 400.0f;
// A horizontal direction shorter than 0.3 has no reliable heading.
constexpr float kMinDirectionLengthSquared = 0.09f;
// Below this forward speed (metres per second) the car counts as rolling,
// not driving or reversing, for the zoom.
constexpr float kZoomMinSpeed = 0.5f;
// The throttle pull-back counts 0.4 m per unit of zoom.
constexpr float kZoomDistance = 0.4f;
constexpr float kSpeedPullBack = 0.1f;
constexpr float kPitchShare = 0.7f;
// The smoothed eye and look-at point lag their targets by at most a metre.
constexpr float kMaxSpringLag = 1.0f;
constexpr int kLowestTier = 0;
// Offsets into the noise so the three axes shake independently.
constexpr float kNoiseOffsetY = 7463.0f;
constexpr float kNoiseOffsetZ = 12204.0f;
constexpr float kNoiseFrequency = 20.0f;
constexpr float kNitroNoiseFrequency = 35.0f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

// A direction in the horizontal plane, normalised when long enough.
struct Flat {
    // A vector that is too short keeps its raw components, so valid has to be tested before x and
    // z are taken as a unit direction. (0.3, 0.4) becomes (0.6, 0.8); (0.1, 0.2) stays as it is,
    // with valid false.
    Flat(float dx, float dz) : x(dx), z(dz), valid(dx * dx + dz * dz >= kMinDirectionLengthSquared)
    {
        if (valid) {
            const float length = std::sqrt(dx * dx + dz * dz);
            x /= length;
            z /= length;
        }
    }
    float x;
    float z;
    bool valid;
};

// The horizontal part of a rotation's -z axis.
Flat ViewingDirection(const Vectormath::Aos::Quat& q)
{
    const float x = q.getX();
    const float y = q.getY();
    const float z = q.getZ();
    const float w = q.getW();
    // This z term equals -(1 - 2x² - 2y²) for a unit quaternion, so the rotation must be
    // normalised. The identity gives (0, -1), which is straight along -z.
    return Flat(-2.0f * (x * z + y * w), x * x + y * y - z * z - w * w);
}

// Limits the lag as one vector rather than axis by axis, so its direction is kept. With a lag of 4
// and a limit of 1 the factor is 1/4 - 1 = -0.75, and shifting by that share of the lag leaves a
// length of 1.
void PullWithin(ChaseSpring (&springs)[3], float maxLag)
{
    const Vector3 lag(springs[0].value - springs[0].target, springs[1].value - springs[1].target,
                      springs[2].value - springs[2].target);
    const float distance = Vectormath::Aos::length(lag);
    if (!(distance > maxLag))
        return;
    const Vector3 shift = lag * (maxLag / distance - 1.0f);
    springs[0].Shift(shift.getX());
    springs[1].Shift(shift.getY());
    springs[2].Shift(shift.getZ());
}

void SetTargets(ChaseSpring (&springs)[3], const Vector3& target)
{
    springs[0].target = target.getX();
    springs[1].target = target.getY();
    springs[2].target = target.getZ();
}

Vector3 Values(const ChaseSpring (&springs)[3])
{
    return Vector3(springs[0].value, springs[1].value, springs[2].value);
}

}  // namespace

// What one update works out before it places the eye.
struct ChaseCameraController::Frame {
    Vector3 car;
    // The car's forward (-z) axis in the horizontal plane, as it is.
    float forwardX;
    float forwardZ;
    Vector3 eyeTarget;
    Vector3 lookTarget;
    Vector3 noise;
    float back;  // the distance behind along the heading (negative)
};

// The filter rise times are read from the tweaks once, here, while the zoom and field of view
// targets are read again in every update. The negative z of offset puts the eye behind the car.
ChaseCameraController::ChaseCameraController()
    : offset(0.0f, 1.5f, -4.0f),
      lookAtOffset(0.0f, 0.8f, 0.0f),
      velocityBlendStart(kVelocityBlendStart),
      velocityBlendRange(kVelocityBlendRange),
      fovFilter(SignalFilter::kSmoothstepAverage, debug::Tweaks::GetInstance()->m_CameraFovRiseTime,
                debug::Tweaks::GetInstance()->m_CameraFovDefault),
      zoomFilter(SignalFilter::kSmoothstepAverage, debug::Tweaks::GetInstance()->m_CameraZoomAccelerationRiseTime,
                 debug::Tweaks::GetInstance()->m_CameraZoomAccelerationDefault),
      gadgetPullBackFilter(SignalFilter::kSmoothstepAverage,
                           static_cast<float>(debug::Tweaks::GetInstance()->m_HUDSpikeStripDeploymentZoomSpeed),
                           0.0f),
      eyeSprings{{kEyeStiffness, kSpringDamping}, {kEyeStiffness, kSpringDamping}, {kEyeStiffness, kSpringDamping}},
      lookSprings{{kLookStiffness, kSpringDamping},
                  {kLookStiffness, kSpringDamping},
                  {kLookStiffness, kSpringDamping}},
      reverseView(false),
      reverseTime(0.0f),
      resetSprings(false),
      springTime(0),
      distanceScaleFilter(SignalFilter::kSmoothstepAverage, kSpeedFilterWindowMilliseconds, 1.0f),
      shakeFilter(SignalFilter::kSmoothstepAverage, kSpeedFilterWindowMilliseconds, 0.0f),
      slopeFilter(SignalFilter::kSmoothstepAverage, kSlopeFilterWindowMilliseconds, 0.0f),
      pitchFilter(SignalFilter::kSmoothstepAverage, kSlopeFilterWindowMilliseconds, 0.0f),
      pitch(0.0f),
      slope(0.0f),
      time(0.0f),
      yaw(0.0f)
{
    distanceScaleFilter.SetTargetValue(1.0f);
}

ChaseCameraController::~ChaseCameraController() = default;

void ChaseCameraController::SetCarActor(const boost::shared_ptr<cs::Actor>& actor)
{
    const CarComponents found = CarComponents::Find(actor);
    carTransform = found.transform;
    rigidBody = found.rigidBody;
    car = found.car;
    // The springs still hold positions around the previous car. The yaw is left alone here;
    // ResetToCarRotation is what lines it up with the new car.
    resetSprings = true;
}

void ChaseCameraController::ResetToCarRotation()
{
    if (!carTransform)
        return;
    const Matrix4& world = carTransform->GetWorldTransform();
    const Vector3 at = world.getTranslation();
    const Vector3 forward = -world.getCol(2).getXYZ();
    // The heading for a yaw is (sin yaw, cos yaw) in x and z. A car facing -z gives a yaw of pi,
    // and an offset z of -4 then puts the eye at +4 in z, behind the car.
    yaw = static_cast<float>(std::atan2(static_cast<double>(forward.getX()), static_cast<double>(forward.getZ())));
    resetSprings = true;

    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    const Vector3 eye(at.getX() + s * offset.getZ() + c * offset.getX(), at.getY() + offset.getY(),
                      at.getZ() + c * offset.getZ() - s * offset.getX());
    const Vector3 look = carTransform->TransformPoint(lookAtOffset);
    // This pose is set at once from the plain offset, without the zoom, speed scale or road pitch
    // that OnUpdate adds to its targets.
    SetTransform(qx::math::lookAt(Point3(eye), Point3(look), kUp));
}

void ChaseCameraController::OnUpdate(const qx::Timestep& step)
{
    const int milliseconds = step.GetMilliseconds();
    const float dt = step.GetSeconds();
    // Read before this frame's new target is set and the filter advanced, so a change of speed
    // reaches the distance from the next update on.
    const float D = distanceScaleFilter.GetFilteredValue();
    time += dt;

    if (carTransform) {
        const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        const Matrix4& world = carTransform->GetWorldTransform();
        Frame frame;
        frame.car = world.getTranslation();
        // getElem takes the column first and then the row, so these are the x and z of the negated
        // third column, the same forward axis that ResetToCarRotation uses.
        frame.forwardX = -world.getElem(2, 0);
        frame.forwardZ = -world.getElem(2, 2);

        // Speeds. Without the car's simulation it counts as standing with
        // no input; without a top speed the speed ratio is 0 rather than a
        // division by zero.
        const Vector3 v = rigidBody ? rigidBody->GetLinearVelocity() : Vector3(0.0f);
        const float speed = Vectormath::Aos::length(v);
        const float fwd = car ? car->GetForwardSpeed() : 0.0f;
        const float topSpeed = car ? car->GetScaledMaxSpeed() : 0.0f;
        // Only the upper end is clamped. In reverse the ratio goes negative and draws the eye in:
        // -10 of a top speed of 50 gives -0.2 and a distance scale target of 0.98.
        const float r = topSpeed > 0.0f ? std::min(fwd / topSpeed, 1.0f) : 0.0f;
        const auto input = [this](ICameraCar::Input which) { return car ? car->GetInput(which) : 0.0f; };
        const float throttle = input(ICameraCar::kInputThrottle);
        const float brake = input(ICameraCar::kInputBrake);
        const bool nitro = car && car->IsNitroActive();
        const bool boosting = car && (car->IsNitroActive() || car->IsOverdriveActive());

        // Zoom: pulled back by the throttle, drawn in by braking and
        // reversing.
        const float zoomAtRest = tweaks.m_CameraZoomAccelerationDefault;
        float zoom = zoomAtRest;
        // Between the two speed limits, and when coasting without throttle or brake, the zoom
        // stays at its rest value. Braking counts only with the throttle fully released; with both
        // pressed the throttle decides, except during a gear change.
        if (fwd > kZoomMinSpeed) {
            if (throttle == 0.0f && brake > 0.0f)
                zoom = 0.0f;
            else if (car && car->IsChangingGear())
                zoom = zoomAtRest;
            else if (throttle > 0.0f)
                zoom = std::max(throttle * tweaks.m_CameraZoomAccelerationMax, zoomAtRest);
        } else if (fwd < -kZoomMinSpeed) {
            zoom = 0.0f;
        }
        zoomFilter.SetTargetValue(zoom);
        zoomFilter.Update(milliseconds);
        const float Z = zoomFilter.GetFilteredValue();

        gadgetPullBackFilter.SetTargetValue(race && race->IsLocalSpikeStripReady() ? tweaks.m_HUDSpikeStripDeploymentZoomM
                                                                                   : 0.0f);
        gadgetPullBackFilter.Update(milliseconds);
        const float P = gadgetPullBackFilter.GetFilteredValue();

        distanceScaleFilter.SetTargetValue(1.0f + kSpeedPullBack * r);

        // Distances behind the car are negative, so subtracting the gadget and zoom terms moves
        // the eye further away. With offset z at -4, D at 1.1, P at 0 and Z at 1 this is -4.4 -
        // 0.4 = -4.8.
        const float B = D * offset.getZ() - P - kZoomDistance * Z;
        const float H = D * offset.getY();
        const float X = D * offset.getX();

        // Shake: at launch, toward top speed, under nitro and off road.
        float A = 0.0f;
        // The two ranges meet the quiet middle without a jump. At full throttle the launch shake
        // falls from 0.03 at rest to 0 at a ratio of 0.4 (2.5 * 0.4 = 1), and the high-speed shake
        // grows from 0 at 0.7 to 0.01 at 1. Nitro turns that last value into 0.04 + 0.06 = 0.1.
        if (r < 0.4f)
            A = 0.03f * throttle * throttle * (1.0f - (2.5f * r) * (2.5f * r));
        else if (r > 0.7f)
            A = 0.01f * throttle * throttle * ((r - 0.7f) * 3.333333f) * ((r - 0.7f) * 3.333333f);
        float F = kNoiseFrequency;
        if (nitro) {
            A = 0.04f + 6.0f * A;
            F = kNitroNoiseFrequency;
        }
        if (car && car->IsOffroad())
            A += 0.02f * r;
        shakeFilter.SetTargetValue(A);
        frame.noise = Vector3(0.0f);
        // The test uses the unfiltered amplitude and the size uses the filtered one, so the shake
        // builds up smoothly but stops at once when its cause is gone.
        if (A > 0.0f) {
            const float a = shakeFilter.GetFilteredValue();
            frame.noise = Vector3(a * general::math::PerlinNoise::Noise1(F * time),
                                  a * general::math::PerlinNoise::Noise1(kNoiseOffsetY + F * time),
                                  a * general::math::PerlinNoise::Noise1(kNoiseOffsetZ + F * time));
        }

        // Directions: where the view looks now, where the car points and
        // where it goes.
        const Flat c = ViewingDirection(rotation);
        const Flat f(frame.forwardX, frame.forwardZ);
        const Flat m(v.getX(), v.getZ());
        float dx = 0.0f;
        float dz = 0.0f;
        // A car pointing almost straight up or down has no usable heading, so its motion stands
        // in. If that is too short as well, the yaw step below is skipped and the raw components
        // are never used.
        if (!f.valid) {
            dx = m.x;
            dz = m.z;
        } else if (!m.valid) {
            dx = f.x;
            dz = f.z;
        } else {
            // Entering needs the reverse input and enough backward speed, while leaving depends on
            // speed alone, with a threshold of its own. Letting go of the input therefore does not
            // end the reverse view by itself.
            if (!reverseView)
                reverseView = input(ICameraCar::kInputReverse) > 0.0f &&
                              fwd < -tweaks.m_CameraStartReverseCamSpeedMetresPerSecond;
            else if (fwd > -tweaks.m_CameraEndReverseCamSpeedMetresPerSecond)
                reverseView = false;
            reverseTime = reverseView ? reverseTime + dt : 0.0f;
            // b is the share of the direction of motion in the wanted heading: 0 up to the start
            // speed, 0.5 halfway through the range and 1 from its end. Rolling backwards gives 0,
            // as the motion then points away from the nose.
            float b = fwd < 0.0f ? 0.0f
                                 : std::min(std::max((speed - velocityBlendStart) / velocityBlendRange, 0.0f), 1.0f);
            float s = 1.0f;
            // The view swings round only after reversing has lasted the delay, so a short tap
            // backwards does not flip it. From then on the heading is the exact opposite of the
            // car's nose.
            if (reverseView && reverseTime > tweaks.m_CameraStartReverseCamDelaySeconds) {
                s = -1.0f;
                b = 0.0f;
            }
            dx = s * f.x;
            dz = s * f.z;
            // A linear blend from the nose to the motion: b = 0.25 takes three quarters of one and
            // a quarter of the other. With the handbrake on the view stays with the nose, so a
            // slide does not pull it sideways.
            if (!(input(ICameraCar::kInputHandbrake) > 0.0f)) {
                dx += b * (m.x - s * f.x);
                dz += b * (m.z - s * f.z);
            }
        }

        // Yaw: turns toward the desired direction at a rate proportional to
        // the angle between them; a car hit by a spike strip spins under a
        // steady view.
        if (!(car && car->IsDriverAffectedBySpikeStrip()) && c.valid && (f.valid || m.valid)) {
            // Cross product over dot product gives the signed shorter angle, and the length of
            // (dx, dz) cancels out, so the blend need not be normalised. Looking along (0, 1) and
            // wanting (1, 0) gives -pi/2; subtracting it raises yaw, which turns (sin yaw, cos
            // yaw) toward (1, 0).
            const double alpha = std::atan2(static_cast<double>(dz) * c.x - static_cast<double>(dx) * c.z,
                                            static_cast<double>(dx) * c.x + static_cast<double>(dz) * c.z);
            yaw -= static_cast<float>(alpha * tweaks.m_CameraChaseYawSpeed * dt);
        }

        // Has to come before the two filter updates, so that they move toward this frame's slope.
        InternalUpdateSlope(frame);
        slopeFilter.Update(milliseconds);
        pitchFilter.Update(milliseconds);
        slope = slopeFilter.GetFilteredValue();
        pitch = pitchFilter.GetFilteredValue();

        // Targets: the eye behind on the yaw heading, pitched with the road.
        const float back = H * std::sin(pitch) + B * std::cos(pitch);
        const float height = H * std::cos(pitch) - B * std::sin(pitch);
        const float sinYaw = std::sin(yaw);
        const float cosYaw = std::cos(yaw);
        frame.back = back;
        frame.eyeTarget = Vector3(frame.car.getX() + X * cosYaw + back * sinYaw, frame.car.getY() - slope + height,
                                  frame.car.getZ() - X * sinYaw + back * cosYaw);
        // This point goes through the car's full transform and so tilts with the body, unlike the
        // eye target, which uses only the car's position, the yaw and the road pitch.
        frame.lookTarget = carTransform->TransformPoint(
            Vector3(lookAtOffset.getX(), lookAtOffset.getY() + slope, lookAtOffset.getZ()));

        fovFilter.SetTargetValue(boosting ? tweaks.m_CameraFovMaxNitro : tweaks.m_CameraFovDefault);
        fovFilter.Update(milliseconds);
        fovy = fovFilter.GetFilteredValue();

        InternalUpdatePose(frame, milliseconds);
    }

    // Advanced outside the car branch, so both filters keep settling toward their last targets
    // while there is no car.
    distanceScaleFilter.Update(milliseconds);
    shakeFilter.Update(milliseconds);
}

void ChaseCameraController::InternalUpdateSlope(const Frame& frame)
{
    // The lock keeps the driver alive for the length of this call. Without a driver, or off a
    // known track piece, the targets stay as they were and the view settles on the last known
    // slope.
    const boost::shared_ptr<const ICameraDriver> player = driver.lock();
    if (!player)
        return;
    const cs::component_ptr<track::TrackPositionComponent> place = player->GetTrackPosition();
    if (!place || !place->track || !place->currentPiece)
        return;
    const Vector3 g = place->pointInfo.tangent;
    const float h = std::sqrt(g.getX() * g.getX() + g.getZ() * g.getZ());
    const float L = Vectormath::Aos::length(g);
    // A zero tangent has no slope: the filters keep their targets.
    if (!(L > 0.0f))
        return;
    // The clamp keeps rounding from passing acos a value above 1, which would give NaN. A tangent
    // of (0, 3, 4) has h 4 and L 5, so the angle is about 0.64 and becomes -0.64 because it
    // climbs.
    float e = std::acos(std::min(std::max(h / L, 0.0f), 1.0f));
    if (g.getY() > 0.0f)
        e = -e;
    // Driving against the track direction turns a climb into a descent, so the sign flips. In the
    // example above the pitch target is about -0.45 one way and 0.45 the other.
    if (frame.forwardX * g.getX() + frame.forwardZ * g.getZ() < 0.0f)
        e = -e;
    slopeFilter.SetTargetValue(g.getY() / L);
    pitchFilter.SetTargetValue(kPitchShare * e);
}

void ChaseCameraController::InternalUpdatePose(const Frame& frame, int milliseconds)
{
    Vector3 eye;
    Vector3 look;
    // On this tier the pose goes straight to its targets. The springs are neither stepped nor
    // reset here, so a pending reset waits until the other branch runs.
    if (race && race->GetTier() == kLowestTier) {
        eye = frame.eyeTarget + frame.noise;
        look = frame.lookTarget;
    } else {
        SetTargets(eyeSprings, frame.eyeTarget);
        SetTargets(lookSprings, frame.lookTarget);
        // Done after the new targets are in place and before the first step, so the springs do not
        // set out from positions that belong to another view or car.
        if (resetSprings) {
            for (ChaseSpring& spring : eyeSprings)
                spring.Reset();
            for (ChaseSpring& spring : lookSprings)
                spring.Reset();
            resetSprings = false;
        }
        springTime += milliseconds;
        // Springs move in fixed steps and the remainder is carried over, so their motion does not
        // depend on the frame rate. A frame of two and a half steps takes two and leaves half a
        // step for the next.
        while (springTime >= ChaseSpring::kStepMilliseconds) {
            for (ChaseSpring& spring : eyeSprings)
                spring.Step();
            for (ChaseSpring& spring : lookSprings)
                spring.Step();
            springTime -= ChaseSpring::kStepMilliseconds;
        }
        PullWithin(eyeSprings, kMaxSpringLag);
        PullWithin(lookSprings, kMaxSpringLag);

        // In the yaw frame about the car the spring may bring the eye
        // closer behind the car, never further back than the target.
        const Vector3 smoothed = Values(eyeSprings);
        const float sinYaw = std::sin(yaw);
        const float cosYaw = std::cos(yaw);
        const float ox = smoothed.getX() - frame.car.getX();
        const float oz = smoothed.getZ() - frame.car.getZ();
        const float lx = ox * cosYaw - oz * sinYaw;
        // Both values are negative behind the car, so the larger one is the nearer. With a back of
        // -4.8, a spring at -5.3 is held at -4.8 and one at -4.2 is kept. Noise is added after
        // this limit and never enters the springs.
        const float lz = std::max(ox * sinYaw + oz * cosYaw, frame.back);
        eye = Vector3(frame.car.getX() + lx * cosYaw + lz * sinYaw + frame.noise.getX(),
                      smoothed.getY() + frame.noise.getY(),
                      frame.car.getZ() - lx * sinYaw + lz * cosYaw + frame.noise.getZ());
        look = Values(lookSprings);
    }
    SetTransform(qx::math::lookAt(Point3(eye), Point3(look), kUp));
}

}  // namespace cameras
}  // namespace zarn
