#pragma once
// An inner node of the scene tree that owns its children.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Node.h"
#include "qx/OrvoSTL.h"

namespace m3g {

class Group : public Node {
public:
    Group();
    ~Group() override;

    // Appends child, counted, and makes this group its parent. A child of
    // another group moves here. Null, this group itself and any of its
    // ancestors are refused (a tree has no cycles), as is a node held by a
    // parent that is not a group (a skinned mesh's skeleton).
    bool AddChild(Node* child);
    // Removes the child and clears its parent link; a node that is not a
    // child is left as it is and false returned.
    bool RemoveChild(Node* child);
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    // Null for an index outside the children.
    Node* GetChild(int index) const;

    Object3D* NewInstance() const override { return new Group(); }
    int GetM3GUniqueClassID() const override { return kClassGroup; }
    int AnimateReferences(int time) const override;
    void FindReferences(Object3DFinder& finder) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;

private:
    orvostl::vector<midp::ReferenceCountedPointer<Node>> m_Children;
};

}  // namespace m3g
