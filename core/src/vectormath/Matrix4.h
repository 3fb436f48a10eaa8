/*
 * Builds, combines, applies and inverts transforms. The static factories start from identity() and
 * overwrite just the elements they need, which leaves the last row at 0 0 0 1; the operators start
 * from the zero matrix and fill it in. Products compose right to left, so in A * B * v it is B
 * that acts first. The argument's type decides whether the translation applies: a Vector3 is
 * multiplied with w = 0, a Point3 with w = 1. Column and row indices are not range-checked.
 */
#pragma once
// A 4x4 float matrix stored column by column (element (row r, column c) at
// index 4c + r), the layout OpenGL ES takes directly. Vectors are columns:
// M * v.

#include <cmath>

#include "vectormath/Point3.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"

namespace Vectormath {
namespace Aos {

// Sixteen floats fill 64 bytes, a multiple of the 16-byte alignment, so an array of matrices is
// one unbroken run of floats.
class alignas(16) Matrix4 {
public:
    // Zero matrix, as a plain value; use identity() for the identity.
    Matrix4() : m_M{} {}
    // Takes columns, not rows: col0 to col2 are the images of the x, y and z axes, and col3 holds
    // the translation.
    Matrix4(const Vector4& col0, const Vector4& col1, const Vector4& col2, const Vector4& col3)
    {
        setCol(0, col0);
        setCol(1, col1);
        setCol(2, col2);
        setCol(3, col3);
    }
    // A rotation and then a translation.
    Matrix4(const Quat& unitQuat, const Vector3& translation)
    {
        *this = rotation(unitQuat);
        // Has to follow the assignment above, which replaces all 16 elements and would reset
        // column 3 to 0 0 0 1.
        setTranslation(translation);
    }

    static Matrix4 identity()
    {
        Matrix4 m;
        // Element (i, i) lies at 4i + i = 5i, hence 0, 5, 10 and 15.
        m.m_M[0] = m.m_M[5] = m.m_M[10] = m.m_M[15] = 1.0f;
        return m;
    }
    static Matrix4 translation(const Vector3& t)
    {
        Matrix4 m = identity();
        m.setTranslation(t);
        return m;
    }
    // A zero factor makes the matrix singular, so inverse() cannot undo it. One or three negative
    // factors make it mirror.
    static Matrix4 scale(const Vector3& s)
    {
        Matrix4 m = identity();
        m.m_M[0] = s.getX();
        m.m_M[5] = s.getY();
        m.m_M[10] = s.getZ();
        return m;
    }
    // The rotation of a unit quaternion (not normalised here).
    static Matrix4 rotation(const Quat& q)
    {
        const float x = q.getX(), y = q.getY(), z = q.getZ(), w = q.getW();
        Matrix4 m = identity();
        // For a quarter turn about z, z and w are both about 0.7071. Element (0, 0) becomes 1 - 2
        // * 0.5 = 0 and (0, 1) becomes 2 * 0.5 = 1, so column 0 is the y axis, which is where x is
        // carried. The zero quaternion gives the identity; other non-unit ones generally give no
        // pure rotation.
        m.setElem(0, 0, 1.0f - 2.0f * (y * y + z * z));
        m.setElem(0, 1, 2.0f * (x * y + w * z));
        m.setElem(0, 2, 2.0f * (x * z - w * y));
        m.setElem(1, 0, 2.0f * (x * y - w * z));
        m.setElem(1, 1, 1.0f - 2.0f * (x * x + z * z));
        m.setElem(1, 2, 2.0f * (y * z + w * x));
        m.setElem(2, 0, 2.0f * (x * z + w * y));
        m.setElem(2, 1, 2.0f * (y * z - w * x));
        m.setElem(2, 2, 1.0f - 2.0f * (x * x + y * y));
        return m;
    }

    // Column c, row r.
    float getElem(int c, int r) const { return m_M[4 * c + r]; }
    Matrix4& setElem(int c, int r, float v)
    {
        m_M[4 * c + r] = v;
        return *this;
    }
    Vector4 getCol(int c) const { return Vector4(m_M[4 * c], m_M[4 * c + 1], m_M[4 * c + 2], m_M[4 * c + 3]); }
    // Replaces the fourth element too, so a translation written to column 3 this way needs w = 1
    // to keep the matrix affine.
    Matrix4& setCol(int c, const Vector4& v)
    {
        for (int r = 0; r < 4; ++r) {
            m_M[4 * c + r] = v.getElem(r);
        }
        return *this;
    }
    // Elements of one row lie four apart in the column order.
    Vector4 getRow(int r) const { return Vector4(m_M[r], m_M[4 + r], m_M[8 + r], m_M[12 + r]); }
    Vector3 getTranslation() const { return Vector3(m_M[12], m_M[13], m_M[14]); }
    // Leaves element 15 as it is: on a default-constructed matrix the corner stays 0, so start
    // from identity() instead.
    Matrix4& setTranslation(const Vector3& t)
    {
        m_M[12] = t.getX();
        m_M[13] = t.getY();
        m_M[14] = t.getZ();
        return *this;
    }

    // The 16 floats in column order.
    const float* data() const { return m_M; }
    // Writes through this pointer change the matrix directly; inverse() fills its result this way.
    float* data() { return m_M; }

    // Applies o first, then this matrix. For example, translation(t) * scale(s) maps v to s * v +
    // t, while scale(s) * translation(t) maps it to s * (v + t).
    Matrix4 operator*(const Matrix4& o) const
    {
        // Collecting the product in a separate matrix keeps both operands unchanged while they are
        // read, so a = a * b works.
        Matrix4 out;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    // Row r of this matrix against column c of o.
                    sum += getElem(k, r) * o.getElem(c, k);
                }
                out.setElem(c, r, sum);
            }
        }
        return out;
    }
    Vector4 operator*(const Vector4& v) const
    {
        float out[4];
        for (int r = 0; r < 4; ++r) {
            out[r] = getElem(0, r) * v.getX() + getElem(1, r) * v.getY() + getElem(2, r) * v.getZ() +
                     getElem(3, r) * v.getW();
        }
        return Vector4(out[0], out[1], out[2], out[3]);
    }
    // The upper 3x3 only: directions do not move.
    Vector3 operator*(const Vector3& v) const
    {
        // With w = 0 column 3 contributes nothing. Scale still applies, so a unit direction may
        // come back with another length.
        const Vector4 r = *this * Vector4(v, 0.0f);
        return r.getXYZ();
    }
    // An affine transform of a position (the last row is taken as 0 0 0 1).
    Vector4 operator*(const Point3& p) const { return *this * Vector4(p.getX(), p.getY(), p.getZ(), 1.0f); }

    // Adds the last row as well, so the sum of two affine matrices has 2 in the corner. A weighted
    // blend stays affine when the weights add up to 1: a * 0.25f + b * 0.75f gives 0.25 + 0.75 = 1
    // there.
    Matrix4 operator+(const Matrix4& o) const
    {
        Matrix4 out;
        for (int i = 0; i < 16; ++i) {
            out.m_M[i] = m_M[i] + o.m_M[i];
        }
        return out;
    }
    // Scales all 16 elements, the corner included, so this is a weight for sums and not the
    // geometric scaling that scale() builds.
    Matrix4 operator*(float s) const
    {
        Matrix4 out;
        for (int i = 0; i < 16; ++i) {
            out.m_M[i] = m_M[i] * s;
        }
        return out;
    }

private:
    float m_M[16];
};

// For a pure rotation this equals the inverse at far less cost; with scale or translation in the
// matrix it does not.
inline Matrix4 transpose(const Matrix4& m)
{
    Matrix4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            out.setElem(r, c, m.getElem(c, r));
        }
    }
    return out;
}

// The general inverse by cofactors. A singular matrix gives non-finite
// elements: callers that may pass one test the result.
inline Matrix4 inverse(const Matrix4& m)
{
    const float* a = m.data();
    float inv[16];
    // inv receives the adjugate, the transposed matrix of signed 3x3 minors. For scale(2, 4, 5),
    // inv[0] is 4 * 5 * 1 = 20.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along column 0 of the input, reusing minors already computed as row 0 of the
    // adjugate. In the scale example this is 2 * 20 = 40.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 out;
    float* o = out.data();
    for (int i = 0; i < 16; ++i) {
        // Completes the example: 20 / 40 = 0.5, the reciprocal of the x scale 2.
        o[i] = inv[i] / det;
    }
    return out;
}

}  // namespace Aos
}  // namespace Vectormath
