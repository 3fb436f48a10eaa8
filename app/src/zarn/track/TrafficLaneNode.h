#pragma once
// One node of a traffic lane: where along the carrying spline it stands and
// how far the lane lies beside (and above) the centre line there.

#include "vectormath/Vector3.h"

namespace qx {
namespace serialization {
class Object;
}
}  // namespace qx

namespace zarn {
namespace track {

struct TrafficLaneNode {
    // Reads "SplineDistance", "VerticalOffset", "LateralOffset" and the
    // object "Normal" ("X", "Y", "Z"); absent or non-numeric values are 0.
    explicit TrafficLaneNode(const qx::serialization::Object& record);

    // Signed, as the offset of a track coordinate, metres.
    float lateralOffset;
    float verticalOffset;
    float splineDistance;
    Vectormath::Aos::Vector3 normal;
};

}  // namespace track
}  // namespace zarn
