#include "zarn/physics/SweptOBBCollisionAlgorithm.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace physics {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

qx::log::LogBuffer g_Trace("Physics/SweptOBBCollisionAlgorithm/trace", &qx::log::trace, false, false);

// Below this squared length a cross product of two box axes has no
// direction worth testing.
constexpr float kMinAxisLengthSquared = 0.000001f;
// Below this the boxes do not move along the axis at all.
constexpr float kMinAxisSpeed = 0.000001f;

// Half the box's extent along the axis.
float ProjectedRadius(const Vector3& halfExtents, const Matrix4& transform, const Vector3& axis)
{
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double along = dot(axis, SweptOBBCollisionAlgorithm::GetAxis(transform, i));
        sum += std::abs(along) * halfExtents.getElem(i);
    }
    return static_cast<float>(sum);
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.getX()) && std::isfinite(v.getY()) && std::isfinite(v.getZ());
}

bool IsFinite(const Matrix4& m)
{
    for (int i = 0; i < 16; ++i) {
        if (!std::isfinite(m.data()[i]))
            return false;
    }
    return true;
}

}  // namespace

bool SweptOBBCollisionAlgorithm::IntervalCollision(const Vector3& halfExtentsA, const Matrix4& transformA,
                                                   const Vector3& halfExtentsB, const Matrix4& transformB,
                                                   const Vector3& relativeDisplacement, const Vector3& axis,
                                                   float& first, float& last)
{
    if (lengthSqr(axis) < kMinAxisLengthSquared)
        return true;
    const float cA = dot(axis, transformA.getTranslation());
    const float cB = dot(axis, transformB.getTranslation());
    const float radii = ProjectedRadius(halfExtentsA, transformA, axis) + ProjectedRadius(halfExtentsB, transformB, axis);
    const float speed = dot(axis, relativeDisplacement);
    const float d0 = (cA - cB) - radii;
    const float d1 = (cA - cB) + radii;
    float enter;
    float exit;
    if (d0 < 0.0f && d1 > 0.0f) {
        enter = 0.0f;
        // Standing still along the axis, the overlap lasts the whole step.
        exit = speed == 0.0f ? FLT_MAX : std::max(d0 / speed, d1 / speed);
    } else {
        if (std::abs(speed) < kMinAxisSpeed)
            return false;
        const float t0 = d0 / speed;
        const float t1 = d1 / speed;
        enter = std::min(t0, t1);
        exit = std::max(t0, t1);
        if (enter < 0.0f || enter >= 1.0f)
            return false;
    }
    first = std::max(first, enter);
    last = std::min(last, exit);
    return first <= last;
}

bool SweptOBBCollisionAlgorithm::CalculateTimeOfImpact(const Vector3& halfExtentsA, const Matrix4& transformA,
                                                       const Vector3& displacementA, const Vector3& halfExtentsB,
                                                       const Matrix4& transformB, const Vector3& displacementB,
                                                       float& timeOfImpact)
{
    // A value that is not finite slips through the interval comparisons
    // (NaN compares false) and would pass for an impact at the start of the
    // step. Runs every step for every swept pair, so it is refused silently:
    // the setters that let such a value in log it.
    if (!IsFinite(halfExtentsA) || !IsFinite(transformA) || !IsFinite(displacementA) || !IsFinite(halfExtentsB) ||
        !IsFinite(transformB) || !IsFinite(displacementB))
        return false;
    float first = -FLT_MAX;
    float last = FLT_MAX;
    const Vector3 relative = displacementB - displacementA;
    Vector3 axes[15];
    for (int i = 0; i < 3; ++i) {
        axes[i] = GetAxis(transformA, i);
        axes[3 + i] = GetAxis(transformB, i);
        for (int j = 0; j < 3; ++j)
            axes[6 + 3 * i + j] = cross(GetAxis(transformA, i), GetAxis(transformB, j));
    }
    for (const Vector3& axis : axes) {
        if (!IntervalCollision(halfExtentsA, transformA, halfExtentsB, transformB, relative, axis, first, last))
            return false;
    }
    // Every tested axis leaves the entry in [0, 1); anything else (no axis
    // long enough, a value that is not a number) is no answer, and a
    // caller must not move a body by it.
    if (!(first >= 0.0f && first < 1.0f))
        return false;
    timeOfImpact = first;
    return true;
}

}  // namespace physics
}  // namespace zarn
