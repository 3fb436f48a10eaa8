/*
 * Walks from an actor to its scene, from the scene to its context and from there to the race's
 * world; a missing link gives null, so a caller need test only the final result.
 */
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "zarn/rendering/IRaceWorldSource.h"

namespace zarn {
namespace rendering {

IRaceWorldSource* GetRaceWorldSource(const qx::componentsold::Scene* scene)
{
    return scene ? scene->FindContext<IRaceWorldSource>() : nullptr;
}

IRaceWorldSource* GetRaceWorldSource(const qx::componentsold::Actor* actor)
{
    return actor ? GetRaceWorldSource(actor->GetScene()) : nullptr;
}

m3g::World* GetRaceWorld(const qx::componentsold::Actor* actor)
{
    IRaceWorldSource* source = GetRaceWorldSource(actor);
    return source ? source->GetRaceWorld() : nullptr;
}

}  // namespace rendering
}  // namespace zarn
