/*
 * Collects the transform, rigid body and car component of an actor in one pass over its component
 * list; a kind that is not found stays null.
 */
#include "zarn/cameras/CarComponents.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/cameras/ICameraCar.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace cameras {

namespace cs = qx::componentsold;

CarComponents CarComponents::Find(const boost::shared_ptr<cs::Actor>& actor)
{
    CarComponents found;
    if (!actor)
        return found;
    for (const cs::owner_component_ptr& entry : actor->GetComponents()) {
        // Each kind is looked up only until found, so the first match in list order wins.
        if (!found.transform)
            found.transform = entry.Handle<cs::transforms::TransformComponent>();
        if (!found.rigidBody)
            found.rigidBody = entry.Handle<physics::RigidBodyComponent>();
        if (!found.car)
            found.car = entry.Handle<ICameraCar>();
    }
    return found;
}

}  // namespace cameras
}  // namespace zarn
