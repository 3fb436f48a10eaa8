/*
 * Checks Transform's matrix layout, its Post operations, inversion, vector and normal
 * transformation, and the conversion from angle and axis to a quaternion. Most tests start from an
 * identity transform, apply operations and compare the transformed vector with values worked out
 * by hand.
 */
#include "microedition/m3g/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTolerance = 1e-5f;

// Uses a non-fatal check, so one run reports every component that is off, each labelled with the
// case name.
void ExpectVector(const float* expected, const float* actual, int n, const char* what)
{
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(expected[i], actual[i], kTolerance) << what << " component " << i;
    }
}

TEST(TransformTest, RowsGoInAndComeOutWhileStorageIsByColumn)
{
    const float rows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    m3g::Transform t;
    t.Set(rows);
    float back[16];
    t.Get(back);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(rows[i], back[i]);
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The element in row r and column c is stored at 4 * c + r. The 4 at the end of the
            // first row, for example, has index 3 in rows and index 12 in the matrix.
            EXPECT_EQ(rows[4 * r + c], t.GetMatrix()[4 * c + r]);
        }
    }
    float x, y, z;
    // The translation is the last column, which holds 4, 8 and 12 here.
    t.GetTranslate(&x, &y, &z);
    EXPECT_EQ(4.0f, x);
    EXPECT_EQ(8.0f, y);
    EXPECT_EQ(12.0f, z);
}

// One operation applied to an identity transform, with a vector and its expected image. The
// lambdas capture nothing, so they convert to the plain function pointer.
struct PostCase {
    const char* name;
    void (*apply)(m3g::Transform&);
    float in[4];
    float out[4];
};

TEST(TransformTest, PostOperationsApplyToTheVectorFirst)
{
    const PostCase cases[] = {
        {"translate", [](m3g::Transform& t) { t.PostTranslate(1, 2, 3); }, {1, 1, 1, 1}, {2, 3, 4, 1}},
        {"translate ignores directions", [](m3g::Transform& t) { t.PostTranslate(1, 2, 3); }, {1, 1, 1, 0},
         {1, 1, 1, 0}},
        {"scale", [](m3g::Transform& t) { t.PostScale(2, 3, 4); }, {1, 1, 1, 1}, {2, 3, 4, 1}},
        {"rotate 90 about z", [](m3g::Transform& t) { t.PostRotate(90, 0, 0, 1); }, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"rotate 90 about x", [](m3g::Transform& t) { t.PostRotate(90, 1, 0, 0); }, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"quaternion 90 about y",
         [](m3g::Transform& t) {
             // Half of 90 degrees is 45, whose sine and cosine are both sqrt(0.5), giving y = w =
             // h. This rotation carries the z axis onto the x axis.
             const float h = std::sqrt(0.5f);
             t.PostRotateQuat(Vectormath::Aos::Quat(0, h, 0, h));
         },
         {0, 0, 1, 1},
         {1, 0, 0, 1}},
        // M x S: the scale happens first, then the translation.
        {"translate then scale",
         [](m3g::Transform& t) {
             // For x = 1 the scale gives 2 and the translation 12; in the opposite order it would
             // be (1 + 10) * 2 = 22.
             t.PostTranslate(10, 0, 0);
             t.PostScale(2, 2, 2);
         },
         {1, 1, 1, 1},
         {12, 2, 2, 1}},
        {"multiply",
         [](m3g::Transform& t) {
             // The operand acts on the vector first: (1, 0, 0) moves to (1, 5, 0), and scaling by
             // 3 then gives (3, 15, 0).
             m3g::Transform other;
             other.PostTranslate(0, 5, 0);
             t.PostScale(3, 3, 3);
             t.PostMultiply(&other);
         },
         {1, 0, 0, 1},
         {3, 15, 0, 1}},
    };
    for (const PostCase& c : cases) {
        m3g::Transform t;
        c.apply(t);
        float v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        t.TransformVector(v);
        ExpectVector(c.out, v, 4, c.name);
    }
}

TEST(TransformTest, InvertUndoesAndRefusesSingularMatrices)
{
    m3g::Transform t;
    t.PostTranslate(1, -2, 3);
    t.PostRotate(30, 0, 1, 0);
    t.PostScale(2, 2, 2);
    // Inverting a copy keeps t intact for the product below.
    m3g::Transform inverse(&t);
    ASSERT_TRUE(inverse.Invert());
    m3g::Transform product(&t);
    product.PostMultiply(&inverse);
    const m3g::Transform identity;
    ExpectVector(identity.GetMatrix(), product.GetMatrix(), 16, "M x inverse");

    m3g::Transform singular;
    // A zero scale on y flattens space, so the determinant is 0 and no inverse exists. Invert must
    // report that and leave the matrix as it was.
    singular.PostScale(1, 0, 1);
    float before[16];
    singular.Get(before);
    EXPECT_FALSE(singular.Invert());
    float after[16];
    singular.Get(after);
    ExpectVector(before, after, 16, "unchanged");
}

TEST(TransformTest, TransformVectorTakesWholeFourComponentVectors)
{
    m3g::Transform t;
    t.PostScale(2, 2, 2);
    struct Case {
        int count;
        int transformed;
    };
    // Only whole groups of four are processed: a count of 6 covers one vector and leaves the last
    // two elements alone, and zero or negative counts do nothing.
    const Case cases[] = {{8, 2}, {0, 0}, {-4, 0}, {6, 1}};
    for (const Case& c : cases) {
        float v[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        t.TransformVector(v, c.count);
        for (int i = 0; i < 8; ++i) {
            // The scale leaves w at 1, so only the first three elements of a processed group
            // become 2.
            const bool changed = i / 4 < c.transformed && i % 4 < 3;
            EXPECT_EQ(changed ? 2.0f : 1.0f, v[i]) << "count " << c.count << " element " << i;
        }
    }
}

TEST(TransformTest, TransformNormalIgnoresTranslation)
{
    m3g::Transform t;
    t.PostTranslate(5, 5, 5);
    // The normal is multiplied by the matrix's upper 3x3 part as it stands, giving (1, 2, 3). The
    // inverse transpose would give (1, 1/2, 1/3) instead.
    t.PostScale(1, 2, 3);
    float n[3] = {1, 1, 1};
    t.TransformNormal(n);
    const float expected[3] = {1, 2, 3};
    ExpectVector(expected, n, 3, "normal");
}

TEST(TransformTest, AngleAxisToQuatHalvesTheAngle)
{
    struct Case {
        float degrees;
        float axis[3];
        float q[4];
    };
    const float h = std::sqrt(0.5f);
    // The vector part is the axis times the sine of half the angle, and w is the cosine: 90
    // degrees gives h and h, 180 gives 1 and 0. An axis of length 2 is not normalised, so the
    // quaternion has length 2 as well.
    const Case cases[] = {
        {0, {0, 0, 1}, {0, 0, 0, 1}},
        {90, {0, 0, 1}, {0, 0, h, h}},
        {180, {1, 0, 0}, {1, 0, 0, 0}},
        // The axis is used as given.
        {180, {2, 0, 0}, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        float q[4];
        m3g::Transform::AngleAxisToQuat(c.degrees, c.axis[0], c.axis[1], c.axis[2], q);
        ExpectVector(c.q, q, 4, "quaternion");
    }
}

}  // namespace
