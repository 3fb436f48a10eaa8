#pragma once
// The library's discrete dynamics world with the game's hook points inside
// every single step, a replaceable transform integration, and the game's
// rule for which bounding boxes to refresh before collision detection.
//
// One library step runs: pre-tick callback, predict unconstrained motion,
// pre-collision hook, collision detection and islands, post-collision
// hook, solver, pre-integrate hook, transform integration (or the
// replacement hook), post-integrate hook, actions and activation states,
// end-of-tick callback. An empty slot is skipped, so with every slot empty
// the world behaves as the library's own.
//
// Bounding boxes: an object with its force-update mark set has its box
// refreshed (and the mark cleared); otherwise every box is refreshed while
// the update-all switch (setForceUpdateAllAabbs) is on; otherwise a box is
// refreshed only for an object whose broadphase group and mask are both
// non-zero and that is awake or kinematic. Group 0 therefore parks a body:
// it neither moves its box nor finds new pairs.
//
// Game thread only; no locks.

#include <cstdint>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <LinearMath/btScalar.h>

#ifdef BT_USE_DOUBLE_PRECISION
#error "the physics layer is built for the single-precision physics library"
#endif

class btCollisionObject;

namespace zarn {
namespace physics {

// The force-update mark lives in the collision object's user index: 1 is
// set, anything else (0 at creation, the library's default -1) is clear.
constexpr int kForceUpdateMark = 1;
void SetForceUpdateMark(btCollisionObject& object);
void ClearForceUpdateMark(btCollisionObject& object);
bool HasForceUpdateMark(const btCollisionObject& object);

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    typedef void (*DynamicsWorldCallback)(btDynamicsWorld* world, btScalar timeStep);
    typedef void (*DiscreteWorldCallback)(btDiscreteDynamicsWorld* world, btScalar timeStep);

    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* pairCache, btConstraintSolver* constraintSolver,
                  btCollisionConfiguration* collisionConfiguration);
    ~DynamicsWorld() override;

    void updateAabbs() override;

    // After the dispatch information is set up, before collision detection.
    DynamicsWorldCallback m_preCollisionDetectionCallback = nullptr;
    // After collision detection and the islands, before the solver.
    DynamicsWorldCallback m_postCollisionDetectionCallback = nullptr;
    // After the solver, before transform integration.
    DiscreteWorldCallback m_preIntegrateTransformsCallback = nullptr;
    // After transform integration, before the actions.
    DiscreteWorldCallback m_postIntegrateTransformsCallback = nullptr;
    // Instead of the library's transform integration, when set.
    DiscreteWorldCallback m_integrateTransformsCallback = nullptr;

protected:
    void internalSingleStepSimulation(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;
};

}  // namespace physics
}  // namespace zarn
