#pragma once
// Time of impact of two oriented boxes that move linearly over one step
// without turning: a separating-axis test over the fifteen axes of the two
// boxes, each narrowing the interval of the step in which the boxes'
// projections overlap. Used by the swept-box transform integration and by
// look-ahead code that wants to know whether two bodies will meet.
//
// Transforms are rigid (rotation and translation only). Stateless; any
// thread.

#include "vectormath/Vectormath.h"

namespace zarn {
namespace physics {

class SweptOBBCollisionAlgorithm {
public:
    // Column 0, 1 or 2 of the transform's rotation: the box's local x, y
    // or z axis in the world.
    static Vectormath::Aos::Vector3 GetAxis(const Vectormath::Aos::Matrix4& transform, int column)
    {
        return Vectormath::Aos::Vector3(transform.getElem(column, 0), transform.getElem(column, 1),
                                        transform.getElem(column, 2));
    }

    // True with the fraction of the step, in [0, 1), at which the swept
    // boxes first touch; false (the result untouched) when they do not
    // touch during the step, or when the inputs give no finite answer.
    static bool CalculateTimeOfImpact(const Vectormath::Aos::Vector3& halfExtentsA,
                                      const Vectormath::Aos::Matrix4& transformA,
                                      const Vectormath::Aos::Vector3& displacementA,
                                      const Vectormath::Aos::Vector3& halfExtentsB,
                                      const Vectormath::Aos::Matrix4& transformB,
                                      const Vectormath::Aos::Vector3& displacementB, float& timeOfImpact);

    // Narrows [first, last] to the times at which the boxes overlap along
    // the axis; false when the axis keeps them apart for the whole step.
    // An axis too short to test (near-parallel cross products) leaves the
    // interval as it is.
    static bool IntervalCollision(const Vectormath::Aos::Vector3& halfExtentsA,
                                  const Vectormath::Aos::Matrix4& transformA,
                                  const Vectormath::Aos::Vector3& halfExtentsB,
                                  const Vectormath::Aos::Matrix4& transformB,
                                  const Vectormath::Aos::Vector3& relativeDisplacement,
                                  const Vectormath::Aos::Vector3& axis, float& first, float& last);
};

}  // namespace physics
}  // namespace zarn
