#pragma once
// A roadside camera that rides along a path of the track at a height above
// the road, optionally drifting along and across the track, and keeps
// looking at a target (usually a car). It can narrow its field of view with
// the distance to the target, stop following a target that has gone too
// far, let its drift fade while the target is far away, and hop over cars
// that come too close. The race's cinematics make one, give it the track,
// a target, a place on a path and a drift, and snap or fade to it.
//
// Held by boost::shared_ptr by the cinematic state and the camera manager;
// game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/ICameraRace.h"
#include "zarn/track/TrackSplineCoordinate.h"

namespace qx {
namespace componentsold {
namespace cameras {
class CameraComponent;
}
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace track {
class PathComponent;
class TrackComponent;
class TrackPositionComponent;
}  // namespace track

namespace cameras {

class TrackPositionCameraController : public CameraController {
public:
    // A car this close to the eye (metres) makes the camera hop.
    static constexpr float kCarHopDistance = 3.5f;
    // Beyond this distance to the target (metres) the drift fades.
    static constexpr float kFarTargetDistance = 60.0f;

    TrackPositionCameraController();
    ~TrackPositionCameraController() override;

    // Looks at the target's position; lookOffset goes back to zero.
    void SetTarget(const qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent>& t);
    // The track is handed on to the camera's track position when it has one.
    void SetTrackComponent(const qx::componentsold::component_ptr<track::TrackComponent>& trackComponent);
    // The camera's place on path. Before the camera has a track position
    // (OnAdded gives it one) the path is kept and handed to it then.
    void SetTrackPosition(track::TrackSplineCoordinate at,
                          const qx::componentsold::component_ptr<track::PathComponent>& path);
    // Metres per second along and across the track. Non-finite values are
    // refused with a log line.
    void SetTrackSpaceVelocity(float along, float lateral);
    // Stops following a target farther than distance metres.
    void SetMaxDistanceForFollowingTarget(float distance);
    // The race whose drivers' cars the camera hops over; null: none.
    void SetRace(const boost::shared_ptr<const ICameraRace>& currentRace) { race = currentRace; }

    // Takes the manager's camera as its own (SetCameraComponent).
    void OnAdded(CameraControllerManager* manager) override;
    // Finds the camera actor's track position, or gives the actor one.
    void SetCameraComponent(
        const qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent>& camera);

    bool OnEvent(const qx::Event& event) override;
    // Drifts by the step and places the camera there.
    void OnUpdate(const qx::Timestep& step) override;
    // Places the camera at c (which a car hop moves on) and looks at the
    // target. Nothing without a track, a track position with a path, or a
    // target; nothing, either, where the path has no point at c.
    void UpdateSplinePosition(track::TrackSplineCoordinate& c, float dt);
    // The first enabled driver whose car lies within kCarHopDistance of
    // point: distance = its local path distance.
    bool CheckCollisionWithCars(const Vectormath::Aos::Vector3& point, float& distance,
                                const ICameraRace::DriverList& drivers) const;

    float lateralSpeed;
    float alongSpeed;
    track::TrackSplineCoordinate coordinate;
    float heightAboveTrack;  // metres; grows by 1 for each car hop
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> target;
    Vectormath::Aos::Vector3 lookOffset;
    Vectormath::Aos::Vector3 lookAtPoint;
    qx::componentsold::component_ptr<track::TrackPositionComponent> trackPosition;
    qx::componentsold::component_ptr<track::TrackComponent> track;
    float farFov;   // degrees at farDistance and beyond
    float nearFov;  // degrees at nearDistance and closer
    float nearDistance;
    float farDistance;
    float maxFollowDistance;
    bool zoomByDistance;
    bool avoidCars;
    bool limitFollowDistance;
    boost::shared_ptr<const ICameraRace> race;

private:
    // The path given before the camera had a track position.
    qx::componentsold::component_ptr<track::PathComponent> m_PendingPath;
};

}  // namespace cameras
}  // namespace zarn
