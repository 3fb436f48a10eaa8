/*
 * Checks how a node's translation, orientation, scale and general matrix combine into one
 * composite transform, with Group as the concrete node under test. Where geometry matters, a point
 * is pushed through the composite by a shared helper and compared with a result worked out by
 * hand. The other tests read state back instead: whether the cached composite is still valid after
 * a setter, what the components hold once PostAnimate has closed an animation pass, and how
 * closely a duplicate matches its source. Each test or table row builds its own node unless the
 * rows are meant to run in sequence.
 */
#include "microedition/m3g/Transformable.h"

#include <gtest/gtest.h>

#include <cmath>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"

namespace {

using midp::ReferenceCountedPointer;

constexpr float kTolerance = 1e-5f;

// Reads in and expected as four floats each. The point is copied to a local first because
// TransformVector overwrites its argument, so callers can pass the same array as input and
// expectation. The w component is compared too.
void ExpectTransformed(const m3g::Transformable& object, const float* in, const float* expected)
{
    m3g::Transform composite;
    object.GetCompositeTransform(&composite);
    float v[4] = {in[0], in[1], in[2], in[3]};
    composite.TransformVector(v);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i], v[i], kTolerance) << "component " << i;
    }
}

// The scale is uniform, so this fixes where M, R and T stand in the product but would not notice S
// and R being swapped.
TEST(TransformableTest, CompositeIsTranslationRotationScaleMatrix)
{
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    node->SetTranslation(1, 2, 3);
    node->SetOrientation(90, 0, 0, 1);
    node->SetScale(2, 2, 2);
    m3g::Transform general;
    general.PostTranslate(0, 0, 1);
    node->SetTransform(&general);
    // M moves (1,0,0) to (1,0,1); S doubles it; R turns x into y; T adds.
    const float in[4] = {1, 0, 0, 1};
    const float expected[4] = {1, 4, 5, 1};
    ExpectTransformed(*node, in, expected);

    // The composite was already computed with the matrix in it, so this also shows that removing
    // the matrix makes the node compute it again. Without M the point goes (1,0,0), (2,0,0),
    // (0,2,0), (1,4,3).
    node->SetTransform(nullptr);
    EXPECT_EQ(nullptr, node->GetTransform());
    const float withoutMatrix[4] = {1, 4, 3, 1};
    ExpectTransformed(*node, in, withoutMatrix);
}

TEST(TransformableTest, SettersInvalidateOnlyOnChange)
{
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    node->SetTranslation(1, 2, 3);
    m3g::Transform scratch;
    // Asking for the composite is what makes it valid. The assertion below stops the test early if
    // that fails, since the table would mean nothing then.
    node->GetCompositeTransform(&scratch);
    ASSERT_TRUE(node->IsCompositeValid());

    struct Case {
        const char* name;
        void (*apply)(m3g::Transformable&);
        bool staysValid;
    };
    // The rows share one node and run in order. The rows that expect no change must come first:
    // they repeat the translation set above and the default scale and orientation, which later
    // rows replace. The matrix row sets an identity, which would leave the product as it was, yet
    // it still counts as a change.
    const Case cases[] = {
        {"same translation", [](m3g::Transformable& t) { t.SetTranslation(1, 2, 3); }, true},
        {"same scale", [](m3g::Transformable& t) { t.SetScale(1, 1, 1); }, true},
        {"same orientation", [](m3g::Transformable& t) { t.SetOrientationQuat(0, 0, 0, 1); }, true},
        {"new translation", [](m3g::Transformable& t) { t.SetTranslation(1, 2, 4); }, false},
        {"new scale", [](m3g::Transformable& t) { t.SetScale(1, 2, 1); }, false},
        {"new orientation", [](m3g::Transformable& t) { t.SetOrientationQuat(0, 1, 0, 0); }, false},
        {"matrix", [](m3g::Transformable& t) { t.SetTransformTo(Vectormath::Aos::Matrix4::identity()); }, false},
    };
    for (const Case& c : cases) {
        // Makes the composite valid again, so that a row that invalidated it cannot decide the
        // result of the next one.
        node->GetCompositeTransform(&scratch);
        c.apply(*node);
        EXPECT_EQ(c.staysValid, node->IsCompositeValid()) << c.name;
    }
}

// q and -q stand for the same rotation, so (0,0,0,-1) must act as the identity although its
// components differ from the default.
TEST(TransformableTest, NegativeIdentityQuaternionRotatesNothing)
{
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    node->SetOrientationQuat(0, 0, 0, -1);
    const float in[4] = {1, 2, 3, 1};
    ExpectTransformed(*node, in, in);
}

TEST(TransformableTest, MatrixComponentIsCopiedColumnByColumn)
{
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    node->SetTransformTo(Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(4, 5, 6)));
    ASSERT_NE(nullptr, node->GetTransform());
    // With the matrix stored column by column, element 12 is row 0 of the fourth column, the x
    // translation. Stored by rows, the 4 would be at element 3.
    EXPECT_EQ(4.0f, node->GetTransform()->GetMatrix()[12]);
    const float in[4] = {0, 0, 0, 1};
    const float expected[4] = {4, 5, 6, 1};
    ExpectTransformed(*node, in, expected);
}

TEST(TransformableTest, AnimatedComponentsSumOverOnePass)
{
    // Two orientation samples and the raw sum expected from them. The sum is not brought back to
    // unit length: (0,0,0.6,0.8) twice gives (0,0,1.2,1.6). In the second row the dot product is
    // 0.8 * 0.8 = 0.64, positive, so nothing is flipped.
    struct Case {
        const char* name;
        float first[4];
        float second[4];
        float orientation[4];
    };
    const Case cases[] = {
        // q and -q reinforce: the second sample is flipped onto the first.
        {"opposite signs", {0, 0, 0.6f, 0.8f}, {0, 0, -0.6f, -0.8f}, {0, 0, 1.2f, 1.6f}},
        {"same signs", {0, 0, 0.6f, 0.8f}, {0, 0.6f, 0, 0.8f}, {0, 0.6f, 0.6f, 1.6f}},
        // The sum of nothing leaves the orientation as it was.
        {"zero", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
        node->UpdateAnimationProperty(m3g::Object3D::ORIENTATION, c.first);
        node->UpdateAnimationProperty(m3g::Object3D::ORIENTATION, c.second);
        const float t1[3] = {1, 2, 3};
        const float t2[3] = {0.5f, 0.5f, 0.5f};
        node->UpdateAnimationProperty(m3g::Object3D::TRANSLATION, t1);
        node->UpdateAnimationProperty(m3g::Object3D::TRANSLATION, t2);
        // Ends the pass: the summed samples become the node's components here, so the getters are
        // read only after it.
        node->PostAnimate(0);
        float q[4];
        node->GetOrientationQuat(q);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(c.orientation[i], q[i], kTolerance) << c.name << " component " << i;
        }
        float t[3];
        node->GetTranslation(t);
        // An exact comparison works here because 1 + 0.5 and 3 + 0.5 have exact float values,
        // unlike the 0.6 and 0.8 of the quaternions.
        EXPECT_EQ(1.5f, t[0]) << c.name;
        EXPECT_EQ(3.5f, t[2]) << c.name;

        // The sums are cleared: a pass without samples changes nothing.
        node->PostAnimate(0);
        float again[3];
        node->GetTranslation(again);
        EXPECT_EQ(t[0], again[0]) << c.name;
    }
}

TEST(TransformableTest, DuplicateSnapsOrientationToTheGridAndCopiesTheMatrix)
{
    struct Case {
        float q[4];
        bool exact;
    };
    // Sine and cosine of 45 degrees, so (0,0,h,h) is a turn of 90 degrees about z. The row
    // (0,0,0.5,0.5) has length h, and 0.5 / h = h, so both inexact rows expect the same result.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, 0, 1}, true},
        {{0, 0, 0.5f, 0.5f}, false},  // on the grid, normalised to unit length
        {{0, 0, h, h}, false},        // off the grid: differs slightly
    };
    for (const Case& c : cases) {
        ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
        node->SetOrientationQuat(c.q[0], c.q[1], c.q[2], c.q[3]);
        node->SetTranslation(1, 2, 3);
        node->SetScale(4, 5, 6);
        m3g::Transform general;
        general.PostTranslate(7, 8, 9);
        node->SetTransform(&general);

        ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(node->Duplicate()));
        float q[4];
        copy->GetOrientationQuat(q);
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // Holds for the row of length 0.707 as well, so the copy's orientation is unit length even
        // where the source's is not.
        EXPECT_NEAR(1.0f, length, kTolerance);
        if (c.exact) {
            EXPECT_EQ(0.0f, q[0]);
            EXPECT_EQ(0.0f, q[2]);
            EXPECT_EQ(1.0f, q[3]);
        } else {
            EXPECT_NEAR(h, q[2], 1e-4f);
            EXPECT_NEAR(h, q[3], 1e-4f);
        }
        float t[3];
        copy->GetTranslation(t);
        EXPECT_EQ(3.0f, t[2]);
        copy->GetScale(t);
        EXPECT_EQ(6.0f, t[2]);
        ASSERT_NE(nullptr, copy->GetTransform());
        // The copy must own a separate matrix object; with a shared one, changing one node's
        // matrix would alter the other. Element 14 below is the z translation, 9.
        EXPECT_NE(node->GetTransform(), copy->GetTransform());
        EXPECT_EQ(9.0f, copy->GetTransform()->GetMatrix()[14]);
    }

    // Off the grid: the copy is not bit-identical to the source.
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    // Already very close to unit length, so normalising alone moves the value far less than the
    // 1e-4 allowed below.
    node->SetOrientationQuat(0.1234567f, 0, 0, 0.9923499f);
    ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(node->Duplicate()));
    float q[4];
    copy->GetOrientationQuat(q);
    EXPECT_NE(0.1234567f, q[0]);
    EXPECT_NEAR(0.1234567f, q[0], 1e-4f);
}

// A length of 1e-7 must still normalise to (0,0,1,0) rather than vanish and lead to a division by
// zero. A NaN would fail the check below, since it compares false with everything.
TEST(TransformableTest, DuplicateOfATinyOrientationStaysFinite)
{
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    node->SetOrientationQuat(0, 0, 1e-7f, 0);
    ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(node->Duplicate()));
    float q[4];
    copy->GetOrientationQuat(q);
    EXPECT_NEAR(1.0f, q[2], kTolerance);
    EXPECT_EQ(0.0f, q[3]);
}

}  // namespace
