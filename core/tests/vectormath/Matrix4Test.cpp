/*
 * Checks the matrix type against known numbers and against the quaternion functions: where its
 * elements lie, whether matrix and quaternion rotate a vector alike, and whether an inverse
 * cancels its matrix. The last test covers normalizing values of zero length.
 */
#include "vectormath/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Vectormath::Aos;

constexpr float kTolerance = 1e-5f;

TEST(Matrix4Test, StorageIsColumnMajorWithTranslationLast)
{
    const Matrix4 m = Matrix4::translation(Vector3(1, 2, 3));
    // Four floats to a column put the start of column 3 at index 12, which holds the x
    // translation.
    EXPECT_EQ(1.0f, m.data()[12]);
    EXPECT_EQ(2.0f, m.getElem(3, 1));
    EXPECT_EQ(3.0f, m.getCol(3).getZ());
    EXPECT_EQ(3.0f, m.getRow(2).getW());
    // A point is moved, 1 + 1 = 2, while the Vector3 below is a direction that translation leaves
    // at 1.
    const Vector4 moved = m * Point3(1, 1, 1);
    EXPECT_EQ(2.0f, moved.getX());
    EXPECT_EQ(1.0f, moved.getW());
    const Vector3 direction = m * Vector3(1, 1, 1);
    EXPECT_EQ(1.0f, direction.getX());
}

TEST(Matrix4Test, QuaternionRotationMatchesRotatingTheVector)
{
    const Quat cases[] = {
        Quat::rotationZ(0.5f),
        Quat::rotationX(-1.25f),
        Quat::rotation(2.0f, normalize(Vector3(1, 2, 3))),
    };
    const Vector3 v(0.3f, -1.0f, 2.0f);
    for (const Quat& q : cases) {
        const Vector3 byMatrix = Matrix4::rotation(q) * v;
        const Vector3 byQuat = rotate(q, v);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(byQuat.getElem(i), byMatrix.getElem(i), kTolerance);
        }
    }
}

TEST(Matrix4Test, InverseUndoesAnAffineTransform)
{
    // The scale differs by axis, so merely transposing the rotation part would not pass as an
    // inverse.
    const Matrix4 m = Matrix4::translation(Vector3(1, -2, 3)) * Matrix4::rotation(Quat::rotationY(0.7f)) *
                      Matrix4::scale(Vector3(2, 3, 4));
    const Matrix4 product = m * inverse(m);
    const Matrix4 identity = Matrix4::identity();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(identity.data()[i], product.data()[i], kTolerance) << i;
    }
    const Matrix4 t = transpose(m);
    EXPECT_EQ(m.getElem(3, 0), t.getElem(0, 3));
}

TEST(Matrix4Test, NormalizingZeroStaysZero)
{
    // Dividing by the zero length would give NaN, which never equals 0.
    EXPECT_EQ(0.0f, length(normalize(Vector3(0, 0, 0))));
    EXPECT_EQ(0.0f, norm(normalize(Quat(0, 0, 0, 0))));
}

}  // namespace
