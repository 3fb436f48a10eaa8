/*
 * Supplies the vector arithmetic that the points, quaternions and 4-vectors build on. Binary
 * operators return new values, while setters and compound assignments change the object and return
 * it for chaining. The free functions layer on dot(): lengthSqr() uses it, length() takes the
 * root, and normalize() divides by that.
 */
#pragma once
// A 3-component float vector.

#include <cmath>

namespace Vectormath {
namespace Aos {

class Vector3 {
public:
    Vector3() : m_X(0.0f), m_Y(0.0f), m_Z(0.0f) {}
    Vector3(float x, float y, float z) : m_X(x), m_Y(y), m_Z(z) {}
    // Explicit, so a plain float is not silently spread over all three components.
    explicit Vector3(float scalar) : m_X(scalar), m_Y(scalar), m_Z(scalar) {}

    static Vector3 xAxis() { return Vector3(1.0f, 0.0f, 0.0f); }
    static Vector3 yAxis() { return Vector3(0.0f, 1.0f, 0.0f); }
    static Vector3 zAxis() { return Vector3(0.0f, 0.0f, 1.0f); }

    float getX() const { return m_X; }
    float getY() const { return m_Y; }
    float getZ() const { return m_Z; }
    Vector3& setX(float x) { m_X = x; return *this; }
    Vector3& setY(float y) { m_Y = y; return *this; }
    Vector3& setZ(float z) { m_Z = z; return *this; }
    // An index other than 0 or 1 means z, here and in setElem(), so a bad index is not noticed.
    float getElem(int i) const { return i == 0 ? m_X : (i == 1 ? m_Y : m_Z); }
    Vector3& setElem(int i, float v)
    {
        (i == 0 ? m_X : (i == 1 ? m_Y : m_Z)) = v;
        return *this;
    }

    Vector3 operator+(const Vector3& o) const { return Vector3(m_X + o.m_X, m_Y + o.m_Y, m_Z + o.m_Z); }
    Vector3 operator-(const Vector3& o) const { return Vector3(m_X - o.m_X, m_Y - o.m_Y, m_Z - o.m_Z); }
    Vector3 operator*(float s) const { return Vector3(m_X * s, m_Y * s, m_Z * s); }
    // Division by zero is not caught and gives infinities or NaNs.
    Vector3 operator/(float s) const { return Vector3(m_X / s, m_Y / s, m_Z / s); }
    Vector3 operator-() const { return Vector3(-m_X, -m_Y, -m_Z); }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }

private:
    float m_X;
    float m_Y;
    float m_Z;
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }
inline float dot(const Vector3& a, const Vector3& b)
{
    return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ();
}
// Right-handed: x cross y is z, and swapping the arguments flips the sign. Parallel vectors give
// zero.
inline Vector3 cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.getY() * b.getZ() - a.getZ() * b.getY(), a.getZ() * b.getX() - a.getX() * b.getZ(),
                   a.getX() * b.getY() - a.getY() * b.getX());
}
inline float lengthSqr(const Vector3& v) { return dot(v, v); }
inline float length(const Vector3& v) { return std::sqrt(lengthSqr(v)); }
// The zero vector stays zero instead of turning into NaNs.
inline Vector3 normalize(const Vector3& v)
{
    const float len = length(v);
    // A vector so short that its squares underflow to 0 also comes back unchanged, so the result
    // is not guaranteed to have unit length.
    return len > 0.0f ? v / len : v;
}
inline Vector3 mulPerElem(const Vector3& a, const Vector3& b)
{
    return Vector3(a.getX() * b.getX(), a.getY() * b.getY(), a.getZ() * b.getZ());
}
// t comes first and is not clamped, so values outside 0 to 1 extrapolate. Between components 2 and
// 10, t = 0.25 gives 2 + 8 * 0.25 = 4.
inline Vector3 lerp(float t, const Vector3& a, const Vector3& b) { return a + (b - a) * t; }

}  // namespace Aos
}  // namespace Vectormath
