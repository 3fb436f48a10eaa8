/*
 * Does the matrix arithmetic on column-major storage, transposing only where callers pass or fetch
 * values row by row. The Post operations multiply on the right, so the one added last acts first
 * on a vector. General products and rotations go through one column-major multiply, while scaling
 * and translation update just the columns they affect. Vectors are transformed in place through a
 * temporary.
 */
#include "microedition/m3g/Transform.h"

#include <cmath>
#include <cstring>

#include "qx/log/Guard.h"

namespace m3g {

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Degrees to radians as the animation data was made with: the factor 1/180
// as a float, then pi in double precision, rounded back to float.
float DegreesToRadians(float degrees)
{
    return static_cast<float>(degrees * (1.0f / 180.0f) * 3.14159265358979323846);
}

}  // namespace

Transform::Transform()
{
    SetIdentity();
}

Transform::Transform(const Transform* other) : Transform()
{
    // The delegated constructor has already set the identity, which is what a null other leaves.
    if (other) {
        std::memcpy(m_Matrix, other->m_Matrix, sizeof m_Matrix);
    }
}

Transform::Transform(const Transform& other) : midp::Object(other)
{
    std::memcpy(m_Matrix, other.m_Matrix, sizeof m_Matrix);
}

Transform& Transform::operator=(const Transform& other)
{
    // Unlike memcpy, memmove allows source and target to be the same, so self-assignment is well
    // defined.
    std::memmove(m_Matrix, other.m_Matrix, sizeof m_Matrix);
    return *this;
}

void Transform::SetIdentity()
{
    std::memcpy(m_Matrix, kIdentity, sizeof m_Matrix);
}

void Transform::Set(const float* rowMajor)
{
    // Tested before the first write, so a refused matrix cannot leave the old one half replaced.
    QX_FAIL_COND(!qx::IsFinite(rowMajor, 16), qx::log::warn);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The x translation, row 0 and column 3, comes in at index 3 and is stored at 4 * 3 +
            // 0 = 12.
            m_Matrix[4 * c + r] = rowMajor[4 * r + c];
        }
    }
}

void Transform::Set(const Transform* other)
{
    if (other) {
        std::memmove(m_Matrix, other->m_Matrix, sizeof m_Matrix);
    } else {
        SetIdentity();
    }
}

void Transform::Get(float* rowMajor) const
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            rowMajor[4 * r + c] = m_Matrix[4 * c + r];
        }
    }
}

void Transform::GetTranslate(float* x, float* y, float* z) const
{
    *x = m_Matrix[12];
    *y = m_Matrix[13];
    *z = m_Matrix[14];
}

void Transform::SetMatrix(const Vectormath::Aos::Matrix4& matrix)
{
    std::memcpy(m_Matrix, matrix.data(), sizeof m_Matrix);
}

Vectormath::Aos::Matrix4 Transform::GetMatrix4() const
{
    Vectormath::Aos::Matrix4 out;
    std::memcpy(out.data(), m_Matrix, sizeof m_Matrix);
    return out;
}

bool Transform::Invert()
{
    const Vectormath::Aos::Matrix4 inverse = Vectormath::Aos::inverse(GetMatrix4());
    // Singularity is judged from the result: the inverse is checked while still a local, so
    // m_Matrix is untouched on failure.
    if (!qx::IsFinite(inverse.data(), 16)) {
        QX_LOG(qx::log::warn) << "Transform: cannot invert a singular matrix\n";
        return false;
    }
    SetMatrix(inverse);
    return true;
}

void Transform::PostMultiplyColumnMajor(const float* other)
{
    // Every row of m_Matrix is read again for each of the four result columns, so writing the sums
    // straight back would spoil later ones.
    float out[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += m_Matrix[4 * k + r] * other[4 * c + k];
            }
            out[4 * c + r] = sum;
        }
    }
    std::memcpy(m_Matrix, out, sizeof m_Matrix);
}

void Transform::PostMultiply(const Transform* other)
{
    if (!other) {
        return;
    }
    // A copy first: other may be this very transform.
    float copy[16];
    std::memcpy(copy, other->m_Matrix, sizeof copy);
    PostMultiplyColumnMajor(copy);
}

void Transform::PostScale(float sx, float sy, float sz)
{
    // Column 3 is left out, so a translation already in the matrix is not scaled.
    for (int r = 0; r < 4; ++r) {
        m_Matrix[r] *= sx;
        m_Matrix[4 + r] *= sy;
        m_Matrix[8 + r] *= sz;
    }
}

void Transform::PostTranslate(float tx, float ty, float tz)
{
    for (int r = 0; r < 4; ++r) {
        // The offset passes through the existing axes: with a scale of 2 and an x translation of
        // 5, PostTranslate(3, 0, 0) gives 5 + 2 * 3 = 11. Columns 0 to 2 are only read, so no
        // temporary is needed.
        m_Matrix[12 + r] += m_Matrix[r] * tx + m_Matrix[4 + r] * ty + m_Matrix[8 + r] * tz;
    }
}

// Positive angles turn counter-clockwise seen from the axis tip. For 90 degrees about z, c is
// about 0 and s is 1, so the first column becomes (0, 1, 0): x turns into y.
void Transform::PostRotate(float degrees, float ax, float ay, float az)
{
    const float radians = DegreesToRadians(degrees);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float t = 1.0f - c;
    // Column-major rotation about (ax, ay, az).
    const float rotation[16] = {
        t * ax * ax + c,      t * ax * ay + s * az, t * ax * az - s * ay, 0.0f,
        t * ax * ay - s * az, t * ay * ay + c,      t * ay * az + s * ax, 0.0f,
        t * ax * az + s * ay, t * ay * az - s * ax, t * az * az + c,      0.0f,
        0.0f,                 0.0f,                 0.0f,                 1.0f,
    };
    PostMultiplyColumnMajor(rotation);
}

void Transform::PostRotateQuat(const Vectormath::Aos::Quat& q)
{
    const Vectormath::Aos::Matrix4 rotation = Vectormath::Aos::Matrix4::rotation(q);
    PostMultiplyColumnMajor(rotation.data());
}

void Transform::AngleAxisToQuat(float degrees, float ax, float ay, float az, float* out)
{
    // A quaternion holds half the angle: 180 degrees about z gives sin 90 = 1 and cos 90 = 0, so
    // about (0, 0, 1, 0).
    const float half = DegreesToRadians(degrees) / 2.0f;
    const float s = std::sin(half);
    out[0] = ax * s;
    out[1] = ay * s;
    out[2] = az * s;
    out[3] = std::cos(half);
}

void Transform::TransformVector(float* v) const
{
    float out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = m_Matrix[r] * v[0] + m_Matrix[4 + r] * v[1] + m_Matrix[8 + r] * v[2] + m_Matrix[12 + r] * v[3];
    }
    std::memcpy(v, out, sizeof out);
}

void Transform::TransformVector(float* vectors, int count) const
{
    // The count is in floats, not vectors: with 10, vectors start at 0 and 4, and floats 8 and 9
    // stay as they are.
    for (int i = 0; i + 4 <= count; i += 4) {
        TransformVector(vectors + i);
    }
}

// Column 3 is not read, so translation has no effect on a direction. Just three floats are read
// and written, and the result is not normalised.
void Transform::TransformNormal(float* v) const
{
    float out[3];
    for (int r = 0; r < 3; ++r) {
        out[r] = m_Matrix[r] * v[0] + m_Matrix[4 + r] * v[1] + m_Matrix[8 + r] * v[2];
    }
    std::memcpy(v, out, sizeof out);
}

}  // namespace m3g
