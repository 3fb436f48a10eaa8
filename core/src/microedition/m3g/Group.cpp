/*
 * Adds and removes children of a scene tree node, changing the counted list and the child's parent
 * link together. A move goes through the old group's RemoveChild, so the node does not stay listed
 * there. Animating, searching, listing and duplicating handle the node's own part first and then
 * pass on to the children, which carries the call down the tree.
 */
#include "microedition/m3g/Group.h"

#include <algorithm>
#include <climits>

#include "microedition/m3g/AnimationTrack.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

Group::Group() {}

Group::~Group()
{
    // A child can outlive the group through other references, so its parent link must not keep
    // pointing here.
    for (auto& child : m_Children) {
        if (child->GetParent() == this) {
            child->SetParent(nullptr);
        }
    }
    m_Children.clear();
}

bool Group::AddChild(Node* child)
{
    if (!child) {
        QX_LOG(qx::log::warn) << "Group: refused to add a null child\n";
        return false;
    }
    for (const Node* node = this; node; node = node->GetParent()) {
        if (node == child) {
            QX_LOG(qx::log::warn) << "Group: refused to add a node to itself or to its own subtree\n";
            return false;
        }
    }
    Node* oldParent = child->GetParent();
    Group* oldGroup = dynamic_cast<Group*>(oldParent);
    if (oldParent && !oldGroup) {
        QX_LOG(qx::log::warn) << "Group: refused to take a node that a non-group parent holds\n";
        return false;
    }
    // Held across the move: the old group may hold the only reference.
    midp::ReferenceCountedPointer<Node> hold(child);
    // A child already in this group is removed too and goes to the end: adding a to [a, b, c]
    // gives [b, c, a].
    if (oldGroup) {
        oldGroup->RemoveChild(child);
    }
    child->SetParent(this);
    m_Children.push_back(hold);
    return true;
}

bool Group::RemoveChild(Node* child)
{
    for (auto it = m_Children.begin(); it != m_Children.end(); ++it) {
        if (it->get() == child) {
            // The link is cleared first because erasing may drop the last reference and destroy
            // the child.
            child->SetParent(nullptr);
            m_Children.erase(it);
            return true;
        }
    }
    return false;
}

Node* Group::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return m_Children[static_cast<size_t>(index)].get();
}

int Group::AnimateReferences(int time) const
{
    if (!m_AnimationEnabled) {
        return 0;
    }
    // The smallest value returned wins: 500 from a track and 200 from a child give 200. INT_MAX
    // stays when there is neither.
    int result = INT_MAX;
    for (int i = GetAnimationTrackCount() - 1; i >= 0; --i) {
        if (AnimationTrack* track = GetAnimationTrack(i)) {
            result = std::min(result, track->Animate(time));
        }
    }
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) {
        result = std::min(result, (*it)->Animate(time));
    }
    return result;
}

void Group::FindReferences(Object3DFinder& finder) const
{
    Node::FindReferences(finder);
    for (auto it = m_Children.rbegin(); it != m_Children.rend(); ++it) {
        FindIn(it->get(), finder);
    }
}

int Group::GetReferences(midp::array<Object3D*>& references) const
{
    // Child slots follow those of the node: if it reports 2, the first child goes to slot 2.
    int count = Node::GetReferences(references);
    for (const auto& child : m_Children) {
        PutReference(references, count++, child.get());
    }
    return count;
}

void Group::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Node::DuplicateTo(copy, context);
    Group* target = static_cast<Group*>(copy);
    for (const auto& child : m_Children) {
        Object3D* childCopy = child->Duplicate(context);
        // Copies of nodes are nodes.
        target->AddChild(static_cast<Node*>(childCopy));
    }
}

}  // namespace m3g
