#pragma once
// The physics world's transform integration. Every awake dynamic body is
// moved to the transform its solved velocities predict for the step;
// static, kinematic, sleeping and simulation-disabled bodies stay. The
// swept oriented-box tests that stop fast bodies at their first impact
// build on this walk.
//
// Game thread only, inside a library step.

#include "zarn/physics/IPhysicsWorldTransformIntegrator.h"

namespace zarn {
namespace physics {

class OBBCCDTransformIntegrator : public IPhysicsWorldTransformIntegrator {
public:
    OBBCCDTransformIntegrator();
    ~OBBCCDTransformIntegrator() override;

    // A null world, or a step that is not positive, moves nothing.
    void Update(btDiscreteDynamicsWorld* world, qx::Timestep const& step) override;
};

}  // namespace physics
}  // namespace zarn
