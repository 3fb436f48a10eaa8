#pragma once
// A place on the track: a distance along a spline or a path and a signed
// sideways offset from its centre line, both in metres. Whether the
// distance is spline-local, a path distance or a main-path distance is up
// to whoever holds it. The offset is positive along the spline's normal,
// (-tangent.z, 0, tangent.x), which lies to the left when looking along
// the direction of travel from above (Y up).

namespace zarn {
namespace track {

struct TrackSplineCoordinate {
    TrackSplineCoordinate(float alongTrack, float sideways) : distance(alongTrack), offset(sideways) {}

    float distance;
    float offset;
};

}  // namespace track
}  // namespace zarn
