/*
 * Keeps positions and displacements apart by type. Subtracting two points gives a Vector3, and
 * adding or subtracting a Vector3 gives a point again; two points cannot be added. The distance
 * functions rest on this, measuring the Vector3 between their arguments.
 */
#pragma once
// A position in 3D space: differs from Vector3 in that a matrix moves it by
// its translation.

#include "vectormath/Vector3.h"

namespace Vectormath {
namespace Aos {

class Point3 {
public:
    Point3() : m_X(0.0f), m_Y(0.0f), m_Z(0.0f) {}
    Point3(float x, float y, float z) : m_X(x), m_Y(y), m_Z(z) {}
    // Explicit, so a direction does not silently become a position that a matrix would translate.
    explicit Point3(const Vector3& v) : m_X(v.getX()), m_Y(v.getY()), m_Z(v.getZ()) {}

    float getX() const { return m_X; }
    float getY() const { return m_Y; }
    float getZ() const { return m_Z; }
    Point3& setX(float x) { m_X = x; return *this; }
    Point3& setY(float y) { m_Y = y; return *this; }
    Point3& setZ(float z) { m_Z = z; return *this; }
    // An index other than 0 or 1 reads z.
    float getElem(int i) const { return i == 0 ? m_X : (i == 1 ? m_Y : m_Z); }

    Vector3 operator-(const Point3& o) const { return Vector3(m_X - o.m_X, m_Y - o.m_Y, m_Z - o.m_Z); }
    Point3 operator+(const Vector3& v) const { return Point3(m_X + v.getX(), m_Y + v.getY(), m_Z + v.getZ()); }
    Point3 operator-(const Vector3& v) const { return Point3(m_X - v.getX(), m_Y - v.getY(), m_Z - v.getZ()); }

private:
    float m_X;
    float m_Y;
    float m_Z;
};

// Avoids the square root, which is enough for comparing distances; compare against a squared
// limit.
inline float distSqr(const Point3& a, const Point3& b) { return lengthSqr(a - b); }
inline float dist(const Point3& a, const Point3& b) { return length(a - b); }

}  // namespace Aos
}  // namespace Vectormath
