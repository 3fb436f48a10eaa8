#pragma once
// Steers a car back to a lateral target on the track: the AI controller's
// steering help. A plain object made by the AI controller when its vehicle
// is set and called from its update; it writes no inputs itself.
//
// Angles are in the unit of the car's GetMaxTyreForceSteeringAngle, to
// which they are limited. While the debug option DrawSteeringAssist is on,
// its aim goes into the shared debug line batch: a magenta arrow to the
// point it heads for and, on the centre line, a red line to the point
// ahead on the car's own line, a green one to the target point and a blue
// one along the road there. Game thread only.

#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"

namespace zarn {
namespace track {
class TrackPositionComponent;
}

namespace car {

class RaycastCarComponent;

class SteeringAssistController {
public:
    // Which way along the track's spline the car races.
    enum TrackDirection : int {
        kAlongSpline = 0,  // along increasing distance
        kAgainstSpline = 1,
    };

    typedef qx::componentsold::component_ptr<RaycastCarComponent> CarPtr;
    typedef qx::componentsold::component_ptr<track::TrackPositionComponent> TrackPositionPtr;

    // Takes the car's top speed (the engine's scaled maximum speed) now.
    SteeringAssistController(const CarPtr& car, const TrackPositionPtr& trackPosition, TrackDirection direction);

    // The angle that turns the car's heading onto the world direction d
    // within t seconds; 0 standing or already heading that way.
    float GetAligningSteeringAngle(float t, const Vectormath::Aos::Vector3& d) const;
    // Heads for the world point p within t seconds.
    float SteerTowardsPoint(float t, const Vectormath::Aos::Vector3& p) const;
    // Steers towards the target lateral offset ahead on the track; 0 off
    // any path.
    float SteerTowardsCenterLine(float stepSeconds);

    float GetTargetLateralOffset() const { return m_TargetLateralOffset; }
    void SetTargetLateralOffset(float offset) { m_TargetLateralOffset = offset; }
    float GetExtraLateralOffset() const { return m_ExtraLateralOffset; }
    void SetExtraLateralOffset(float offset) { m_ExtraLateralOffset = offset; }
    TrackDirection GetDirection() const { return m_Direction; }

private:
    CarPtr m_Car;
    TrackPositionPtr m_TrackPosition;
    // Only the top speed of the car's figures is used; kept as a number so
    // that the assist never holds the car actor.
    float m_TopSpeed;
    float m_TargetLateralOffset;
    float m_ExtraLateralOffset;
    TrackDirection m_Direction;
};

}  // namespace car
}  // namespace zarn
