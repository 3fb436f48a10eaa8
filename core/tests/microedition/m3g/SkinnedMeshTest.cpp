/*
 * Checks how a SkinnedMesh turns the poses of its bones into matrices, and how it manages its
 * palette, skeleton link, copies and references. The fixture poses a chain of three groups, hands
 * it to the mesh as skeleton and enters each bone in the palette. A test then moves nodes, writes
 * the world transforms again and reads the matrices. That order matters, because a bone's matrix
 * expresses its movement since it was entered in the palette.
 */
#include "microedition/m3g/SkinnedMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

namespace {

template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

// Compares element by element with an absolute tolerance, which absorbs the rounding left by
// chained and inverted transforms.
bool Near(const m3g::Transform& a, const m3g::Transform& b)
{
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.GetMatrix()[i] - b.GetMatrix()[i]) > 1e-4f)
            return false;
    }
    return true;
}

// A skinned mesh over the skeleton root -> upper -> lower, with a palette of
// the three bones; world transforms are written the way the renderer does
// while it collects the scene.
class SkinnedMeshPose : public ::testing::Test {
protected:
    SkinnedMeshPose()
        : mesh(new m3g::SkinnedMesh()), root(new m3g::Group()), upper(new m3g::Group()), lower(new m3g::Group())
    {
        root->AddChild(upper.get());
        upper->AddChild(lower.get());
        root->SetTranslation(0.0f, 1.0f, 0.0f);
        upper->SetTranslation(0.0f, 2.0f, 0.0f);
        upper->SetOrientation(30.0f, 0.0f, 0.0f, 1.0f);
        lower->SetTranslation(1.0f, 0.0f, 0.5f);
        mesh->SetTranslation(5.0f, 0.0f, -3.0f);
        // Besides keeping the group, this makes the mesh its parent, so the bones hang below the
        // mesh from here on.
        mesh->SetSkeleton(root.get());
        mesh->SetBonePaletteSize(3);
        // The pose is complete before the entries are set, because the bind pose is recorded with
        // the entry. Posing a bone afterwards would count as movement and the matrices would no
        // longer start as the identity.
        mesh->SetBonePaletteEntry(0, Ptr<m3g::Node>(root.get()));
        mesh->SetBonePaletteEntry(1, Ptr<m3g::Node>(upper.get()));
        mesh->SetBonePaletteEntry(2, Ptr<m3g::Node>(lower.get()));
        WriteWorldTransforms();
    }

    // Stores the current pose of the mesh and the three bones as their world transforms. Tests
    // that move a node call this again before they read Matrices.
    void WriteWorldTransforms()
    {
        m3g::Transform world;
        mesh->GetCompositeTransformCumulative(&world);
        mesh->GetWorldTransform() = world;
        const m3g::Node* chain[] = {root.get(), upper.get(), lower.get()};
        for (const m3g::Node* node : chain) {
            node->GetCompositeTransformCumulative(&world);
            const_cast<m3g::Node*>(node)->GetWorldTransform() = world;
        }
    }

    // GetBoneTransforms returns a reference to the mesh's own vector; copying it gives the test a
    // snapshot that later calls cannot alter.
    std::vector<m3g::Transform> Matrices() const
    {
        const orvostl::vector<m3g::Transform>& m = mesh->GetBoneTransforms();
        return std::vector<m3g::Transform>(m.begin(), m.end());
    }

    Ptr<m3g::SkinnedMesh> mesh;
    Ptr<m3g::Group> root, upper, lower;
};

TEST_F(SkinnedMeshPose, BindPoseGivesIdentityMatrices)
{
    const m3g::Transform identity;
    const std::vector<m3g::Transform> m = Matrices();
    ASSERT_EQ(3u, m.size());
    for (size_t i = 0; i < m.size(); ++i)
        EXPECT_TRUE(Near(identity, m[i])) << "entry " << i;
    EXPECT_EQ(mesh.get(), root->GetParent());
}

TEST_F(SkinnedMeshPose, MovingTheWholeMeshLeavesTheMatricesAlone)
{
    // The bones are children of the mesh and travel with it. Their matrices are relative to the
    // mesh, so this shared motion must cancel out.
    mesh->SetTranslation(-20.0f, 4.0f, 9.0f);
    mesh->SetOrientation(45.0f, 0.0f, 1.0f, 0.0f);
    WriteWorldTransforms();
    const m3g::Transform identity;
    for (const m3g::Transform& m : Matrices())
        EXPECT_TRUE(Near(identity, m));
}

TEST_F(SkinnedMeshPose, MovingOneBoneMovesItAndTheBonesBelow)
{
    // The joint turns from 30 to 80 degrees, a rotation of 50 degrees about z through the upper
    // bone's origin, at y = 1 + 2 = 3 relative to the mesh. The lower bone is rigidly attached, so
    // it gets the same matrix, while root lies above the joint and keeps the identity.
    upper->SetOrientation(80.0f, 0.0f, 0.0f, 1.0f);
    WriteWorldTransforms();
    const m3g::Transform identity;
    const std::vector<m3g::Transform> m = Matrices();
    EXPECT_TRUE(Near(identity, m[0]));
    EXPECT_FALSE(Near(identity, m[1]));
    EXPECT_FALSE(Near(identity, m[2]));
    // Both bones below the joint turn the same way about it.
    EXPECT_TRUE(Near(m[1], m[2]));
}

TEST_F(SkinnedMeshPose, ResizingThePaletteClearsEveryEntry)
{
    // The size is already 3, yet the call still empties the palette; it is not skipped as
    // unchanged. The palette's references to the bones go as well.
    mesh->SetBonePaletteSize(3);
    for (const m3g::SkinnedMesh::Bone& bone : mesh->GetBonePalette()) {
        EXPECT_FALSE(bone.node);
        EXPECT_TRUE(Near(m3g::Transform(), bone.bindPose));
    }
    // Only the fixture and the parent group still hold the bone.
    EXPECT_EQ(2, upper->GetReferenceCount());
}

TEST_F(SkinnedMeshPose, BadPaletteSizesAndEntriesAreRefused)
{
    EXPECT_FALSE(mesh->SetBonePaletteSize(-1));
    EXPECT_FALSE(mesh->SetBonePaletteSize(m3g::SkinnedMesh::kMaxBonePaletteSize + 1));
    // A refused size leaves the palette as it was, with 3 entries, so the valid indices tried next
    // are 0 to 2.
    EXPECT_EQ(3, mesh->GetBonePaletteSize());
    EXPECT_FALSE(mesh->SetBonePaletteEntry(3, Ptr<m3g::Node>(lower.get())));
    EXPECT_FALSE(mesh->SetBonePaletteEntry(-1, Ptr<m3g::Node>(lower.get())));
}

TEST_F(SkinnedMeshPose, EntryWithoutANodeGetsTheIdentity)
{
    mesh->SetBonePaletteEntry(1, Ptr<m3g::Node>());
    // Moving the bone that used to be at entry 1 makes the check meaningful: if it were still
    // bound, its matrix would differ from the identity.
    upper->SetOrientation(80.0f, 0.0f, 0.0f, 1.0f);
    WriteWorldTransforms();
    EXPECT_TRUE(Near(m3g::Transform(), Matrices()[1]));
}

TEST_F(SkinnedMeshPose, DuplicatePointsThePaletteAtTheCopiedBones)
{
    // This node is not part of the skeleton, so duplicating the mesh does not copy it.
    Ptr<m3g::Node> outsider(new m3g::Group());
    // Growing the palette clears it too, so the three bones have to be entered again.
    mesh->SetBonePaletteSize(4);
    mesh->SetBonePaletteEntry(0, Ptr<m3g::Node>(root.get()));
    mesh->SetBonePaletteEntry(1, Ptr<m3g::Node>(upper.get()));
    mesh->SetBonePaletteEntry(2, Ptr<m3g::Node>(lower.get()));
    mesh->SetBonePaletteEntry(3, outsider);

    Ptr<m3g::SkinnedMesh> copy(static_cast<m3g::SkinnedMesh*>(mesh->Duplicate()));
    m3g::Group* skeleton = copy->GetSkeleton();
    ASSERT_NE(nullptr, skeleton);
    EXPECT_NE(root.get(), skeleton);
    EXPECT_EQ(copy.get(), skeleton->GetParent());
    ASSERT_EQ(1, skeleton->GetChildCount());
    m3g::Group* upperCopy = static_cast<m3g::Group*>(skeleton->GetChild(0));
    // The copied bones are reached through the copied skeleton, which gives the pointers the
    // palette must hold.
    m3g::Node* lowerCopy = upperCopy->GetChild(0);

    const m3g::SkinnedMesh::BonePalette& palette = copy->GetBonePalette();
    ASSERT_EQ(4u, palette.size());
    EXPECT_EQ(skeleton, palette[0].node.get());
    EXPECT_EQ(upperCopy, palette[1].node.get());
    EXPECT_EQ(lowerCopy, palette[2].node.get());
    // With no copied counterpart to point to, the entry is left empty in the copy and does not
    // refer to the original outsider.
    EXPECT_FALSE(palette[3].node);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(mesh->GetBonePalette()[i].bindPose, palette[i].bindPose)) << i;
}

TEST_F(SkinnedMeshPose, ReferencesAddTheSkeletonAfterTheMeshPart)
{
    Ptr<m3g::SkinnedMesh> bare(new m3g::SkinnedMesh());
    bare->SetSubmeshCount(2);
    midp::array<m3g::Object3D*> none;
    // Without a skeleton only the two submeshes are counted.
    EXPECT_EQ(2, bare->GetReferences(none));

    mesh->SetSubmeshCount(1);
    midp::array<m3g::Object3D*> refs(2);
    ASSERT_EQ(2, mesh->GetReferences(refs));
    // Index 0 belongs to the single submesh and the skeleton follows it. Find uses the skeleton as
    // well and descends from root through upper to lower.
    EXPECT_EQ(root.get(), refs[1]);
    lower->SetUserID(31);
    EXPECT_EQ(lower.get(), mesh->Find(31));
    EXPECT_EQ(16, mesh->GetM3GUniqueClassID());
}

TEST(SkinnedMeshTest, SkeletonForgetsAMeshThatIsGone)
{
    Ptr<m3g::Group> skeleton(new m3g::Group());
    {
        // The mesh is destroyed at the end of this block while the outer pointer keeps the
        // skeleton alive. Its parent link has to be cleared by then, or GetParent would return a
        // dangling pointer.
        Ptr<m3g::SkinnedMesh> mesh(new m3g::SkinnedMesh());
        mesh->SetSkeleton(skeleton.get());
        EXPECT_EQ(mesh.get(), skeleton->GetParent());
    }
    EXPECT_EQ(nullptr, skeleton->GetParent());
}

TEST(SkinnedMeshTest, SkinningArraysComeFromTheVertexBuffer)
{
    Ptr<m3g::SkinnedMesh> mesh(new m3g::SkinnedMesh());
    // With no vertex buffer set, the getter answers null instead of failing.
    EXPECT_EQ(nullptr, mesh->GetSkinIndices());
    Ptr<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    Ptr<m3g::VertexArray> indices(new m3g::VertexArray(2, 2, m3g::VertexArray::kByte));
    Ptr<m3g::VertexArray> weights(new m3g::VertexArray(2, 2, m3g::VertexArray::kFloat));
    vertices->SetBoneInfluences(indices.get(), weights.get());
    mesh->SetVertexBuffer(vertices.get());
    EXPECT_EQ(indices.get(), mesh->GetSkinIndices());
    EXPECT_EQ(weights.get(), mesh->GetSkinWeights());
}

}  // namespace
