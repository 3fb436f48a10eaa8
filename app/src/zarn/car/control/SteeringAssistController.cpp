#include "zarn/car/control/SteeringAssistController.h"

#include <algorithm>
#include <cmath>

#include "qx/debug/LineGraphics.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

// How far inside the track's edges the target line stays, metres.
constexpr float kEdgeMargin = 1.25f;
// How fast the target drifts back onto the road, metres per second.
constexpr float kBackToRoadRate = 3.0f;
// The shared debug batch's capacity, in vertices (as the race layer's).
constexpr int kDebugLineCapacity = 16;

// The assist's aim as debug lines, while the debug option asks for them.
qx::debug::LineGraphics* DebugLines()
{
    if (!debug::DebugOptions::GetInstance()->DrawSteeringAssist)
        return nullptr;
    // Null once the engine has shut its debug batch down.
    return qx::debug::LineGraphics::GetLineGraphics(kDebugLineCapacity);
}

}  // namespace

SteeringAssistController::SteeringAssistController(const CarPtr& car, const TrackPositionPtr& trackPosition,
                                                   TrackDirection direction)
    : m_Car(car),
      m_TrackPosition(trackPosition),
      m_TopSpeed(car && car->GetEngine() ? car->GetEngine()->GetScaledMaxSpeed() : 0.0f),
      m_TargetLateralOffset(0.0f),
      m_ExtraLateralOffset(0.0f),
      m_Direction(direction)
{
}

float SteeringAssistController::GetAligningSteeringAngle(float t, const Vector3& d) const
{
    if (!m_Car || !m_Car->GetRigidBody())
        return 0.0f;
    const float v = m_Car->GetForwardSpeed();
    if (v == 0.0f)
        return 0.0f;
    const Matrix4 world = m_Car->GetRigidBody()->GetWorldTransform();
    const Vector3 forward = -world.getCol(2).getXYZ();
    const float theta = std::atan2(cross(forward, d).getY(), dot(forward, d));
    if (theta == 0.0f)
        return 0.0f;
    const float g = std::clamp(m_Car->GetWheelbase() * theta / (t * v), -1.0f, 1.0f);
    const float limit = m_Car->GetMaxTyreForceSteeringAngle();
    // A NaN (t of 0 with theta and v) steers straight.
    const float angle = std::asin(g);
    if (std::isnan(angle))
        return 0.0f;
    return std::clamp(angle, -limit, limit);
}

float SteeringAssistController::SteerTowardsPoint(float t, const Vector3& p) const
{
    if (!m_Car || !m_Car->GetRigidBody())
        return 0.0f;
    const Vector3 position = m_Car->GetRigidBody()->GetWorldTransform().getTranslation();
    if (qx::debug::LineGraphics* lines = DebugLines())
        lines->DrawArrow(position, p, qx::Color(255, 0, 255, 255));
    const Vector3 offset = p - position;
    const float distance = length(offset);
    if (!(distance > 0.0f))
        return 0.0f;
    return GetAligningSteeringAngle(t, offset / distance);
}

float SteeringAssistController::SteerTowardsCenterLine(float stepSeconds)
{
    if (!m_Car || !m_TrackPosition || !m_TrackPosition->GetActor() || !m_TrackPosition->currentPath)
        return 0.0f;
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float v = m_Car->GetForwardSpeed();
    const float minimum = tweaks.m_AIMinLookAheadDistance;
    float lookAhead = minimum;
    if (m_TopSpeed > 0.0f)
        lookAhead += (tweaks.m_AIMaxLookAheadDistance - minimum) * std::fabs(v) / m_TopSpeed;
    float sign = m_Direction == kAlongSpline ? 1.0f : -1.0f;
    if (v < 0.0f)
        sign = -sign;
    const track::PathComponent& path = *m_TrackPosition->currentPath;
    const track::TrackSplineCoordinate& here = m_TrackPosition->pathCoordinate;
    const float ahead = here.distance + sign * lookAhead;

    const track::TrackSplinePointInfo there = path.GetSplinePointInfo(track::TrackSplineCoordinate(ahead, here.offset));
    const float lo = std::min(there.minimumTrackWidth + kEdgeMargin, -1.0f);
    const float hi = std::max(there.maximumTrackWidth - kEdgeMargin, 1.0f);
    float target = std::clamp(m_TargetLateralOffset + m_ExtraLateralOffset, lo, hi);
    if (target < there.minimumRoadWidth)
        target += kBackToRoadRate * stepSeconds;
    else if (target > there.maximumRoadWidth)
        target -= kBackToRoadRate * stepSeconds;
    m_TargetLateralOffset = target;

    const track::TrackSplinePointInfo onTarget = path.GetSplinePointInfo(track::TrackSplineCoordinate(ahead, target));
    if (qx::debug::LineGraphics* lines = m_Car->GetRigidBody() ? DebugLines() : nullptr) {
        // Red: to the point ahead on the car's own line; green: to the
        // target point; blue: the road's direction there.
        const Vector3 position = m_Car->GetRigidBody()->GetWorldTransform().getTranslation();
        lines->DrawLine(position, there.position, qx::Color(255, 0, 0, 255));
        lines->DrawLine(position, onTarget.position, qx::Color(0, 255, 0, 255));
        lines->DrawLine(onTarget.position, onTarget.position + onTarget.tangent * sign, qx::Color(0, 0, 255, 255));
    }
    const float align = GetAligningSteeringAngle(stepSeconds, onTarget.tangent * sign);
    const float head = SteerTowardsPoint(stepSeconds, onTarget.position);
    // Aligned with the road on the target line, heading for the target
    // point a metre or more off it.
    const float w = std::clamp(std::fabs(here.offset - target), 0.0f, 1.0f);
    return align + (head - align) * w;
}

}  // namespace car
}  // namespace zarn
