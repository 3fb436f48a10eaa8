/*
 * Carries a Vector3 plus w through matrix products and serves as a matrix column or row. The
 * arithmetic treats w like the other three components, and nothing here divides by it.
 */
#pragma once
// A 4-component float vector (homogeneous coordinates).

#include <cmath>

#include "vectormath/Vector3.h"

namespace Vectormath {
namespace Aos {

class alignas(16) Vector4 {
public:
    Vector4() : m_V{0.0f, 0.0f, 0.0f, 0.0f} {}
    Vector4(float x, float y, float z, float w) : m_V{x, y, z, w} {}
    // w is 1 for a position and 0 for a direction, which is what lets or stops a matrix's
    // translation.
    Vector4(const Vector3& xyz, float w) : m_V{xyz.getX(), xyz.getY(), xyz.getZ(), w} {}

    float getX() const { return m_V[0]; }
    float getY() const { return m_V[1]; }
    float getZ() const { return m_V[2]; }
    float getW() const { return m_V[3]; }
    Vector4& setX(float v) { m_V[0] = v; return *this; }
    Vector4& setY(float v) { m_V[1] = v; return *this; }
    Vector4& setZ(float v) { m_V[2] = v; return *this; }
    Vector4& setW(float v) { m_V[3] = v; return *this; }
    // Indexes the array directly, so i must be 0 to 3; unlike in Vector3, other values read out of
    // bounds.
    float getElem(int i) const { return m_V[i]; }
    Vector4& setElem(int i, float v) { m_V[i] = v; return *this; }
    // Drops w without dividing: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
    Vector3 getXYZ() const { return Vector3(m_V[0], m_V[1], m_V[2]); }

    Vector4 operator+(const Vector4& o) const
    {
        return Vector4(m_V[0] + o.m_V[0], m_V[1] + o.m_V[1], m_V[2] + o.m_V[2], m_V[3] + o.m_V[3]);
    }
    Vector4 operator-(const Vector4& o) const
    {
        return Vector4(m_V[0] - o.m_V[0], m_V[1] - o.m_V[1], m_V[2] - o.m_V[2], m_V[3] - o.m_V[3]);
    }
    Vector4 operator*(float s) const { return Vector4(m_V[0] * s, m_V[1] * s, m_V[2] * s, m_V[3] * s); }
    Vector4 operator-() const { return Vector4(-m_V[0], -m_V[1], -m_V[2], -m_V[3]); }

private:
    float m_V[4];
};

inline float dot(const Vector4& a, const Vector4& b)
{
    return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ() + a.getW() * b.getW();
}

}  // namespace Aos
}  // namespace Vectormath
