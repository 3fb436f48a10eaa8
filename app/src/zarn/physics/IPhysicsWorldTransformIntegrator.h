#pragma once
// Moves the bodies of a library world to the end of a library step, in
// place of the library's own transform integration.

#include "qx/Timestep.h"

class btDiscreteDynamicsWorld;

namespace zarn {
namespace physics {

class IPhysicsWorldTransformIntegrator {
public:
    virtual ~IPhysicsWorldTransformIntegrator() {}
    virtual void Update(btDiscreteDynamicsWorld* world, qx::Timestep const& step) = 0;
};

}  // namespace physics
}  // namespace zarn
