#pragma once
// Where scene content finds the 3D world of the race being played: the race
// keeps a world of its own, drawn with the race scene, for meshes that live
// outside the scene's mesh list. The one who builds a scene hands the source
// in as the scene's context (qx::componentsold::Scene::SetContext), so that
// each race's content joins that race's world; content in no scene, or in a
// scene built without a source (menus, the showroom), joins none.
//
// Game thread.

#include "qx/componentsold/ISceneContext.h"

namespace m3g {
class World;
}

namespace qx {
namespace componentsold {
class Actor;
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace rendering {

// Virtually a scene context: one context object may answer for the race's
// world and for other interfaces of the race at once.
class IRaceWorldSource : public virtual qx::componentsold::ISceneContext {
public:
    // The race's world, or null while it has none.
    virtual m3g::World* GetRaceWorld() = 0;

protected:
    ~IRaceWorldSource() override = default;
};

// The source the scene carries as its context, or null (no scene, or one
// built without a source).
IRaceWorldSource* GetRaceWorldSource(const qx::componentsold::Scene* scene);
// The source of the scene the actor is in, or null (no actor, an actor in no
// scene).
IRaceWorldSource* GetRaceWorldSource(const qx::componentsold::Actor* actor);
// The source's world, or null.
m3g::World* GetRaceWorld(const qx::componentsold::Actor* actor);

}  // namespace rendering
}  // namespace zarn
