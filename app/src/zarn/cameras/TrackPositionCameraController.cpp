/*
 * Moves a camera along a path in track coordinates and aims it at a target. Each update drifts a
 * copy of the coordinate by the two speeds, turns it into a world point above the ground, hops
 * past a car that is too near, and stores the copy only if the path has a point for it. Track and
 * path may be set before or after the camera component; they are handed to its actor's track
 * position component once that is found. Until track, path, target and that component exist, an
 * update changes nothing.
 */
#include "zarn/cameras/TrackPositionCameraController.h"

#include <algorithm>
#include <cmath>

#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/math/math.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/ICameraDriver.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace cameras {

namespace cs = qx::componentsold;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

qx::log::LogBuffer g_Warn("Cameras/TrackPositionCameraController/warn", &qx::log::warn, true, false);

constexpr float kHopRise = 1.0f;  // metres per hop
// A hop moves the camera five times the distance to the car along the
// path, at least 50 m, so it lands well past the car.
constexpr float kHopScale = 5.0f;
constexpr float kMinHop = 50.0f;
// The drift loses this share of itself per second while the target is far.
constexpr float kFarDriftDecayPerSecond = 4.0f;

bool IsNoPoint(const track::TrackSplinePointInfo& info)
{
    return info.coordinate.distance == 0.0f && info.coordinate.offset == 0.0f;
}

// value scaled by factor, or 0 when the scaling would turn its sign.
float Fade(float value, float factor)
{
    // At a step of 0.05 s the factor is 1 - 4 x 0.05 = 0.8, so 10 becomes 8; past 0.25 s it is
    // negative and the result is 0, not a drift backward.
    const float faded = value * factor;
    return (faded < 0.0f) != (value < 0.0f) ? 0.0f : faded;
}

}  // namespace

TrackPositionCameraController::TrackPositionCameraController()
    : lateralSpeed(0.0f),
      alongSpeed(0.0f),
      coordinate(0.0f, 0.0f),
      heightAboveTrack(0.0f),
      lookOffset(0.0f, 0.0f, 0.0f),
      lookAtPoint(0.0f, 0.0f, 0.0f),
      farFov(5.0f),
      nearFov(40.0f),
      nearDistance(1.0f),
      farDistance(50.0f),
      maxFollowDistance(50.0f),
      zoomByDistance(false),
      avoidCars(false),
      limitFollowDistance(false)
{
}

TrackPositionCameraController::~TrackPositionCameraController() = default;

void TrackPositionCameraController::SetTarget(const cs::component_ptr<cs::transforms::TransformComponent>& t)
{
    target = t;
    lookOffset = Vector3(0.0f, 0.0f, 0.0f);
}

void TrackPositionCameraController::SetTrackComponent(const cs::component_ptr<track::TrackComponent>& trackComponent)
{
    track = trackComponent;
    if (trackPosition)
        trackPosition->track = track.get();
}

void TrackPositionCameraController::SetTrackPosition(track::TrackSplineCoordinate at,
                                                     const cs::component_ptr<track::PathComponent>& path)
{
    QX_FAIL_NOT_FINITE(g_Warn, at.distance, at.offset);
    coordinate = at;
    if (trackPosition)
        trackPosition->currentPath = path;
    else
        m_PendingPath = path;
}

void TrackPositionCameraController::SetTrackSpaceVelocity(float along, float lateral)
{
    QX_FAIL_NOT_FINITE(g_Warn, along, lateral);
    alongSpeed = along;
    lateralSpeed = lateral;
}

void TrackPositionCameraController::SetMaxDistanceForFollowingTarget(float distance)
{
    // With NaN every comparison would fail and the camera would stop following. Infinity passes
    // and means no limit; 0 or less freezes the point looked at.
    QX_FAIL_COND(std::isnan(distance), g_Warn, "distance " << distance);
    maxFollowDistance = distance;
    limitFollowDistance = true;
}

void TrackPositionCameraController::OnAdded(CameraControllerManager* manager)
{
    if (manager)
        SetCameraComponent(manager->GetCameraComponent());
}

void TrackPositionCameraController::SetCameraComponent(const cs::component_ptr<cs::cameras::CameraComponent>& camera)
{
    const boost::shared_ptr<cs::Actor> actor = camera ? camera.GetActorReference().lock() : boost::shared_ptr<cs::Actor>();
    if (!actor)
        return;
    cs::component_ptr<track::TrackPositionComponent> place =
        cs::component_ptr_cast<track::TrackPositionComponent>(actor->GetComponent(track::TrackPositionComponent::Type()));
    if (!place) {
        actor->AddComponent(track::TrackPositionComponent::Create());
        place = cs::component_ptr_cast<track::TrackPositionComponent>(
            actor->GetComponent(track::TrackPositionComponent::Type()));
        // The actor may already be in its scene when the component is added, so the component is
        // told of the scene here.
        if (place && actor->GetScene())
            place->OnActorAddedToScene(actor->GetScene());
    }
    trackPosition = place;
    if (!trackPosition)
        return;
    if (track)
        trackPosition->track = track.get();
    if (m_PendingPath) {
        trackPosition->currentPath = m_PendingPath;
        m_PendingPath.reset();
    }
}

bool TrackPositionCameraController::OnEvent(const qx::Event& /*event*/)
{
    return false;
}

void TrackPositionCameraController::OnUpdate(const qx::Timestep& step)
{
    const float dt = step.GetSeconds();
    track::TrackSplineCoordinate c(coordinate.distance + dt * alongSpeed, coordinate.offset + dt * lateralSpeed);
    UpdateSplinePosition(c, dt);
}

void TrackPositionCameraController::UpdateSplinePosition(track::TrackSplineCoordinate& c, float dt)
{
    if (!track || !trackPosition || !target || !trackPosition->currentPath)
        return;
    const track::PathComponent& path = *trackPosition->currentPath;
    const track::TrackSplinePointInfo point = path.GetSplinePointInfo(c);
    if (IsNoPoint(point))
        return;

    Vector3 eye = point.position;
    float ground = 0.0f;
    // Without a height from the track the eye keeps the path point's own height, and
    // heightAboveTrack is not added.
    if (track->GetHeight(point.position, ground))
        eye.setY(ground + heightAboveTrack);

    float carDistance = 0.0f;
    const ICameraRace::DriverList drivers = avoidCars && race ? race->GetDrivers() : ICameraRace::DriverList();
    if (avoidCars && CheckCollisionWithCars(eye, carDistance, drivers)) {
        heightAboveTrack += kHopRise;
        eye.setY(eye.getY() + kHopRise);
        // A car at 112 with the camera at 100 gives 12 x 5 = 60; one 4 m behind gives -20, widened
        // to -50; level with the car the camera goes 50 forward.
        float jump = (carDistance - c.distance) * kHopScale;
        jump = jump >= 0.0f ? std::max(jump, kMinHop) : std::min(jump, -kMinHop);
        c.distance += jump;
        float ignored = 0.0f;
        // The eye is still at the old place this frame, so it rises until it is clear of the cars;
        // the jump along the path shows from the next update on.
        while (CheckCollisionWithCars(eye, ignored, drivers)) {
            heightAboveTrack += kHopRise;
            eye.setY(eye.getY() + kHopRise);
        }
        // The drift must point the way of the jump, or it would carry the camera back toward the
        // car.
        if ((jump < 0.0f) != (alongSpeed < 0.0f))
            alongSpeed = -alongSpeed;
        // Where the path has no point the jump is not stored, but the added height and the turned
        // drift stay.
        if (IsNoPoint(path.GetSplinePointInfo(c)))
            return;
    }

    coordinate = c;

    const Vector3 p = target->GetWorldPosition();
    // As a negated less-than, this counts a distance of NaN as out of range. Out of range, the
    // last point looked at is kept while the eye moves on.
    if (!(limitFollowDistance && !(Vectormath::Aos::length(p - position) < maxFollowDistance)))
        lookAtPoint = p + lookOffset;
    SetTransform(qx::math::lookAt(Point3(eye), Point3(lookAtPoint), Vector3(0.0f, 1.0f, 0.0f)));

    const float d = Vectormath::Aos::length(p - position);
    if (d > kFarTargetDistance) {
        const float factor = 1.0f - kFarDriftDecayPerSecond * dt;
        alongSpeed = Fade(alongSpeed, factor);
        lateralSpeed = Fade(lateralSpeed, factor);
    } else if (zoomByDistance) {
        // A zoom range of no length snaps from near to far at its end
        // instead of dividing by zero.
        const float range = farDistance - nearDistance;
        // With the default distances and angles, 25.5 gives t = 24.5 / 49 = 0.5 and a field of
        // view of 5 + 0.5 x 35 = 22.5. The min below keeps it at nearFov or less even if farFov is
        // the larger.
        float t = range > 0.0f ? (d - nearDistance) / range : (d >= farDistance ? 1.0f : 0.0f);
        t = std::min(std::max(t, 0.0f), 1.0f);
        fovy = std::min(farFov + (1.0f - t) * (nearFov - farFov), nearFov);
    }
}

// The first match in list order wins, not the nearest car, and distance is written only on a
// match. The gap includes height, which is why raising the eye ends a collision. A driver without
// a place is passed over, as it has no path distance to measure a jump from.
bool TrackPositionCameraController::CheckCollisionWithCars(const Vector3& point, float& distance,
                                                           const ICameraRace::DriverList& drivers) const
{
    for (const boost::shared_ptr<ICameraDriver>& driver : drivers) {
        if (!driver || !driver->IsEnabled())
            continue;
        const boost::shared_ptr<cs::Actor> car = driver->GetCarActor();
        if (!car || !car->GetTransformComponent())
            continue;
        const cs::component_ptr<track::TrackPositionComponent> place = driver->GetTrackPosition();
        if (!place)
            continue;
        const Vector3 gap = car->GetTransformComponent()->GetWorldPosition() - point;
        if (Vectormath::Aos::lengthSqr(gap) <= kCarHopDistance * kCarHopDistance) {
            distance = place->GetLocalPathDistance();
            return true;
        }
    }
    return false;
}

}  // namespace cameras
}  // namespace zarn
