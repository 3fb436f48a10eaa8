#pragma once
// The impulse along one axis, at one world point of a body, that stops the
// point's motion along that axis against an immovable other side. The car
// simulation's wheels take their side and rolling constraints from it.

#include "vectormath/Vectormath.h"

namespace zarn {
namespace physics {

class RigidBodyComponent;

class SingleAxisConstraint {
public:
    // axis: expected of unit length.
    SingleAxisConstraint(const RigidBodyComponent& body, const Vectormath::Aos::Vector3& axis,
                         const Vectormath::Aos::Vector3& worldPoint);

    // Negative against the point's velocity along the axis; 0 when the body
    // cannot be moved at all (no inverse mass or inertia along the axis).
    static float CalculateImpulseMagnitude(const RigidBodyComponent& body, const Vectormath::Aos::Vector3& axis,
                                           const Vectormath::Aos::Vector3& worldPoint);

    float impulseMagnitude;
};

}  // namespace physics
}  // namespace zarn
