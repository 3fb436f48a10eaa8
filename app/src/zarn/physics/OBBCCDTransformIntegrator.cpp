#include "zarn/physics/OBBCCDTransformIntegrator.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace zarn {
namespace physics {

OBBCCDTransformIntegrator::OBBCCDTransformIntegrator() {}

OBBCCDTransformIntegrator::~OBBCCDTransformIntegrator() {}

void OBBCCDTransformIntegrator::Update(btDiscreteDynamicsWorld* world, qx::Timestep const& step)
{
    if (!world || step.GetMilliseconds() <= 0)
        return;
    const btScalar seconds = step.GetSeconds();
    btAlignedObjectArray<btRigidBody*>& bodies = world->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody* body = bodies[i];
        body->setHitFraction(1.0f);
        if (!body->isActive() || body->isStaticOrKinematicObject())
            continue;
        btTransform predicted;
        body->predictIntegratedTransform(seconds, predicted);
        body->proceedToTransform(predicted);
    }
}

}  // namespace physics
}  // namespace zarn
