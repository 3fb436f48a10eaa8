/*
 * Runs one fixed step of the Bullet world with the game's callbacks between the library's phases,
 * and decides which bounding boxes are refreshed. Collision detection calls back into updateAabbs,
 * so a force-update mark set by the pre-tick or pre-collision callback takes effect within the
 * same step. Integration goes through the virtual integrateTransforms, where one callback can take
 * the place of the library's own movement.
 */
#include "zarn/physics/DynamicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btQuickprof.h>

namespace zarn {
namespace physics {

void SetForceUpdateMark(btCollisionObject& object)
{
    object.setUserIndex(kForceUpdateMark);
}

// Overwrites the whole user index, so any other value kept there is lost.
void ClearForceUpdateMark(btCollisionObject& object)
{
    object.setUserIndex(0);
}

bool HasForceUpdateMark(const btCollisionObject& object)
{
    return object.getUserIndex() == kForceUpdateMark;
}

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* pairCache,
                             btConstraintSolver* constraintSolver, btCollisionConfiguration* collisionConfiguration)
    : btDiscreteDynamicsWorld(dispatcher, pairCache, constraintSolver, collisionConfiguration)
{
}

DynamicsWorld::~DynamicsWorld() {}

// The mark is tested before the parked check, so a marked body in group 0 has its box refreshed
// once and is then left alone again on later passes.
void DynamicsWorld::updateAabbs()
{
    BT_PROFILE("updateAabbs");
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        // An object outside the broadphase keeps its mark, which is used up on the first pass
        // after it gets a proxy.
        if (!proxy)
            continue;
        if (HasForceUpdateMark(*object)) {
            ClearForceUpdateMark(*object);
            updateSingleAabb(object);
        } else if (m_forceUpdateAllAabbs) {
            updateSingleAabb(object);
        } else if (proxy->m_collisionFilterGroup != 0 && proxy->m_collisionFilterMask != 0) {
            // A parked body (group or mask 0) keeps its box: it cannot touch
            // anything, so moving it in the tree would only cost time.
            const int state = object->getActivationState();
            const bool awake = state != ISLAND_SLEEPING && state != DISABLE_SIMULATION;
            // Kinematic objects are moved from outside the solver, so their boxes must follow even
            // while they count as asleep.
            if (awake || object->isKinematicObject())
                updateSingleAabb(object);
        }
    }
}

void DynamicsWorld::internalSingleStepSimulation(btScalar timeStep)
{
    BT_PROFILE("internalSingleStepSimulation");

    if (m_internalPreTickCallback)
        (*m_internalPreTickCallback)(this, timeStep);

    predictUnconstraintMotion(timeStep);

    btDispatcherInfo& dispatchInfo = getDispatchInfo();
    dispatchInfo.m_timeStep = timeStep;
    dispatchInfo.m_stepCount = 0;
    dispatchInfo.m_debugDraw = getDebugDrawer();

    // Only bodies with a motion threshold for continuous collision get
    // predictive contacts; kept so that the world stays the library's own
    // for them.
    createPredictiveContacts(timeStep);

    if (m_preCollisionDetectionCallback)
        (*m_preCollisionDetectionCallback)(this, timeStep);

    performDiscreteCollisionDetection();
    // Islands join bodies through the contacts just found, and the solver works island by island,
    // so this has to come between the two.
    calculateSimulationIslands();

    if (m_postCollisionDetectionCallback)
        (*m_postCollisionDetectionCallback)(this, timeStep);

    getSolverInfo().m_timeStep = timeStep;
    solveConstraints(getSolverInfo());

    if (m_preIntegrateTransformsCallback)
        (*m_preIntegrateTransformsCallback)(this, timeStep);

    integrateTransforms(timeStep);

    if (m_postIntegrateTransformsCallback)
        (*m_postIntegrateTransformsCallback)(this, timeStep);

    updateActions(timeStep);
    updateActivationState(timeStep);

    if (m_internalTickCallback)
        (*m_internalTickCallback)(this, timeStep);
}

void DynamicsWorld::integrateTransforms(btScalar timeStep)
{
    // The replacement must move every body itself, since nothing of the library's integration runs
    // after it.
    if (m_integrateTransformsCallback) {
        (*m_integrateTransformsCallback)(this, timeStep);
        return;
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

}  // namespace physics
}  // namespace zarn
