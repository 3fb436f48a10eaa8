#include "qx/math/math.h"

#include <cmath>
#include <limits>

namespace qx {
namespace math {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace {

const float kOneOver360 = 0.0027777778f;  // 1/360 as a float
const float kOneOver180 = 0.0055555557f;  // 1/180 as a float
const double kPiDouble = 3.141592653589793;
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;
// Beyond this many radians the wrapping loops below would run for long (and
// at float precision they stop making progress altogether), so such angles
// are reduced by a remainder first. Angles that real callers pass never get
// near it.
const float kWrapLoopLimitRadians = 1024.0f;

float WrapRadians(float angle)
{
    if (std::fabs(angle) > kWrapLoopLimitRadians)
        angle = std::fmod(angle, kTwoPi);
    while (angle < -kPi)
        angle += kTwoPi;
    while (angle > kPi)
        angle -= kTwoPi;
    return angle;
}

bool FartherApartThanPi(float a, float b)
{
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) > kPiDouble;
}

}  // namespace

float normaliseAngleDegrees(float angleDegrees)
{
    // The turn count is truncated as a float rather than through an int: the
    // same value for every angle an int could count, and no overflow for the
    // others.
    if (angleDegrees > 180.0f) {
        float turns = std::trunc((angleDegrees + 180.0f) * kOneOver360);
        if (turns < 1.0f)
            turns = 1.0f;
        return angleDegrees - 360.0f * turns;
    }
    if (angleDegrees < -180.0f) {
        float turns = std::trunc((180.0f - angleDegrees) * kOneOver360);
        if (turns < 1.0f)
            turns = 1.0f;
        return angleDegrees + 360.0f * turns;
    }
    return angleDegrees;
}

float angleBetween(const Vector3& a, const Vector3& b)
{
    float d = std::sqrt(Vectormath::Aos::lengthSqr(b) * Vectormath::Aos::lengthSqr(a));
    if (d == 0.0f)
        d = 1.0f;
    float cosine = Vectormath::Aos::dot(a, b) / d;
    // Rounding lets the quotient of parallel vectors step just past +-1,
    // where acos has no value.
    if (cosine > 1.0f)
        cosine = 1.0f;
    else if (cosine < -1.0f)
        cosine = -1.0f;
    return std::acos(cosine);
}

float calculateAngleInterpolationRadians(float from, float to, float t)
{
    if (!std::isfinite(from) || !std::isfinite(to))
        return std::numeric_limits<float>::quiet_NaN();
    if (FartherApartThanPi(from, to)) {
        from = WrapRadians(from);
        to = WrapRadians(to);
        if (FartherApartThanPi(from, to)) {
            if (from < to)
                from += kTwoPi;
            else
                to += kTwoPi;
        }
    }
    return from + (to - from) * t;
}

Quat eulerRotation(float yaw, float pitch, float roll)
{
    const float h1 = -(yaw * 0.5f);
    const float h2 = pitch * 0.5f;
    const float h3 = roll * 0.5f;
    const float s1 = std::sin(h1), c1 = std::cos(h1);
    const float s2 = std::sin(h2), c2 = std::cos(h2);
    const float s3 = std::sin(h3), c3 = std::cos(h3);

    // Ry(-yaw) * Rx(pitch), then times Rz(roll), written out.
    const float x = c1 * s2;
    const float y = s1 * c2;
    const float z = -s1 * s2;
    const float w = c1 * c2;
    return Quat(x * c3 + y * s3, y * c3 - x * s3, z * c3 + w * s3, w * c3 - z * s3);
}

void matrix4PostRotate(Matrix4& m, float angleDegrees, const Vector3& axis)
{
    const float radians = static_cast<float>(static_cast<double>(angleDegrees * kOneOver180) * kPiDouble);
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float t = 1.0f - c;
    const float x = axis.getX(), y = axis.getY(), z = axis.getZ();
    const Matrix4 r(Vector4(c + t * x * x, t * x * y + z * s, t * x * z - y * s, 0.0f),
                    Vector4(t * x * y - z * s, c + t * y * y, t * y * z + x * s, 0.0f),
                    Vector4(t * x * z + y * s, t * y * z - x * s, c + t * z * z, 0.0f),
                    Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    m = m * r;
}

Matrix4 lookAt(const Point3& eye, const Point3& target, const Vector3& up)
{
    const Vector3 toEye = eye - target;
    const float distance = Vectormath::Aos::length(toEye);
    const Vector3 eyeColumn(eye.getX(), eye.getY(), eye.getZ());
    if (distance == 0.0f)
        return Matrix4::translation(eyeColumn);
    const Vector3 zAxis = toEye * (1.0f / distance);

    const float upLength = Vectormath::Aos::length(up);
    Vector3 xAxis;
    if (upLength > 0.0f)
        xAxis = Vectormath::Aos::cross(up * (1.0f / upLength), zAxis);
    if (Vectormath::Aos::lengthSqr(xAxis) == 0.0f) {
        // No usable up: lean towards the world axis most across the view.
        const float ax = std::fabs(zAxis.getX()), ay = std::fabs(zAxis.getY()), az = std::fabs(zAxis.getZ());
        Vector3 fallback = Vector3::xAxis();
        float smallest = ax;
        if (ay < smallest) {
            fallback = Vector3::yAxis();
            smallest = ay;
        }
        if (az < smallest)
            fallback = Vector3::zAxis();
        xAxis = Vectormath::Aos::cross(fallback, zAxis);
    }
    xAxis = Vectormath::Aos::normalize(xAxis);
    const Vector3 yAxis = Vectormath::Aos::cross(zAxis, xAxis);
    return Matrix4(Vector4(xAxis, 0.0f), Vector4(yAxis, 0.0f), Vector4(zAxis, 0.0f), Vector4(eyeColumn, 1.0f));
}

Vector3 worldToScreen(const Vector3& point, int width, int height, const Matrix4& viewProjection)
{
    const Vector4 q = viewProjection * Vector4(point, 1.0f);
    const float r = 1.0f / q.getW();
    const float x = (1.0f + r * q.getX()) * 0.5f * static_cast<float>(width);
    const float y = (1.0f - r * q.getY()) * 0.5f * static_cast<float>(height);
    return Vector3(x, y, q.getZ());
}

void copyMatrix4ToFloatArray(const Matrix4& m, float* out)
{
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            out[4 * row + column] = m.getElem(column, row);
    }
}

}  // namespace math
}  // namespace qx
