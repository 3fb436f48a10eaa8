/*
 * Binds a mesh to a skeleton and works out the matrices that carry its vertices along with the
 * bones. The skeleton is set first, then the palette size, then each entry, because an entry's
 * bind pose is taken from the scene at that moment. Each later call for the bone transforms
 * combines those stored poses with the current world transforms. Duplication copies the skeleton
 * and walks both trees together to point the new palette at the copied bones.
 */
#include "microedition/m3g/SkinnedMesh.h"

#include <algorithm>

#include "microedition/m3g/Group.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

SkinnedMesh::SkinnedMesh() : m_Skeleton(nullptr) {}

SkinnedMesh::~SkinnedMesh()
{
    // Comes before the release, which may destroy the skeleton and also clears the pointer this
    // reads.
    InternalDetachSkeleton();
    midp::AssignCounted(m_Skeleton, static_cast<Group*>(nullptr));
}

void SkinnedMesh::InternalDetachSkeleton()
{
    // A skeleton held elsewhere must not keep a parent link to a mesh that
    // no longer holds it (or no longer exists).
    if (m_Skeleton && m_Skeleton->GetParent() == this)
        m_Skeleton->SetParent(nullptr);
}

void SkinnedMesh::SetSkeleton(Group* skeleton)
{
    // The old skeleton loses its parent link while m_Skeleton still points to it. Setting the same
    // skeleton again skips this and merely renews the link.
    if (skeleton != m_Skeleton)
        InternalDetachSkeleton();
    midp::AssignCounted(m_Skeleton, skeleton);
    if (m_Skeleton)
        m_Skeleton->SetParent(this);
}

bool SkinnedMesh::SetBonePaletteSize(int size)
{
    if (size < 0 || size > kMaxBonePaletteSize) {
        QX_LOG(qx::log::warn) << "SkinnedMesh: bone palette size " << size << " refused\n";
        return false;
    }
    // Without the clear, resize would keep the old entries: going from 3 to 3 would leave all
    // three bones in place.
    m_Bones.clear();
    m_BoneTransforms.clear();
    m_Bones.resize(static_cast<size_t>(size));
    m_BoneTransforms.resize(static_cast<size_t>(size));
    return true;
}

bool SkinnedMesh::SetBonePaletteEntry(int index, const midp::ReferenceCountedPointer<Node>& node)
{
    if (index < 0 || index >= GetBonePaletteSize()) {
        QX_LOG(qx::log::warn) << "SkinnedMesh: bone palette entry " << index << " of " << GetBonePaletteSize()
                              << " refused\n";
        return false;
    }
    Bone& bone = m_Bones[static_cast<size_t>(index)];
    bone.node = node;
    // A null node leaves the old bind pose behind, which does no harm as GetBoneTransforms gives
    // such an entry the identity.
    if (node)
        GetTransformTo(node.get(), &bone.bindPose);
    return true;
}

const orvostl::vector<Transform>& SkinnedMesh::GetBoneTransforms() const
{
    Transform inverseWorld(GetWorldTransform());
    inverseWorld.Invert();
    // The result lives in a member that the next call overwrites, so a caller that needs it longer
    // must copy it.
    m_BoneTransforms.resize(m_Bones.size());
    for (size_t i = 0; i < m_Bones.size(); ++i) {
        Transform& m = m_BoneTransforms[i];
        const Bone& bone = m_Bones[i];
        if (!bone.node) {
            QX_LOG(qx::log::warn) << "SkinnedMesh: bone palette entry " << i << " has no node\n";
            m.SetIdentity();
            continue;
        }
        // Read right to left: mesh to bone as bound, bone to world as it is now, world back to
        // mesh. With the mesh at x = 10 and a bone bound at x = 12, the bind pose shifts by -2;
        // once the bone is at x = 15 the product shifts by -10 + 15 - 2 = 3, just the bone's own
        // movement.
        m.Set(&inverseWorld);
        m.PostMultiply(bone.node->GetWorldTransform());
        m.PostMultiply(bone.bindPose);
    }
    return m_BoneTransforms;
}

VertexArray* SkinnedMesh::GetSkinIndices() const
{
    return GetVertexBuffer() ? GetVertexBuffer()->GetSkinIndices() : nullptr;
}

VertexArray* SkinnedMesh::GetSkinWeights() const
{
    return GetVertexBuffer() ? GetVertexBuffer()->GetSkinWeights() : nullptr;
}

void SkinnedMesh::CopyBonePaletteNode(Node* sourceNode, Node* copyNode, const BonePalette& sourcePalette)
{
    if (!sourceNode || !copyNode)
        return;
    for (size_t k = 0; k < sourcePalette.size() && k < m_Bones.size(); ++k) {
        if (sourcePalette[k].node.get() == sourceNode) {
            m_Bones[k].node = copyNode;
            m_Bones[k].bindPose = sourcePalette[k].bindPose;
            break;
        }
    }
    Group* sourceGroup = dynamic_cast<Group*>(sourceNode);
    Group* copyGroup = dynamic_cast<Group*>(copyNode);
    if (!sourceGroup || !copyGroup)
        return;
    // The smaller count keeps the walk within both groups if their children differ in number.
    const int children = std::min(sourceGroup->GetChildCount(), copyGroup->GetChildCount());
    for (int i = 0; i < children; ++i)
        CopyBonePaletteNode(sourceGroup->GetChild(i), copyGroup->GetChild(i), sourcePalette);
}

void SkinnedMesh::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Mesh::DuplicateTo(copy, context);
    SkinnedMesh* target = static_cast<SkinnedMesh*>(copy);
    Group* skeletonCopy = nullptr;
    if (m_Skeleton) {
        // Copies of groups are groups.
        skeletonCopy = static_cast<Group*>(m_Skeleton->Duplicate(context));
        target->SetSkeleton(skeletonCopy);
    }
    // Entries must exist before CopyBonePaletteNode fills them. It copies the bind poses instead
    // of taking them anew, so a skeleton duplicated in mid-animation keeps its original binding.
    target->SetBonePaletteSize(GetBonePaletteSize());
    if (m_Skeleton)
        target->CopyBonePaletteNode(m_Skeleton, skeletonCopy, m_Bones);
}

void SkinnedMesh::FindReferences(Object3DFinder& finder) const
{
    Mesh::FindReferences(finder);
    FindIn(m_Skeleton, finder);
}

int SkinnedMesh::AnimateReferences(int time) const
{
    if (!m_AnimationEnabled)
        return 0;
    int result = Mesh::AnimateReferences(time);
    if (m_Skeleton)
        result = std::min(result, m_Skeleton->Animate(time));
    return result;
}

int SkinnedMesh::GetReferences(midp::array<Object3D*>& references) const
{
    int count = Mesh::GetReferences(references);
    // Nodes held by the palette are not listed here, only the skeleton itself.
    if (m_Skeleton)
        PutReference(references, count++, m_Skeleton);
    return count;
}

}  // namespace m3g
