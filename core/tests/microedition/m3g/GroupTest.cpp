/*
 * Checks the scene tree that groups form: a parent holds a counted reference to each child, while
 * a child's link to its parent adds no count. Adding a child moves it from its old group, and
 * additions that would close a loop are refused. The other tests follow those links when a tree is
 * freed, duplicated or animated. Reference counts and the destruction counter show who still holds
 * a node.
 */
#include "microedition/m3g/Group.h"

#include <gtest/gtest.h>

#include <climits>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/KeyframeSequence.h"

namespace {

using midp::ReferenceCountedPointer;

// A group that reports its destruction.
class TrackedGroup : public m3g::Group {
public:
    // The counter belongs to the test and must outlive the group, so it is declared before the
    // pointers that hold the group.
    explicit TrackedGroup(int* destroyed) : m_Destroyed(destroyed) {}
    ~TrackedGroup() override { ++*m_Destroyed; }

private:
    int* m_Destroyed;
};

// Builds the chain root, middle, leaf. Middle and leaf each have two holders, the fixture and
// their parent, which explains the counts of 2 in the tests.
class GroupHierarchyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new m3g::Group();
        middle = new m3g::Group();
        leaf = new m3g::Group();
        root->AddChild(middle.get());
        middle->AddChild(leaf.get());
    }

    ReferenceCountedPointer<m3g::Group> root, middle, leaf;
};

TEST_F(GroupHierarchyTest, RefusesNullItselfAndAncestors)
{
    struct Case {
        const char* name;
        m3g::Group* group;
        m3g::Node* child;
    };
    // Putting a group under itself or its own descendant would close a loop: its count could never
    // fall to zero and a walk down the tree would not end.
    const Case cases[] = {
        {"null", middle.get(), nullptr},
        {"itself", middle.get(), middle.get()},
        {"its parent", leaf.get(), middle.get()},
        {"its root", leaf.get(), root.get()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.group->AddChild(c.child)) << c.name;
    }
    // A refused call must leave the whole chain as it was, so all counts and parents are checked
    // again.
    EXPECT_EQ(1, root->GetChildCount());
    EXPECT_EQ(1, middle->GetChildCount());
    EXPECT_EQ(0, leaf->GetChildCount());
    EXPECT_EQ(root.get(), middle->GetParent());
    EXPECT_EQ(middle.get(), leaf->GetParent());
    EXPECT_EQ(nullptr, root->GetParent());
}

TEST_F(GroupHierarchyTest, AddingMovesANodeFromItsOldGroup)
{
    ASSERT_TRUE(root->AddChild(leaf.get()));
    EXPECT_EQ(0, middle->GetChildCount());
    EXPECT_EQ(2, root->GetChildCount());
    EXPECT_EQ(root.get(), leaf->GetParent());
    // Still two holders: root has taken the place of middle beside the fixture.
    EXPECT_EQ(2, leaf->GetReferenceCount());

    // Adding it again moves it to the end, never two entries.
    ASSERT_TRUE(root->AddChild(middle.get()));
    EXPECT_EQ(2, root->GetChildCount());
    EXPECT_EQ(leaf.get(), root->GetChild(0));
    EXPECT_EQ(middle.get(), root->GetChild(1));
}

TEST_F(GroupHierarchyTest, MovingTheOnlyHeldNodeKeepsItAlive)
{
    int destroyed = 0;
    // A raw pointer, so that the parent is the only holder. The move must take the new reference
    // before the old group lets go, or the node would be destroyed halfway.
    TrackedGroup* orphan = new TrackedGroup(&destroyed);
    leaf->AddChild(orphan);
    EXPECT_EQ(1, orphan->GetReferenceCount());
    ASSERT_TRUE(root->AddChild(orphan));
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1, orphan->GetReferenceCount());
    EXPECT_EQ(root.get(), orphan->GetParent());
    // This drops the last reference, so orphan must not be used afterwards.
    root->RemoveChild(orphan);
    EXPECT_EQ(1, destroyed);
}

TEST_F(GroupHierarchyTest, RemovingANonChildChangesNothing)
{
    // Leaf is a grandchild of root; only direct children can be removed.
    EXPECT_FALSE(root->RemoveChild(leaf.get()));
    EXPECT_FALSE(root->RemoveChild(nullptr));
    EXPECT_EQ(middle.get(), leaf->GetParent());
    EXPECT_EQ(1, root->GetChildCount());
    EXPECT_EQ(2, leaf->GetReferenceCount());
}

TEST_F(GroupHierarchyTest, RemovingKeepsTheOrderOfTheOthers)
{
    ReferenceCountedPointer<m3g::Group> b(new m3g::Group());
    ReferenceCountedPointer<m3g::Group> c(new m3g::Group());
    root->AddChild(b.get());
    root->AddChild(c.get());
    ASSERT_TRUE(root->RemoveChild(b.get()));
    EXPECT_EQ(nullptr, b->GetParent());
    EXPECT_EQ(1, b->GetReferenceCount());
    ASSERT_EQ(2, root->GetChildCount());
    EXPECT_EQ(middle.get(), root->GetChild(0));
    EXPECT_EQ(c.get(), root->GetChild(1));
    // An index outside the list gives null.
    EXPECT_EQ(nullptr, root->GetChild(2));
    EXPECT_EQ(nullptr, root->GetChild(-1));
}

TEST(GroupTest, FreeingTheRootFreesWhatNobodyElseHolds)
{
    int destroyed = 0;
    // Held from outside the tree as well, so it must survive when the tree goes.
    ReferenceCountedPointer<m3g::Group> kept(new TrackedGroup(&destroyed));
    {
        ReferenceCountedPointer<m3g::Group> root(new TrackedGroup(&destroyed));
        m3g::Group* inner = new TrackedGroup(&destroyed);
        root->AddChild(inner);
        inner->AddChild(new TrackedGroup(&destroyed));
        inner->AddChild(kept.get());
    }
    // The three are root, inner and the unnamed child. The survivor's parent link must be cleared,
    // or it would point at the freed inner group.
    EXPECT_EQ(3, destroyed);
    EXPECT_EQ(nullptr, kept->GetParent());
    EXPECT_EQ(1, kept->GetReferenceCount());
}

TEST(GroupTest, DuplicateCopiesChildrenInOrderUnderTheCopy)
{
    ReferenceCountedPointer<m3g::Group> source(new m3g::Group());
    ReferenceCountedPointer<m3g::Group> a(new m3g::Group());
    ReferenceCountedPointer<m3g::Group> b(new m3g::Group());
    a->SetUserID(1);
    b->SetUserID(2);
    source->AddChild(a.get());
    source->AddChild(b.get());
    b->AddChild(new m3g::Group());

    ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(source->Duplicate()));
    ASSERT_EQ(2, copy->GetChildCount());
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(source->GetChild(i), copy->GetChild(i));
        EXPECT_EQ(source->GetChild(i)->GetUserID(), copy->GetChild(i)->GetUserID());
        EXPECT_EQ(copy.get(), copy->GetChild(i)->GetParent());
        // The new parent is the only holder of each copied child.
        EXPECT_EQ(1, copy->GetChild(i)->GetReferenceCount());
    }
    // Copying goes all the way down: the unnamed group under b has a copy too.
    EXPECT_EQ(1, static_cast<m3g::Group*>(copy->GetChild(1))->GetChildCount());
    EXPECT_EQ(2, source->GetChildCount());
    EXPECT_EQ(source.get(), a->GetParent());
}

TEST(GroupTest, ChildReachedTwiceInOneRunIsCopiedOnce)
{
    ReferenceCountedPointer<m3g::Group> source(new m3g::Group());
    ReferenceCountedPointer<m3g::Group> child(new m3g::Group());
    source->AddChild(child.get());

    m3g::Object3D::DuplicateContext context;
    // The child is copied first, so the context already knows its copy when the source reaches the
    // same child.
    m3g::Object3D* childCopy = child->Duplicate(&context);
    ReferenceCountedPointer<m3g::Group> copy(static_cast<m3g::Group*>(source->Duplicate(&context)));
    ASSERT_EQ(1, copy->GetChildCount());
    EXPECT_EQ(childCopy, copy->GetChild(0));
}

TEST(GroupTest, AnimateReturnsTheSmallestResultOfTracksAndChildren)
{
    ReferenceCountedPointer<m3g::Group> group(new m3g::Group());
    // With nothing to animate the result is INT_MAX, which never wins when the smallest result is
    // taken.
    EXPECT_EQ(INT_MAX, group->Animate(500));

    ReferenceCountedPointer<m3g::Group> child(new m3g::Group());
    group->AddChild(child.get());
    m3g::KeyframeSequence* sequence = new m3g::KeyframeSequence(2, 3, m3g::KeyframeSequence::LINEAR);
    const float from[3] = {0, 0, 0};
    const float to[3] = {10, 0, 0};
    sequence->SetKeyframe(0, 0, from);
    sequence->SetKeyframe(1, 1000, to);
    ReferenceCountedPointer<m3g::AnimationTrack> track(
        new m3g::AnimationTrack(sequence, m3g::Object3D::TRANSLATION));
    track->SetController(new m3g::AnimationController());
    child->AddAnimationTrack(track.get());

    // The group has no track of its own, so the child's 500 is the smallest result and is passed
    // up.
    EXPECT_EQ(500, group->Animate(500));
    EXPECT_EQ(5.0f, child->GetXTranslation());

    child->m_AnimationEnabled = false;
    // A disabled child answers 0, which becomes the smallest result. Its x stays at 5, where
    // sampling at 700 would have given 7.
    EXPECT_EQ(0, group->Animate(700));
    EXPECT_EQ(5.0f, child->GetXTranslation());
    group->m_AnimationEnabled = false;
    child->m_AnimationEnabled = true;
    // A disabled group does not reach its children: the child is enabled again but does not move.
    EXPECT_EQ(0, group->Animate(700));
    EXPECT_EQ(5.0f, child->GetXTranslation());
}

}  // namespace
