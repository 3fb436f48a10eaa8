/*
 * Finds the simulation host among a scene's contexts; the actor overload goes through the actor's
 * scene, and a null argument gives null.
 */
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "zarn/track/ISimulationHost.h"

namespace zarn {
namespace track {

ISimulationHost* GetSimulationHost(const qx::componentsold::Scene* scene)
{
    return scene ? scene->FindContext<ISimulationHost>() : nullptr;
}

ISimulationHost* GetSimulationHost(const qx::componentsold::Actor* actor)
{
    return actor ? GetSimulationHost(actor->GetScene()) : nullptr;
}

}  // namespace track
}  // namespace zarn
