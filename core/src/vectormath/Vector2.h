#pragma once
// A 2-component float vector: points of 2D shapes in layer coordinates
// (the vertices of a clip polygon).

#include <cmath>

namespace Vectormath {
namespace Aos {

class Vector2 {
public:
    Vector2() : m_X(0.0f), m_Y(0.0f) {}
    Vector2(float x, float y) : m_X(x), m_Y(y) {}
    explicit Vector2(float scalar) : m_X(scalar), m_Y(scalar) {}

    static Vector2 xAxis() { return Vector2(1.0f, 0.0f); }
    static Vector2 yAxis() { return Vector2(0.0f, 1.0f); }

    float getX() const { return m_X; }
    float getY() const { return m_Y; }
    Vector2& setX(float x) { m_X = x; return *this; }
    Vector2& setY(float y) { m_Y = y; return *this; }
    float getElem(int i) const { return i == 0 ? m_X : m_Y; }
    Vector2& setElem(int i, float v)
    {
        (i == 0 ? m_X : m_Y) = v;
        return *this;
    }

    Vector2 operator+(const Vector2& o) const { return Vector2(m_X + o.m_X, m_Y + o.m_Y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(m_X - o.m_X, m_Y - o.m_Y); }
    Vector2 operator*(float s) const { return Vector2(m_X * s, m_Y * s); }
    Vector2 operator/(float s) const { return Vector2(m_X / s, m_Y / s); }
    Vector2 operator-() const { return Vector2(-m_X, -m_Y); }
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }

private:
    float m_X;
    float m_Y;
};

inline Vector2 operator*(float s, const Vector2& v) { return v * s; }
inline float dot(const Vector2& a, const Vector2& b) { return a.getX() * b.getX() + a.getY() * b.getY(); }
// The z component of the 3D cross product of (a, 0) and (b, 0): positive
// when b lies counter-clockwise of a with y up (clockwise on a screen whose
// y axis points down).
inline float cross(const Vector2& a, const Vector2& b) { return a.getX() * b.getY() - a.getY() * b.getX(); }
inline float lengthSqr(const Vector2& v) { return dot(v, v); }
inline float length(const Vector2& v) { return std::sqrt(lengthSqr(v)); }
// The zero vector stays zero instead of turning into NaNs.
inline Vector2 normalize(const Vector2& v)
{
    const float len = length(v);
    return len > 0.0f ? v / len : v;
}
inline Vector2 mulPerElem(const Vector2& a, const Vector2& b)
{
    return Vector2(a.getX() * b.getX(), a.getY() * b.getY());
}
inline Vector2 lerp(float t, const Vector2& a, const Vector2& b) { return a + (b - a) * t; }

}  // namespace Aos
}  // namespace Vectormath
