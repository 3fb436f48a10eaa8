#pragma once
// The engine's 4x4 float matrix. Callers exchange it row by row; it is
// stored column by column (element (row r, column c) at index 4c + r), the
// layout of the vector-math matrices and of OpenGL ES, so the translation
// sits at elements 12, 13 and 14.

#include "microedition/Object.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"

namespace m3g {

class Transform : public midp::Object {
public:
    // Identity.
    Transform();
    // A copy of other's matrix (identity for null).
    explicit Transform(const Transform* other);
    Transform(const Transform& other);
    Transform& operator=(const Transform& other);

    void SetIdentity();
    // 16 values row by row. A matrix with a NaN or an infinity is refused
    // with a log line and the old one stays.
    void Set(const float* rowMajor);
    void Set(const Transform* other);
    // Writes the 16 values row by row.
    void Get(float* rowMajor) const;
    void GetTranslate(float* x, float* y, float* z) const;

    // Replaces the matrix by its inverse. A singular (or non-finite) matrix
    // has none: it is left as it is, with a log line, and false returned.
    bool Invert();
    // M = M x other.
    void PostMultiply(const Transform* other);
    void PostMultiply(const Transform& other) { PostMultiply(&other); }
    // M = M x diag(sx, sy, sz, 1).
    void PostScale(float sx, float sy, float sz);
    // M = M x translation(tx, ty, tz).
    void PostTranslate(float tx, float ty, float tz);
    // M = M x the rotation by degrees about the axis (taken as given; pass a
    // unit axis).
    void PostRotate(float degrees, float ax, float ay, float az);
    // M = M x the rotation of q by the unit-quaternion formula (q is not
    // normalised).
    void PostRotateQuat(const Vectormath::Aos::Quat& q);

    // The quaternion (x, y, z, w) of a rotation by degrees about the axis
    // (not normalised).
    static void AngleAxisToQuat(float degrees, float ax, float ay, float az, float* out);

    // In place: one vector (x, y, z, w) becomes M x v.
    void TransformVector(float* xyzw) const;
    // In place: count floats, consecutive 4-component vectors; nothing
    // when count < 1, and a partial vector at the end is left alone.
    void TransformVector(float* vectors, int count) const;
    // In place: (x, y, z) becomes the upper-left 3x3 of M times v.
    void TransformNormal(float* xyz) const;

    // Column-major storage: element (row r, column c) at 4c + r.
    const float* GetMatrix() const { return m_Matrix; }
    float* GetMatrix() { return m_Matrix; }
    float GetElement(int row, int column) const { return m_Matrix[4 * column + row]; }
    // A plain copy, unchecked: the renderer hands over the matrices it has
    // worked out itself every frame. The setters of the objects that take a
    // matrix from their users (Transformable::SetTransformTo,
    // Camera::SetGeneric) refuse a non-finite one before it gets here.
    void SetMatrix(const Vectormath::Aos::Matrix4& matrix);
    Vectormath::Aos::Matrix4 GetMatrix4() const;

private:
    // M = M x other, other column-major.
    void PostMultiplyColumnMajor(const float* other);

    alignas(16) float m_Matrix[16];
};

}  // namespace m3g
