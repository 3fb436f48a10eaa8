#pragma once
// The searches of a 3D node tree by name that the animation player, the
// model and scene code share: a named node (a locator) and an animation
// controller. Both take the first match in the order of the walk
// (general/nodetree/M3GVisitor.h) and null when there is none; nothing in
// the tree changes. Model::FindLocatorNode and Model::FindAnimationController
// are these.
//
// The thread that uses the tree: the walk holds a count on each node it
// passes, and counts are not atomic.

#include "qx/QXString.h"

namespace m3g {
class AnimationController;
class Node;
class Object3D;
}  // namespace m3g

namespace general {
namespace nodetree {

// The first controller of the name among the animation tracks of the tree's
// nodes and of their meshes' appearances, and of the skeletons' bones when
// visitSkeletons is set; objects whose animation is switched off are not
// looked below.
m3g::AnimationController* FindAnimationController(const qx::String& name, m3g::Node& tree, bool visitSkeletons);

// The first node of the name, the skeletons' bones included when
// visitSkeletons is set; appearances are never looked at.
m3g::Object3D* FindLocatorNode(const qx::String& name, m3g::Node& tree, bool visitSkeletons);

}  // namespace nodetree
}  // namespace general
