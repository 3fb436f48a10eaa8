/*
 * Each search runs a visitor from its own stack over the tree and returns what the visitor kept,
 * or null.
 */
#include "general/nodetree/NodeFinders.h"

#include "general/nodetree/M3GVisitor.h"
#include "microedition/m3g/Node.h"

namespace general {
namespace nodetree {

m3g::AnimationController* FindAnimationController(const qx::String& name, m3g::Node& tree, bool visitSkeletons)
{
    M3GVisitorFindAnimationController visitor(name);
    M3GVisitor::Apply(visitor, tree, visitSkeletons, true);
    // The visitor keeps a raw pointer, so the result carries no count of its own.
    return visitor.GetFound();
}

m3g::Object3D* FindLocatorNode(const qx::String& name, m3g::Node& tree, bool visitSkeletons)
{
    M3GVisitorFindNode visitor(name);
    M3GVisitor::Apply(visitor, tree, visitSkeletons, false);
    return visitor.GetFound();
}

}  // namespace nodetree
}  // namespace general
