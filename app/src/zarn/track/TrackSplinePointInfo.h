#pragma once
// One evaluated point of a track spline: the coordinate asked for (or found
// by a projection), the world point there and the centre line's direction,
// the bend's radius and the road's and track's edges as signed sideways
// offsets. Callers keep a car between the two track widths and treat the
// span between the two road widths as the road.

#include "vectormath/Vector3.h"
#include "zarn/track/TrackSplineCoordinate.h"

namespace zarn {
namespace track {

struct TrackSplinePointInfo {
    // The normal is derived from the tangent, (-t.z, 0, t.x), and is not
    // normalised again: a unit horizontal tangent gives a unit normal.
    TrackSplinePointInfo(const TrackSplineCoordinate& at, const Vectormath::Aos::Vector3& point,
                         const Vectormath::Aos::Vector3& direction, const Vectormath::Aos::Vector3& centre,
                         float radius, float minimumRoad, float maximumRoad, float minimumTrack, float maximumTrack);

    // Every field zero: what a query answers when there is no track there.
    static TrackSplinePointInfo Zero();

    TrackSplineCoordinate coordinate;
    float cornerRadius;
    // For a projection, the projected world position itself; otherwise the
    // centre-line point moved sideways by the coordinate's offset.
    Vectormath::Aos::Vector3 position;
    Vectormath::Aos::Vector3 tangent;
    Vectormath::Aos::Vector3 normal;
    // The centre-line point (offset 0).
    Vectormath::Aos::Vector3 splinePosition;
    float minimumRoadWidth;
    float maximumRoadWidth;
    float minimumTrackWidth;
    float maximumTrackWidth;
};

}  // namespace track
}  // namespace zarn
