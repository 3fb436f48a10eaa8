#pragma once
// A node with an ordered list of children it shares ownership of. Edits of
// the list keep the children's parent links and announce themselves to the
// group's own OnEvent with node events (ids 17 and 18), which never bubble.

#include <cstdint>
#include <vector>

#include "qx/scene2d/Node.h"

namespace qx::scene2d {

class GroupBase : public Node {
public:
    GroupBase();
    // Releases the children without events. A child that outlives the group
    // (held elsewhere) has its parent link cleared when it still names this
    // group, so that bubbling from it ends there instead of reading a group
    // that is gone.
    ~GroupBase() override;

    // Copies the child list first (16 children inline, more on the heap), so
    // f may edit this group's children; visits exactly those present at the
    // start.
    void ForEach(const NodeFunction& f) override;
    // Depth first, pre-order; the group itself is never tested.
    NodePtr Find(const NodePredicate& predicate) override;
    // If visible: each child's OnPrepare / OnDraw, first to last, over the
    // live list.
    void OnPrepare(SpriteGraphics& graphics) override;
    void OnDraw(SpriteGraphics& graphics) override;
    // If visible: the group's own OnEvent first, then each child's SendEvent
    // until one consumes the event. A child removed from this group by an
    // earlier receiver during the walk is not offered the event.
    bool SendEvent(const Event& event) override;

    // Calls f on the live list, first to last, the end fixed at the start:
    // f must not edit this group's children.
    virtual void ForEachNoCopy(const NodeFunction& f);

    void AppendChild(const NodePtr& child);
    // Removes every entry of child; clears its parent and sends event 18
    // even when it was not a child.
    void RemoveChild(const NodePtr& child);
    // Every entry of oldChild points to newChild, in place; event 18 for the
    // old, then 17 for the new, even when oldChild was not a child.
    void ReplaceChild(const NodePtr& oldChild, const NodePtr& newChild);
    // Event 18 for each child, first to last, then the list is emptied.
    void ClearChildren();

    // Offers an event to the children only (ignores visible, skips the
    // group's own OnEvent), stopping at the first that consumes it.
    bool SendEventToChildren(const Event& event);

    const std::vector<NodePtr>& GetChildren() const { return m_Children; }

private:
    // Offers the event to the children present now, first to last, holding
    // them alive meanwhile and skipping any that an earlier receiver took
    // out of the list.
    bool InternalOfferToChildren(const Event& event);

    std::vector<NodePtr> m_Children;
    // Counts the edits of m_Children, so that an event walk looks up its
    // remaining children in the live list only once the list has changed.
    uint32_t m_Edits;
};

}  // namespace qx::scene2d
