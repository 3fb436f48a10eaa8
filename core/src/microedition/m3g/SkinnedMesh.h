#pragma once
// A mesh whose vertices follow a skeleton: a group of bone nodes that
// animation moves. The vertex buffer's skinning arrays name, per vertex, the
// palette entries that move it and their weights; each palette entry is a
// bone with the bind pose it had when the entry was set.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "qx/OrvoSTL.h"

namespace m3g {

class Group;
class VertexArray;

class SkinnedMesh : public Mesh {
public:
    // Palette sizes above this are refused: skin indices are small integers
    // and a size read from a broken file must not exhaust memory.
    static constexpr int kMaxBonePaletteSize = 65536;

    struct Bone {
        midp::ReferenceCountedPointer<Node> node;
        // Maps the mesh's coordinates into the bone's, as at the moment the
        // entry was set.
        Transform bindPose;
    };
    using BonePalette = orvostl::vector<Bone>;

    SkinnedMesh();
    ~SkinnedMesh() override;

    // Counted; the mesh becomes the skeleton's parent so that bone
    // transforms relative to the mesh can be taken.
    void SetSkeleton(Group* skeleton);
    Group* GetSkeleton() const { return m_Skeleton; }

    // Empties the palette (every entry, even at an unchanged size) and makes
    // size entries with no node and an identity bind pose. A negative size
    // or one above kMaxBonePaletteSize is refused with a log line.
    bool SetBonePaletteSize(int size);
    int GetBonePaletteSize() const { return static_cast<int>(m_Bones.size()); }
    // Entry index takes node, with this mesh's transform to the node, from
    // the scene as it is now, as bind pose. An index outside the palette is
    // refused with a log line.
    bool SetBonePaletteEntry(int index, const midp::ReferenceCountedPointer<Node>& node);
    const BonePalette& GetBonePalette() const { return m_Bones; }

    // One skinning matrix per entry, W^-1 x W(bone) x bind pose, from the
    // world transforms the renderer wrote while collecting the scene. An
    // entry without a node gets the identity.
    const orvostl::vector<Transform>& GetBoneTransforms() const;

    // The vertex buffer's skinning arrays; null without a vertex buffer.
    VertexArray* GetSkinIndices() const;
    VertexArray* GetSkinWeights() const;

    // Points the entry of source's palette whose node is sourceNode (the
    // first such) at copyNode, with the same bind pose, and walks the two
    // trees' children in step.
    void CopyBonePaletteNode(Node* sourceNode, Node* copyNode, const BonePalette& sourcePalette);

    Object3D* NewInstance() const override { return new SkinnedMesh(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    void FindReferences(Object3DFinder& finder) const override;
    int AnimateReferences(int time) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override { return kClassSkinnedMesh; }

private:
    void InternalDetachSkeleton();

    Group* m_Skeleton;
    BonePalette m_Bones;
    mutable orvostl::vector<Transform> m_BoneTransforms;
};

}  // namespace m3g
