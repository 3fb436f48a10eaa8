#pragma once
// What the one who builds a scene hands to the components in it: the game
// that runs the world, which the engine does not know. The engine only
// carries it (Scene::SetContext) and lets a component look it up by the
// type it expects (Scene::FindContext<T>), through its actor's scene.
//
// Held by boost::shared_ptr: a scene keeps its context alive while it
// lives, so that a component may still ask it while the scene is torn down.

namespace qx {
namespace componentsold {

class ISceneContext {
public:
    virtual ~ISceneContext() = default;
};

}  // namespace componentsold
}  // namespace qx
