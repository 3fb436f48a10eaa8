/*
 * Builds the result of a spline query, deriving the normal from the tangent so that callers pass
 * only one direction.
 */
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace track {

// On a slope the normal is shorter than 1: a direction of (0, 0.6, 0.8) gives (-0.8, 0, 0),
// whereas the spline's getNormalFromTangent would give (-1, 0, 0).
TrackSplinePointInfo::TrackSplinePointInfo(const TrackSplineCoordinate& at, const Vectormath::Aos::Vector3& point,
                                           const Vectormath::Aos::Vector3& direction,
                                           const Vectormath::Aos::Vector3& centre, float radius, float minimumRoad,
                                           float maximumRoad, float minimumTrack, float maximumTrack)
    : coordinate(at),
      cornerRadius(radius),
      position(point),
      tangent(direction),
      normal(-direction.getZ(), 0.0f, direction.getX()),
      splinePosition(centre),
      minimumRoadWidth(minimumRoad),
      maximumRoadWidth(maximumRoad),
      minimumTrackWidth(minimumTrack),
      maximumTrackWidth(maximumTrack)
{
}

TrackSplinePointInfo TrackSplinePointInfo::Zero()
{
    const Vectormath::Aos::Vector3 zero(0.0f, 0.0f, 0.0f);
    return TrackSplinePointInfo(TrackSplineCoordinate(0.0f, 0.0f), zero, zero, zero, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace track
}  // namespace zarn
