#pragma once
// A node of the retained 2D tree that one Scene2DLayer updates, draws and
// feeds with events. Nodes are always held by boost::shared_ptr; groups own
// their children, the parent link never owns. Game thread only, no locks.

#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"

namespace qx {
class Event;
class SpriteGraphics;
class Timestep;
}  // namespace qx

namespace qx::scene2d {

class Animation;
class GroupBase;
class Node;

using NodePtr = boost::shared_ptr<Node>;
using NodeFunction = boost::function<void(const NodePtr&)>;
using NodePredicate = boost::function<bool(const NodePtr&)>;

class Node : public IEventListener {
public:
    // No parent, no animation, visible.
    Node();
    ~Node() override;

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // An event addressed to this node itself; the default consumes nothing.
    bool OnEvent(const Event& event) override;

    // Calls f once per child; a leaf has none.
    virtual void ForEach(const NodeFunction& f);
    // The first descendant the predicate accepts (depth first, pre-order);
    // empty for a leaf.
    virtual NodePtr Find(const NodePredicate& predicate);
    // The preparation pass handed down by the hosting layer; nothing here.
    virtual void OnPrepare(SpriteGraphics& graphics);
    virtual void OnDraw(SpriteGraphics& graphics) = 0;
    // Advances the animation by the step's whole milliseconds, then updates
    // every child (visible or not).
    virtual void OnUpdate(const Timestep& step);
    // Delivers an event into this node's subtree; for a leaf, OnEvent.
    virtual bool SendEvent(const Event& event);

    // Bubbling: OnEvent on this node, then on each parent in turn, until one
    // consumes the event. Siblings and children are never visited.
    bool PostEvent(const Event& event);

    // The group holding this node; null at the top or once removed.
    GroupBase* GetParent() const { return m_Parent; }

    // The node's animation (owned), or null.
    Animation* GetAnimation() const { return m_Animation.get(); }
    // Takes ownership; the previous animation, if any, is deleted.
    void SetAnimation(std::unique_ptr<Animation> animation);

    // While false, a group consumes no event and neither prepares nor draws
    // its children; updates still run.
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }

private:
    friend class GroupBase;

    GroupBase* m_Parent;  // written only by the group operations
    std::unique_ptr<Animation> m_Animation;
    bool m_Visible;
};

}  // namespace qx::scene2d
