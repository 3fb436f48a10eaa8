/*
 * Checks transforms between nodes of a scene tree, the fixed-point alpha and visibility state of a
 * node, and what duplication carries over. The tree tests share a fixture in which parent and
 * child have different translations, rotation and scale, so composing in the wrong order gives a
 * wrong matrix. A transform between two nodes exists when one is an ancestor of the other, and a
 * refused query leaves its output alone. Reference counts are checked as well, including after
 * several threads have queried the same tree at once.
 */
#include "microedition/m3g/Node.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"

namespace {

using midp::ReferenceCountedPointer;

// Rotation by 90 degrees and matrix inversion leave small rounding errors, so matrices are
// compared within this margin and not exactly.
constexpr float kTolerance = 1e-4f;

void ExpectSameMatrix(const m3g::Transform& expected, const m3g::Transform& actual, const char* what)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(expected.GetMatrix()[i], actual.GetMatrix()[i], kTolerance) << what << " element " << i;
    }
}

// root -> parent -> child, plus a sibling of child under parent.
class NodeTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new m3g::Group();
        parent = new m3g::Group();
        child = new m3g::Group();
        sibling = new m3g::Group();
        root->AddChild(parent.get());
        parent->AddChild(child.get());
        parent->AddChild(sibling.get());
        parent->SetTranslation(0, 10, 0);
        parent->SetOrientation(90, 0, 0, 1);
        child->SetTranslation(1, 0, 0);
        child->SetScale(2, 2, 2);
        sibling->SetTranslation(0, 0, 5);
    }

    static m3g::Transform Composite(const m3g::Node& node)
    {
        m3g::Transform t;
        node.GetCompositeTransform(&t);
        return t;
    }

    ReferenceCountedPointer<m3g::Group> root, parent, child, sibling;
};

TEST_F(NodeTreeTest, TransformToItselfIsIdentity)
{
    m3g::Transform out;
    // The output starts with a scale in it, so the test fails if the call returns true without
    // writing the identity.
    out.PostScale(9, 9, 9);
    ASSERT_TRUE(child->GetTransformTo(child.get(), &out));
    ExpectSameMatrix(m3g::Transform(), out, "self");
}

TEST_F(NodeTreeTest, TransformToAncestorsComposesUpward)
{
    m3g::Transform out;
    ASSERT_TRUE(child->GetTransformTo(parent.get(), &out));
    ExpectSameMatrix(Composite(*child), out, "to parent");

    ASSERT_TRUE(child->GetTransformTo(root.get(), &out));
    // The product is parent times child, so a vector meets the child's transform first and the
    // parent's second.
    m3g::Transform expected = Composite(*parent);
    expected.PostMultiply(Composite(*child));
    ExpectSameMatrix(expected, out, "to root");

    // A point at the child's origin lands where the parent puts (1, 0, 0).
    float v[4] = {0, 0, 0, 1};
    // The child's translation gives (1, 0, 0), the quarter turn about z makes it (0, 1, 0), and
    // the parent's translation lifts it to (0, 11, 0). The child's scale of 2 does not move its
    // origin.
    out.TransformVector(v);
    EXPECT_NEAR(0.0f, v[0], kTolerance);
    EXPECT_NEAR(11.0f, v[1], kTolerance);
}

TEST_F(NodeTreeTest, TransformToDescendantsIsTheInverse)
{
    m3g::Transform out;
    ASSERT_TRUE(parent->GetTransformTo(child.get(), &out));
    m3g::Transform expected = Composite(*child);
    ASSERT_TRUE(expected.Invert());
    ExpectSameMatrix(expected, out, "to child");

    m3g::Transform down;
    m3g::Transform up;
    ASSERT_TRUE(root->GetTransformTo(child.get(), &down));
    ASSERT_TRUE(child->GetTransformTo(root.get(), &up));
    // Going up to the root and back down must cancel out, which checks the inverse over two levels
    // without computing it here.
    down.PostMultiply(up);
    ExpectSameMatrix(m3g::Transform(), down, "round trip");
}

TEST_F(NodeTreeTest, NodesNotInALineHaveNoTransform)
{
    ReferenceCountedPointer<m3g::Group> stranger(new m3g::Group());
    struct Case {
        m3g::Node* from;
        m3g::Node* to;
    };
    // Siblings share a parent but neither is above the other, so they are refused in both
    // directions, as are a node outside the tree and a null target.
    const Case cases[] = {
        {child.get(), sibling.get()},
        {sibling.get(), child.get()},
        {child.get(), stranger.get()},
        {stranger.get(), root.get()},
        {child.get(), nullptr},
    };
    for (const Case& c : cases) {
        m3g::Transform out;
        out.PostTranslate(3, 3, 3);
        EXPECT_FALSE(c.from->GetTransformTo(c.to, &out));
        // Element 12 is the x translation. It still holds the 3 set beforehand, so the refused
        // query wrote nothing.
        EXPECT_EQ(3.0f, out.GetMatrix()[12]) << "output unchanged";
    }
    // The pair of nodes is valid here; the missing output alone causes the refusal.
    EXPECT_FALSE(child->GetTransformTo(root.get(), nullptr));
}

TEST_F(NodeTreeTest, SingularDescendantHasNoInverseTransform)
{
    // A zero scale on x flattens the child's space, so its matrix has no inverse. Going down needs
    // that inverse and fails, while going up uses the matrix as it is and still works.
    child->SetScale(0, 1, 1);
    m3g::Transform out;
    out.PostTranslate(3, 3, 3);
    EXPECT_FALSE(parent->GetTransformTo(child.get(), &out));
    EXPECT_EQ(3.0f, out.GetMatrix()[12]);
    EXPECT_TRUE(child->GetTransformTo(parent.get(), &out));
}

TEST_F(NodeTreeTest, CountsAreRestoredAndUnheldNodesSurvive)
{
    // One reference is the fixture's pointer and the other is the parent's. The root has no
    // parent, so its count is 1.
    EXPECT_EQ(2, child->GetReferenceCount());
    m3g::Transform out;
    child->GetTransformTo(root.get(), &out);
    EXPECT_EQ(2, child->GetReferenceCount());
    EXPECT_EQ(1, root->GetReferenceCount());

    m3g::Group loose;  // never counted: the temporary hold must not delete it
    EXPECT_TRUE(loose.GetTransformTo(&loose, &out));
    EXPECT_EQ(0, loose.GetReferenceCount());
}

TEST_F(NodeTreeTest, ConcurrentQueriesAgree)
{
    m3g::Transform expected;
    ASSERT_TRUE(child->GetTransformTo(root.get(), &expected));
    constexpr int kThreads = 4;
    constexpr int kQueries = 500;
    // Each thread writes to its own slot, so the counters need no lock, and they are read after
    // the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kQueries; ++i) {
                m3g::Transform out;
                // Odd threads ask upward and even ones downward. The downward answer is checked
                // for success alone, since the expected matrix is for the upward direction.
                const bool ok = (t % 2 ? child->GetTransformTo(root.get(), &out)
                                       : root->GetTransformTo(child.get(), &out));
                if (!ok) {
                    ++mismatches[t];
                } else if (t % 2 && out.GetMatrix()[13] != expected.GetMatrix()[13]) {
                    // Element 13 is the y translation, about 11 here. Exact comparison works
                    // because the same arithmetic on unchanged nodes gives the same bits.
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(0, mismatches[t]) << "thread " << t;
    }
    // Two thousand overlapping queries must leave no reference behind and drop none too many.
    EXPECT_EQ(2, child->GetReferenceCount());
}

TEST(NodeTest, AlphaFactorIsSixteenDotSixteenRoundedHalfUp)
{
    struct Case {
        float alpha;
        int32_t fixed;
    };
    // One is 65536. The smallest value shows the rounding: 0.00001 * 65536 is about 0.655, which
    // becomes 1 and not 0. Factors above one are kept, so 2.0 is not cut back to 65536.
    const Case cases[] = {
        {0.5f, 32768}, {1.0f, 65536}, {0.0f, 0}, {0.00001f, 1}, {2.0f, 131072},
        // Held at the ends of the 32-bit range instead of overflowing.
        {1e20f, 2147483647}, {-1e20f, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        m3g::Group node;
        node.SetAlphaFactor(c.alpha);
        EXPECT_EQ(c.fixed, node.GetAlphaFactorFixed()) << c.alpha;
    }
    m3g::Group node;
    node.SetAlphaFactor(0.5f);
    EXPECT_EQ(0.5f, node.GetAlphaFactor());
}

TEST(NodeTest, VisibilityAndAlphaSamplesOfBothForms)
{
    struct Case {
        float value;
        int fixed;
        bool visible;
    };
    // The two columns are separate samples on either side of each form's threshold, not
    // conversions of each other: 0.51 would be about 33423 in fixed point. The integer form
    // switches on from 32768, whereas a float of exactly 0.5 stays off.
    const Case cases[] = {
        {0.5f, 32767, false},  // strictly greater switches on
        {0.51f, 32768, true},
        {0.0f, 0, false},
        {1.0f, 65536, true},
    };
    for (const Case& c : cases) {
        m3g::Group floatNode;
        floatNode.UpdateAnimationProperty(m3g::Object3D::VISIBILITY, &c.value);
        EXPECT_EQ(c.visible, floatNode.IsRenderingEnabled()) << c.value;

        m3g::Group intNode;
        midp::array<int> values(1);
        values[0] = c.fixed;
        intNode.UpdateAnimationProperty(m3g::Object3D::VISIBILITY, values);
        EXPECT_EQ(c.visible, intNode.IsRenderingEnabled()) << c.fixed;
        // Integer alpha samples are already in fixed point and are stored without conversion.
        intNode.UpdateAnimationProperty(m3g::Object3D::ALPHA, values);
        EXPECT_EQ(c.fixed, intNode.GetAlphaFactorFixed());
    }
    m3g::Group node;
    // An empty sample has no value to take, so alpha keeps its initial one.
    node.UpdateAnimationProperty(m3g::Object3D::ALPHA, midp::array<int>());
    EXPECT_EQ(m3g::Node::kAlphaOne, node.GetAlphaFactorFixed());
}

TEST(NodeTest, DuplicateCopiesAlphaAndSwitchButNotScope)
{
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    node->SetAlphaFactor(0.25f);
    node->SetRenderingEnable(false);
    node->SetScope(4);
    ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(node->Duplicate()));
    // 0.25 * 65536 is 16384. The scope, in contrast, is back at the initial -1 instead of 4.
    EXPECT_EQ(16384, copy->GetAlphaFactorFixed());
    EXPECT_FALSE(copy->IsRenderingEnabled());
    EXPECT_EQ(-1, copy->GetScope());
    EXPECT_EQ(nullptr, copy->GetParent());
}

TEST(NodeTest, AnimationTargetsFollowTheirObjectsIntoTheCopy)
{
    ReferenceCountedPointer<m3g::Group> root(new m3g::Group());
    ReferenceCountedPointer<m3g::Group> inside(new m3g::Group());
    ReferenceCountedPointer<m3g::Group> outside(new m3g::Group());
    root->AddChild(inside.get());
    ReferenceCountedPointer<m3g::KeyframeSequence> sequence(new m3g::KeyframeSequence(1, 3, 176));
    auto map = boost::shared_ptr<m3g::AnimationGroup::AnimationMap>(new m3g::AnimationGroup::AnimationMap());
    (*map)[qx::Symbol("drive")] = m3g::Animation(0, 1000, 1);
    root->SetAnimationMap(map);
    root->ReserveAnimationTargets(2);
    root->AddAnimationTarget(inside.get(), m3g::Object3D::TRANSLATION, sequence.get());
    root->AddAnimationTarget(outside.get(), m3g::Object3D::ORIENTATION, sequence.get());
    // One reference is the local pointer and two belong to the targets, as each target holds the
    // sequence separately.
    EXPECT_EQ(3, sequence->GetReferenceCount());

    ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(root->Duplicate()));
    const m3g::AnimationGroup* group = copy->GetAnimationGroup();
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(2, group->GetTargetCount());
    // The target inside the subtree is redirected to the copy's own child, so animating the copy
    // does not move the source.
    EXPECT_EQ(copy->GetChild(0), group->GetTarget(0)->m_Object);
    EXPECT_NE(inside.get(), group->GetTarget(0)->m_Object);
    // Outside the copied subtree: still the source object.
    EXPECT_EQ(outside.get(), group->GetTarget(1)->m_Object);
    EXPECT_EQ(sequence.get(), group->GetTarget(1)->m_Sequence);
    // The copy's two targets add their own references to the same sequence, taking three to five.
    // The animation map is shared as well.
    EXPECT_EQ(5, sequence->GetReferenceCount());
    EXPECT_EQ(map.get(), group->GetAnimationMap().get());
    EXPECT_EQ(nullptr, group->GetTarget(2));

    copy.reset();
    // Destroying the copy must give back exactly the two references it took.
    EXPECT_EQ(3, sequence->GetReferenceCount());
}

}  // namespace
