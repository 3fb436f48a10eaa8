#pragma once
// One node of a track spline: where the segment that starts here begins and
// how long it is, the node's world position and stored tangent, the bend's
// radius and the road's and track's edges beside it.

#include "vectormath/Vector3.h"

namespace qx {
namespace serialization {
class Object;
}
}  // namespace qx

namespace zarn {
namespace track {

struct TrackSplineNode {
    // All zero.
    TrackSplineNode();
    // Reads "StartDistance", "Length", "CornerRadius", "Position" and
    // "Tangent"; the four widths come from a separate record (ReadWidths).
    explicit TrackSplineNode(const qx::serialization::Object& record);

    // "MaximumTrackWidth", "MinimumTrackWidth", "MaximumRoadWidth",
    // "MinimumRoadWidth".
    void ReadWidths(const qx::serialization::Object& record);

    float startDistance;
    // Of the segment that starts here; it ends at startDistance + length.
    float length;
    float cornerRadius;
    float maximumTrackWidth;
    float minimumTrackWidth;
    float maximumRoadWidth;
    float minimumRoadWidth;
    Vectormath::Aos::Vector3 position;
    // As stored: not normalised, and scaled by the segment length in the
    // curve.
    Vectormath::Aos::Vector3 tangent;
};

}  // namespace track
}  // namespace zarn
