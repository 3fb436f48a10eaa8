#pragma once
// The parts of a car actor that the views of the player's car follow: its
// own transform, its rigid body and the component that reports its
// simulation (ICameraCar). Shared by the fixed views and the chase view.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class Actor;
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace physics {
class RigidBodyComponent;
}

namespace cameras {

class ICameraCar;

struct CarComponents {
    // The actor's own components (not its children's); all null for a null
    // actor.
    static CarComponents Find(const boost::shared_ptr<qx::componentsold::Actor>& actor);

    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> transform;
    qx::componentsold::component_ptr<physics::RigidBodyComponent> rigidBody;
    qx::componentsold::component_ptr<ICameraCar> car;
};

}  // namespace cameras
}  // namespace zarn
