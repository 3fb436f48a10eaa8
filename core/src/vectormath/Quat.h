/*
 * Builds, composes and applies rotations. rotation() encodes an axis and angle, operator* chains
 * two rotations, and rotate() applies the result to a vector by multiplying on both sides.
 * Rotating assumes unit length, which nothing here enforces: sums and scaled quaternions need
 * normalize() first.
 */
#pragma once
// A rotation quaternion (x, y, z, w), w the scalar part.

#include <cmath>

#include "vectormath/Vector3.h"

namespace Vectormath {
namespace Aos {

class alignas(16) Quat {
public:
    // The default is the identity rotation, not zero as in the vector types.
    Quat() : m_V{0.0f, 0.0f, 0.0f, 1.0f} {}
    Quat(float x, float y, float z, float w) : m_V{x, y, z, w} {}
    Quat(const Vector3& xyz, float w) : m_V{xyz.getX(), xyz.getY(), xyz.getZ(), w} {}

    static Quat identity() { return Quat(0.0f, 0.0f, 0.0f, 1.0f); }
    // Rotation by radians about a unit axis.
    static Quat rotation(float radians, const Vector3& unitAxis)
    {
        // Half the angle, because rotate() applies the quaternion twice, once on each side. A
        // quarter turn about z is stored as (0, 0, sin 45°, cos 45°), about (0, 0, 0.7071,
        // 0.7071).
        const float half = radians * 0.5f;
        return Quat(unitAxis * std::sin(half), std::cos(half));
    }
    static Quat rotationX(float radians) { return rotation(radians, Vector3::xAxis()); }
    static Quat rotationY(float radians) { return rotation(radians, Vector3::yAxis()); }
    static Quat rotationZ(float radians) { return rotation(radians, Vector3::zAxis()); }

    float getX() const { return m_V[0]; }
    float getY() const { return m_V[1]; }
    float getZ() const { return m_V[2]; }
    float getW() const { return m_V[3]; }
    Quat& setX(float v) { m_V[0] = v; return *this; }
    Quat& setY(float v) { m_V[1] = v; return *this; }
    Quat& setZ(float v) { m_V[2] = v; return *this; }
    Quat& setW(float v) { m_V[3] = v; return *this; }
    float getElem(int i) const { return m_V[i]; }
    Quat& setElem(int i, float v) { m_V[i] = v; return *this; }
    Vector3 getXYZ() const { return Vector3(m_V[0], m_V[1], m_V[2]); }

    Quat operator+(const Quat& o) const
    {
        return Quat(m_V[0] + o.m_V[0], m_V[1] + o.m_V[1], m_V[2] + o.m_V[2], m_V[3] + o.m_V[3]);
    }
    Quat operator-(const Quat& o) const
    {
        return Quat(m_V[0] - o.m_V[0], m_V[1] - o.m_V[1], m_V[2] - o.m_V[2], m_V[3] - o.m_V[3]);
    }
    Quat operator*(float s) const { return Quat(m_V[0] * s, m_V[1] * s, m_V[2] * s, m_V[3] * s); }
    // The negated quaternion stands for the same rotation, as the two signs cancel in rotate().
    Quat operator-() const { return Quat(-m_V[0], -m_V[1], -m_V[2], -m_V[3]); }
    // Hamilton product: this rotation after o.
    Quat operator*(const Quat& o) const
    {
        const Vector3 a = getXYZ();
        const Vector3 b = o.getXYZ();
        // The cross product makes the order matter: x times y gives z, while y times x gives -z.
        return Quat(b * getW() + a * o.getW() + cross(a, b), getW() * o.getW() - Vectormath::Aos::dot(a, b));
    }

private:
    float m_V[4];
};

inline float dot(const Quat& a, const Quat& b)
{
    return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ() + a.getW() * b.getW();
}
// This is the squared length; length() takes its root.
inline float norm(const Quat& q) { return dot(q, q); }
inline float length(const Quat& q) { return std::sqrt(norm(q)); }
// The zero quaternion stays zero instead of turning into NaNs.
inline Quat normalize(const Quat& q)
{
    const float len = length(q);
    return len > 0.0f ? q * (1.0f / len) : q;
}
// Equals the inverse rotation for a unit quaternion; otherwise the inverse also needs a division
// by norm(q).
inline Quat conj(const Quat& q) { return Quat(-q.getX(), -q.getY(), -q.getZ(), q.getW()); }
// Rotates v by the unit quaternion q.
inline Vector3 rotate(const Quat& q, const Vector3& v)
{
    // The vector travels as a quaternion with w = 0, and w comes out as 0 apart from rounding, so
    // it can be dropped. A q of length 2 would stretch the result by norm(q) = 4.
    const Quat r = q * Quat(v, 0.0f) * conj(q);
    return r.getXYZ();
}

}  // namespace Aos
}  // namespace Vectormath
