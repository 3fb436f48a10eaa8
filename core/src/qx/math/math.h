#pragma once
// Small stateless helpers on top of the vector-math layer: angle wrapping
// and interpolation, the angle between two vectors, rotations from three
// angles and about an axis, a look-at frame, screen projection and a
// row-major copy of a matrix. Single-precision throughout; the constants are
// the single-precision values that tuned data was made with, so they are
// kept exactly as they are.

#include "vectormath/Vectormath.h"

namespace qx {
namespace math {

// The angle in degrees brought into -180..180; 180 and -180 themselves are
// returned unchanged. NaN stays NaN; an infinite angle gives NaN.
float normaliseAngleDegrees(float angleDegrees);

// The angle in radians between a and b. A zero vector gives pi/2; the cosine
// is clamped so that (nearly) parallel vectors give 0 or pi, not NaN.
float angleBetween(const Vectormath::Aos::Vector3& a, const Vectormath::Aos::Vector3& b);

// The angle at fraction t from `from` to `to` (radians) along the shorter
// way round; both are wrapped into -pi..pi only when they lie more than pi
// apart. A non-finite angle gives NaN.
float calculateAngleInterpolationRadians(float from, float to, float t);

// Ry(-yaw) * Rx(pitch) * Rz(roll), angles in radians: roll applies to a
// vector first, and yaw turns about +Y in the negative sense.
Vectormath::Aos::Quat eulerRotation(float yaw, float pitch, float roll);

// m = m * R, R the rotation by angleDegrees about axis. The axis is used as
// given (not normalised).
void matrix4PostRotate(Vectormath::Aos::Matrix4& m, float angleDegrees, const Vectormath::Aos::Vector3& axis);

// The frame of a viewer at eye looking at target (the inverse of a view
// matrix): columns X, Y, Z and the eye, Z pointing away from the target and
// Y leaning towards up. With eye on target the frame keeps the world axes;
// with up zero or parallel to the view direction another world axis stands
// in for it, so the frame stays finite.
Vectormath::Aos::Matrix4 lookAt(const Vectormath::Aos::Point3& eye, const Vectormath::Aos::Point3& target,
                                const Vectormath::Aos::Vector3& up);

// Projects a world point with a view-projection matrix: x and y in pixels
// (y grows downwards), z the clip depth before the divide. A point on the
// eye plane (w = 0) has no projection and gives non-finite x and y.
Vectormath::Aos::Vector3 worldToScreen(const Vectormath::Aos::Vector3& point, int width, int height,
                                       const Vectormath::Aos::Matrix4& viewProjection);

// out[4 * row + column] = m(row, column): the matrix row by row, the order
// that row-major consumers expect. out holds 16 floats.
void copyMatrix4ToFloatArray(const Vectormath::Aos::Matrix4& m, float* out);

}  // namespace math
}  // namespace qx
