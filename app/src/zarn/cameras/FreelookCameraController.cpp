/*
 * Orbits the camera around a car from touch input. OnEvent only records finger positions and
 * presses; on the next update UpdateCameraInput turns them into targets, UpdateCameraFreelook
 * eases the live yaw rate, pitch and distance toward those targets and builds eyeOffset, and
 * InternalUpdateOrbit aims the camera from that offset at the car. The order matters, since each
 * stage reads what the one before wrote. The car may vanish between updates, so its life is
 * checked before its transform is used.
 */
#include "zarn/cameras/FreelookCameraController.h"

#include <cmath>

#include "qx/EngineEvents.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/math/math.h"

namespace zarn {
namespace cameras {

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("Cameras/FreelookCameraController/warn", &qx::log::warn, true, false);

constexpr float kDegreesToRadians = 0.01745329f;
constexpr float kRadiansToDegrees = 57.295776f;
// Two presses of the first finger closer than this count as a double tap.
constexpr float kDoubleTapMilliseconds = 250.0f;
// The press clock stops here; only its first quarter second matters.
constexpr float kSincePressCapMilliseconds = 10000.0f;
// Yaw advances by rate * kDegreesToRadians per millisecond, so this cap turns the view by about
// 0.5 degrees each millisecond.
constexpr float kMaxYawRateDegreesPerSecond = 28.6f;
constexpr float kMinPitchDegrees = 5.0f;
// Turning and tilting per screen point dragged, over the step's length.
constexpr float kYawRatePerPoint = -24.0f;
constexpr float kPitchPerPoint = -4.0f;
// Share of the gap closed per millisecond.
constexpr float kYawRateEasing = 0.0025f;
// Over a 16 ms step the share is 2.4, more than the whole gap, so pitch lands on its target at
// once; the yaw rate closes 4% of its gap and distance 2.4%.
constexpr float kPitchEasing = 0.15f;
constexpr float kDistanceEasing = 0.0015f;

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// The distance between the fingers over whole points, as the pinch measures it.
float FingerDistance(const FreelookCameraController::TouchPoint& first,
                     const FreelookCameraController::TouchPoint& second)
{
    const float dx = std::trunc(second.x - first.x);
    const float dy = std::trunc(second.y - first.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Moves value toward target by the share k of the gap per millisecond,
// never past it. When the step rounds to nothing (no time passed, or a gap
// deep in the denormals) it moves by at most 1: a whole 1 would throw a
// decayed turning rate back to a full degree per second and set the
// resting camera spinning again.
void Approach(float& value, float target, float k, float milliseconds)
{
    if (value == target)
        return;
    const float gap = target - value;
    const float step = milliseconds * gap * k;
    if (step != 0.0f) {
        const float next = value + step;
        value = (gap > 0.0f ? next > target : next < target) ? target : next;
        return;
    }
    value = std::fabs(gap) <= 1.0f ? target : value + (gap > 0.0f ? 1.0f : -1.0f);
}

bool IsFinite(const Vector3& v)
{
    return qx::IsFinite(v.getX(), v.getY(), v.getZ());
}

}  // namespace

FreelookCameraController::FreelookCameraController()
    : yaw(0.0f), pitch(0.0f), distance(4.0f), targetYaw(0.0f), targetPitch(0.0f), targetDistance(4.0f),
      touchAnchor{0.0f, 0.0f}, touchDownSeen(false), touchDown(false), touchPosition{0.0f, 0.0f},
      secondTouchDownSeen(false), secondTouchDown(false), secondTouchPosition{0.0f, 0.0f}, tapCount(1),
      pinchDistance(0.0f), yawRate(0.0f), targetYawRate(0.0f), sincePress(0.0f), eyeOffset(0.0f, 0.0f, 0.0f)
{
}

FreelookCameraController::~FreelookCameraController() {}

// Only the handle changes: yaw, pitch and distance carry over to the next car, and a null actor
// clears the handle.
void FreelookCameraController::SetCarActor(const boost::shared_ptr<cs::Actor>& actor)
{
    carTransform = actor ? cs::component_ptr_cast<cs::transforms::TransformComponent>(
                               actor->GetComponent(cs::transforms::TransformComponent::Type()))
                         : cs::component_ptr<cs::transforms::TransformComponent>();
}

// Starts the orbit from a given point: distance and angles come from the vector between it and the
// car, and both turning rates are zeroed so no earlier spin carries on.
void FreelookCameraController::InitiliseFreelook(const Vector3& from)
{
    if (!InternalHasCar())
        return;
    QX_FAIL_NOT_FINITE(g_Warn, from.getX(), from.getY(), from.getZ());
    const Vector3 car = carTransform->GetLocalPosition();
    QX_FAIL_COND(!IsFinite(car), g_Warn, "the car's position is not finite");

    const float dx = car.getX() - from.getX();
    const float dy = car.getY() - from.getY();
    const float dz = car.getZ() - from.getZ();
    distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    yawRate = 0.0f;
    targetYawRate = 0.0f;
    yaw = std::atan2(dz, dx) * kRadiansToDegrees;
    pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * kRadiansToDegrees;
    // Only the target is limited, so a start outside the zoom range eases into it over the
    // following updates instead of jumping.
    targetDistance = Clamp(distance, MIN_ZOOM, MAX_ZOOM);
    targetYaw = yaw;
    targetPitch = pitch;
}

bool FreelookCameraController::OnEvent(const qx::Event& event)
{
    const int32_t id = event.GetEventId();
    if (id == qx::kPointerPressEventId) {
        const auto* press = dynamic_cast<const qx::PointerPressEvent*>(&event);
        if (!press)
            return false;
        const TouchPoint point{static_cast<float>(press->GetX()), static_cast<float>(press->GetY())};
        if (press->GetPointer() == 0) {
            // sincePress runs from this finger's last press and advances in InternalUpdateOrbit.
            // Two presses 200 ms apart raise tapCount, which UpdateCameraInput acts on when it
            // sees the finger go down.
            if (sincePress < kDoubleTapMilliseconds)
                ++tapCount;
            touchDown = true;
            touchAnchor = point;
            touchPosition = point;
            sincePress = 0.0f;
        } else if (press->GetPointer() == 1) {
            secondTouchDown = true;
            secondTouchPosition = point;
        }
    } else if (id == qx::kPointerMoveEventId) {
        const auto* move = dynamic_cast<const qx::PointerMoveEvent*>(&event);
        if (!move)
            return false;
        const TouchPoint point{static_cast<float>(move->GetX()), static_cast<float>(move->GetY())};
        if (move->GetPointer() == 0)
            touchPosition = point;
        else if (move->GetPointer() == 1)
            secondTouchPosition = point;
    } else if (id == qx::kPointerReleaseEventId) {
        const auto* release = dynamic_cast<const qx::PointerReleaseEvent*>(&event);
        if (!release)
            return false;
        const TouchPoint point{static_cast<float>(release->GetX()), static_cast<float>(release->GetY())};
        if (release->GetPointer() == 0) {
            touchDown = false;
            touchPosition = point;
        } else if (release->GetPointer() == 1) {
            secondTouchDown = false;
            secondTouchPosition = point;
        }
    }
    return false;
}

void FreelookCameraController::OnUpdate(const qx::Timestep& step)
{
    InternalUpdateOrbit(step);
}

// Returns true only when a new pose was set. The press clock advances even without a car.
bool FreelookCameraController::InternalUpdateOrbit(const qx::Timestep& step)
{
    bool posed = false;
    if (InternalHasCar()) {
        if (AllowInput())
            UpdateCameraInput(step);
        UpdateCameraFreelook(step);
        const Vector3 from = GetLookFromPoint();
        const Vector3 at = GetLookAtPoint();
        const Vector3 up = GetUpVector();
        // A car knocked to NaN would take the blended scene camera with it.
        posed = IsFinite(from) && IsFinite(at) && IsFinite(up);
        if (posed)
            SetTransform(qx::math::lookAt(Point3(from), Point3(at), up));
        else
            QX_LOG(g_Warn) << "OnUpdate: the eye or the car is not finite; the pose is kept\n";
    }
    if (sincePress < kSincePressCapMilliseconds)
        sincePress += static_cast<float>(step.GetMilliseconds());
    return posed;
}

void FreelookCameraController::UpdateCameraInput(const qx::Timestep& step)
{
    const float s = static_cast<float>(step.GetMilliseconds());
    // The drag and pinch below divide by s.
    if (s <= 0.0f)
        return;

    const float y0 = targetYaw;
    const float p0 = targetPitch;
    const float d0 = std::trunc(targetDistance);

    if (touchDown != touchDownSeen) {
        // Restarting the anchor at each press or release makes the first drag delta zero, so the
        // view does not jump to a new finger position.
        touchAnchor = touchPosition;
        touchDownSeen = touchDown;
        if (touchDown && tapCount > 1) {
            const float maxZoom = GetMaxZoom();
            // A double tap flips to the far end of the zoom range. Were the range 2 to 10, a
            // target of 6.9 would truncate to 6 and go to 2, while 5.9 would go to 10.
            targetDistance = d0 >= (maxZoom + MIN_ZOOM) * 0.5f ? MIN_ZOOM : maxZoom;
            tapCount = 1;
        }
    }
    if (secondTouchDown != secondTouchDownSeen) {
        secondTouchDownSeen = secondTouchDown;
        // The gap is measured afresh when the second finger lands or lifts, so a new pinch starts
        // with no change in distance.
        pinchDistance = FingerDistance(touchPosition, secondTouchPosition);
    }

    if (!touchDown) {
        targetYawRate = 0.0f;
    } else if (secondTouchDown) {
        const float now = FingerDistance(touchPosition, secondTouchPosition);
        // Spreading the fingers by 32 points in a 16 ms step lowers the target by 2, bringing the
        // eye nearer.
        targetDistance += (pinchDistance - now) / s;
        pinchDistance = now;
        touchAnchor = touchPosition;
        targetYaw = 0.0f;
        targetYawRate = 0.0f;
    } else {
        const float dx = std::trunc(touchAnchor.x - touchPosition.x);
        const float dy = std::trunc(touchAnchor.y - touchPosition.y);
        touchAnchor = touchPosition;
        // A finger moving 4 points toward larger x in 16 ms gives dx -4 and a rate of 6; a still
        // finger gives 0, and the turn eases out.
        targetYawRate = kYawRatePerPoint * dx / s;
        targetPitch += kPitchPerPoint * dy / s;
    }

    // A whole-number value that did not change is left as it is.
    if (targetYaw != std::trunc(y0))
        targetYawRate = Clamp(targetYawRate, -kMaxYawRateDegreesPerSecond, kMaxYawRateDegreesPerSecond);
    // A pitch target of 0 stays there until a drag changes it, while 0.5 differs from its
    // truncated 0 and is raised to 5 at once.
    if (targetPitch != std::trunc(p0))
        targetPitch = Clamp(targetPitch, kMinPitchDegrees, GetMaxPitch());
    if (targetDistance != d0)
        targetDistance = Clamp(targetDistance, MIN_ZOOM, GetMaxZoom());
}

void FreelookCameraController::UpdateCameraFreelook(const qx::Timestep& step)
{
    const float s = static_cast<float>(step.GetMilliseconds());
    Approach(yawRate, targetYawRate, kYawRateEasing, s);
    Approach(pitch, targetPitch, kPitchEasing, s);
    Approach(distance, targetDistance, kDistanceEasing, s);
    // A rate of 10 over 16 ms adds about 2.8 degrees; normalising keeps yaw from growing without
    // bound.
    yaw = qx::math::normaliseAngleDegrees(yaw + yawRate * kDegreesToRadians * s);

    const float d = GetLookFromDistance();
    const float a = yaw * kDegreesToRadians;
    const float e = pitch * kDegreesToRadians;
    // Spherical to Cartesian in car space with y up: distance 4, pitch 30 and yaw 0 give about
    // (3.46, 2, 0).
    eyeOffset = Vector3(d * std::cos(e) * std::cos(a), d * std::sin(e), d * std::cos(e) * std::sin(a));
}

float FreelookCameraController::GetMaxZoom() const
{
    return MAX_ZOOM;
}

float FreelookCameraController::GetMaxPitch() const
{
    // For an upright car, staying short of 90 keeps the line of sight from running parallel to the
    // up vector, where a look-at has no defined sideways axis.
    return 89.0f;
}

float FreelookCameraController::GetLookFromDistance() const
{
    return distance;
}

bool FreelookCameraController::AllowInput() const
{
    return true;
}

Vector3 FreelookCameraController::GetUpVector() const
{
    return Vector3(0.0f, 1.0f, 0.0f);
}

bool FreelookCameraController::InternalHasCar()
{
    if (!carTransform)
        return false;
    // The handle does not keep the car alive: a car dropped by the menu or
    // the showroom leaves a dangling component behind it.
    if (!InternalIsCarAlive()) {
        QX_LOG(g_Warn) << __func__ << ": the car orbited has gone; the camera keeps its pose\n";
        // Clearing the handle makes later calls stop at the first test, so the warning is logged
        // once per lost car.
        carTransform.reset();
        return false;
    }
    return true;
}

Vector3 FreelookCameraController::GetLookAtPoint() const
{
    return InternalIsCarAlive() ? carTransform->GetLocalPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

Vector3 FreelookCameraController::GetLookFromPoint() const
{
    // TransformPoint makes the orbit follow the car's own rotation; without a live car the offset
    // is taken about the origin, matching GetLookAtPoint.
    return InternalIsCarAlive() ? carTransform->TransformPoint(eyeOffset) : eyeOffset;
}

// Asks the actor's weak reference and leaves the component untouched, so it can be called on a
// dangling handle.
bool FreelookCameraController::InternalIsCarAlive() const
{
    return carTransform && !carTransform.GetActorReference().expired();
}

}  // namespace cameras
}  // namespace zarn
