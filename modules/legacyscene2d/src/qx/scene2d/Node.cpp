/*
 * Gives the leaf defaults, which consume nothing and visit no one; GroupBase overrides several to
 * reach its children. Updates run down the tree, a node's own animation before its children.
 * Posted events climb the parent links instead.
 */
#include "qx/scene2d/Node.h"

#include "qx/Timestep.h"
#include "qx/scene2d/Animation.h"
#include "qx/scene2d/GroupBase.h"
#include "qx/scene2d/Scene2DLog.h"

namespace qx::scene2d {

log::LogBuffer g_Scene2DWarn("scene2d/warn", &log::warn, true, false);

Node::Node() : m_Parent(nullptr), m_Visible(true) {}

// Defined here because deleting the owned Animation needs its complete type.
Node::~Node() {}

bool Node::OnEvent(const Event&)
{
    return false;
}

void Node::ForEach(const NodeFunction&) {}

NodePtr Node::Find(const NodePredicate&)
{
    return NodePtr();
}

void Node::OnPrepare(SpriteGraphics&) {}

void Node::OnUpdate(const Timestep& step)
{
    // Whole milliseconds times 0.001, as every other user of the step
    // converts it, so that animations and timers advance alike.
    if (m_Animation)
        m_Animation->Update(step.GetSeconds());
    // A group's ForEach walks a copy, so a child removed during this pass is still updated once
    // more.
    ForEach([&step](const NodePtr& child) { child->OnUpdate(step); });
}

bool Node::SendEvent(const Event& event)
{
    return OnEvent(event);
}

bool Node::PostEvent(const Event& event)
{
    // The parent link is read after OnEvent, so a handler that removes its node without consuming
    // the event ends the climb there.
    for (Node* node = this; node; node = node->m_Parent) {
        if (node->OnEvent(event))
            return true;
    }
    return false;
}

void Node::SetAnimation(std::unique_ptr<Animation> animation)
{
    m_Animation = std::move(animation);
}

}  // namespace qx::scene2d
