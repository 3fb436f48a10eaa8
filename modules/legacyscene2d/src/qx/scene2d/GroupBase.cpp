#include "qx/scene2d/GroupBase.h"

#include <algorithm>

#include <boost/container/small_vector.hpp>

#include "qx/log/Guard.h"
#include "qx/scene2d/NodeEvent.h"
#include "qx/scene2d/Scene2DLog.h"

namespace qx::scene2d {

namespace {

// Groups rarely hold more children than this; copies of lists up to this
// length (for ForEach and event walks) stay off the heap.
constexpr std::size_t kInlineChildren = 16;
using ChildCopy = boost::container::small_vector<NodePtr, kInlineChildren>;

// The function objects of the preparation and drawing walks: one pointer,
// so the walk's function holds them without allocating, every frame.
struct PrepareNode {
    SpriteGraphics* graphics;
    void operator()(const NodePtr& child) const { child->OnPrepare(*graphics); }
};

struct DrawNode {
    SpriteGraphics* graphics;
    void operator()(const NodePtr& child) const { child->OnDraw(*graphics); }
};

}  // namespace

GroupBase::GroupBase() : m_Edits(0) {}

GroupBase::~GroupBase()
{
    for (const NodePtr& child : m_Children) {
        if (child->m_Parent == this)
            child->m_Parent = nullptr;
    }
}

void GroupBase::ForEach(const NodeFunction& f)
{
    const ChildCopy children(m_Children.begin(), m_Children.end());
    for (const NodePtr& child : children)
        f(child);
}

void GroupBase::ForEachNoCopy(const NodeFunction& f)
{
    // By index with the end taken at the start: a function that breaks the
    // rule and appends cannot invalidate the walk, one that removes cannot
    // make it read past the end.
    const std::size_t end = m_Children.size();
    for (std::size_t i = 0; i < end && i < m_Children.size(); ++i)
        f(m_Children[i]);
}

NodePtr GroupBase::Find(const NodePredicate& predicate)
{
    for (std::size_t i = 0; i < m_Children.size(); ++i) {
        const NodePtr child = m_Children[i];
        if (predicate(child))
            return child;
        NodePtr found = child->Find(predicate);
        if (found)
            return found;
    }
    return NodePtr();
}

void GroupBase::OnPrepare(SpriteGraphics& graphics)
{
    if (IsVisible())
        ForEachNoCopy(PrepareNode{&graphics});
}

void GroupBase::OnDraw(SpriteGraphics& graphics)
{
    if (IsVisible())
        ForEachNoCopy(DrawNode{&graphics});
}

bool GroupBase::SendEvent(const Event& event)
{
    if (!IsVisible())
        return false;
    // The group sees every event before its children.
    if (OnEvent(event))
        return true;
    return InternalOfferToChildren(event);
}

bool GroupBase::SendEventToChildren(const Event& event)
{
    return InternalOfferToChildren(event);
}

bool GroupBase::InternalOfferToChildren(const Event& event)
{
    // A receiver may edit this list (a button that closes its panel); the
    // copy keeps every child alive until the walk is over.
    const ChildCopy children(m_Children.begin(), m_Children.end());
    const uint32_t edits = m_Edits;
    for (const NodePtr& child : children) {
        if (m_Edits != edits && std::find(m_Children.begin(), m_Children.end(), child) == m_Children.end())
            continue;
        if (child->SendEvent(event))
            return true;
    }
    return false;
}

void GroupBase::AppendChild(const NodePtr& child)
{
    QX_FAIL_COND(!child, g_Scene2DWarn);
    // A copy: the argument may be an entry of this very list.
    const NodePtr added = child;
    m_Children.push_back(added);
    ++m_Edits;
    added->m_Parent = this;
    OnEvent(NodeAddEvent(added));
}

void GroupBase::RemoveChild(const NodePtr& child)
{
    QX_FAIL_COND(!child, g_Scene2DWarn);
    // A copy: the argument may be an entry of this very list, and the event
    // must hold the node alive after the list lets it go.
    const NodePtr removed = child;
    m_Children.erase(std::remove(m_Children.begin(), m_Children.end(), removed), m_Children.end());
    ++m_Edits;
    removed->m_Parent = nullptr;
    OnEvent(NodeRemoveEvent(removed));
}

void GroupBase::ReplaceChild(const NodePtr& oldChild, const NodePtr& newChild)
{
    QX_FAIL_COND(!oldChild, g_Scene2DWarn);
    QX_FAIL_COND(!newChild, g_Scene2DWarn);
    const NodePtr removed = oldChild;
    const NodePtr added = newChild;
    std::replace(m_Children.begin(), m_Children.end(), removed, added);
    ++m_Edits;
    removed->m_Parent = nullptr;
    added->m_Parent = this;
    OnEvent(NodeRemoveEvent(removed));
    OnEvent(NodeAddEvent(added));
}

void GroupBase::ClearChildren()
{
    // The children stay listed until every announcement is out; the copy
    // keeps the walk steady if a receiver edits the list meanwhile.
    const ChildCopy children(m_Children.begin(), m_Children.end());
    for (const NodePtr& child : children) {
        child->m_Parent = nullptr;
        OnEvent(NodeRemoveEvent(child));
    }
    m_Children.clear();
    ++m_Edits;
}

}  // namespace qx::scene2d
