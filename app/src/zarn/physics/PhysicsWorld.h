#pragma once
// The one rigid-body world of a race or menu scene. It owns the physics
// library's objects, runs the game's hooks inside every library step, keeps
// the registry of rigid-body components living in the world, and turns the
// scene's variable frame time into library steps.
//
// Stepping: on the default path one library step per frame, of the
// smoothed frame time clamped to kMaxFrameSeconds and multiplied by the
// time scale. Reduced-physics devices run up to two, two-player races up to
// four fixed steps of the scaled fixed step per frame from the raw frame
// time (the library keeps the remainder for the next frame and drops what
// exceeds the maximum). A frame shorter than 1 ms, or a scaled fixed step
// shorter than 1 ms (time scale 0 pauses the world), does nothing at all.
//
// Inside each library step, in order: every body records its start-of-step
// transform, the library predicts motion and detects collisions, the
// collision event dispatcher reads the contacts, the solver runs, the
// pre-transform callbacks, the transform integrator, the post-transform
// callbacks. The callbacks get the step as whole milliseconds (ToTimestep).
//
// Ownership: the race scene makes one, holds it by shared pointer, and
// removes every body (RemoveRigidBodies) before it goes; the destructor
// removes whatever is left. A body leaves the library world only through
// RemoveRigidBody, which also drops its collision pairs, so nothing keeps a
// pointer to a body that is gone.
//
// Game thread only; no locks. The contact-added callback the constructor
// installs is a process-wide library global: the last world made owns it.

#include <cstdint>
#include <boost/function.hpp>

#include "general/math/SignalFilter.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/physics/DynamicsWorld.h"
#include "zarn/physics/FixedUpdateManager.h"
#include "zarn/physics/OBBCCDTransformIntegrator.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionObjectWrapper;
class btDbvtBroadphase;
class btDefaultCollisionConfiguration;
class btDynamicsWorld;
class btDiscreteDynamicsWorld;
class btManifoldPoint;
class btSequentialImpulseConstraintSolver;

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace physics {

class RigidBodyComponent;

class PhysicsWorld {
public:
    typedef qx::componentsold::component_ptr<RigidBodyComponent> RigidBodyPtr;

    static constexpr float kDefaultFixedStepSeconds = 0.033f;
    static constexpr float kMaxFrameSeconds = 0.067f;
    static constexpr float kMinStepSeconds = 0.001f;
    static constexpr float kDefaultGravity = -10.0f;
    static constexpr float kFrameFilterMilliseconds = 500.0f;
    static constexpr int kFixedSubSteps = 4;
    static constexpr int kReducedSubSteps = 2;
    static constexpr int kMaxPersistentManifolds = 1024;
    static constexpr int kMaxCollisionAlgorithms = 512;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // frameSeconds: this frame's time; a NaN or infinity is refused with a
    // log line and runs nothing.
    void StepSimulation(float frameSeconds);
    // Between races: time scale back to 1, and the next StepSimulation
    // refreshes the bounding boxes of all objects, static ones included.
    void Reset();

    // A step that is not finite and positive is refused with a log line.
    void SetFixedTimeStep(float seconds);
    float GetFixedTimeStep() const { return m_FixedTimeStep; }
    // Gravity along y; x and z are always 0. NaN is refused with a log line.
    void SetGravity(float y);
    float GetGravity() const;

    // Simulation speed factor, 1 by default; 0 pauses the world. A negative
    // or non-finite factor is refused with a log line.
    void SetTimeScale(float timeScale);
    float GetTimeScale() const { return m_TimeScale; }
    // Two-player races: up to four fixed sub-steps per frame.
    void SetUseFixedSubSteps(bool useFixedSubSteps) { m_UseFixedSubSteps = useFixedSubSteps; }
    bool IsUsingFixedSubSteps() const { return m_UseFixedSubSteps; }
    // Taken from the platform's device type at construction (types 1 to 4
    // are the slow devices); settable for tools and tests.
    void SetUseReducedPhysics(bool useReducedPhysics) { m_UseReducedPhysics = useReducedPhysics; }
    bool IsUsingReducedPhysics() const { return m_UseReducedPhysics; }

    // Registry. A body already registered, or an empty handle, is refused
    // with a log line. Removing a body that is not registered still takes
    // its library body out of the library world and tells the component.
    void AddRigidBody(const RigidBodyPtr& body);
    void RemoveRigidBody(const RigidBodyPtr& body);
    void RemoveRigidBodies();
    // Registers the bodies of the actor, then of its descendants, depth
    // first, each actor's own before its children's.
    void OnActorAddedToScene(qx::componentsold::Actor& actor);
    const orvostl::vector<RigidBodyPtr>& GetRigidBodies() const { return m_RigidBodies; }

    // Library objects added and removed by hand (tools, tests, bodies
    // without a component). Removal drops the object's collision pairs and
    // the event dispatcher's record of them.
    void AddCollisionObject(btCollisionObject* object);
    void RemoveCollisionObject(btCollisionObject* object);

    // After a body's broadphase group or mask changed: drops its current
    // pairs (so that exit events follow) and lets the broadphase find the
    // pairs the new filter allows on the next step.
    void RefreshCollisionFilter(btCollisionObject& object);

    // An empty callback is refused with a log line.
    void AddPreTransformUpdateCallback(boost::function<void(qx::Timestep const&)> callback, int priority);
    void AddPostTransformUpdateCallback(boost::function<void(qx::Timestep const&)> callback, int priority);

    // Debug lines: every registered body's swept-test box, twelve green
    // lines each, for bodies whose actor has a transform.
    void RenderCCDOBBs() const;

    DynamicsWorld* GetDynamicsWorld() const { return m_DynamicsWorld; }
    CollisionEventDispatcher& GetCollisionEventDispatcher() { return m_CollisionEventDispatcher; }
    FixedUpdateManager& GetFixedUpdateManager() { return m_FixedUpdateManager; }
    OBBCCDTransformIntegrator& GetCCDIntegrator() { return m_CCDIntegrator; }
    const SignalFilter& GetFrameTimeFilter() const { return m_FrameTimeFilter; }

    // A library step in whole milliseconds. Float seconds carry a
    // representation error (0.033f is 0.0329999998 s): rounding to whole
    // microseconds first keeps 0.033 s at 33 ms, and truncating after that
    // keeps 0.0165 s at 16 ms. A NaN or negative step gives 0.
    static qx::Timestep ToTimestep(float seconds);

    // The hooks installed in the library world. Each reads the world user
    // pointer first and does nothing when it is null.
    static void StartPhysicsStepCallback(btDynamicsWorld* world, float timeStep);
    static void PreIntegrateTransformsCallback(btDiscreteDynamicsWorld* world, float timeStep);
    static void IntegrateTransformsCallback(btDiscreteDynamicsWorld* world, float timeStep);
    static void PostIntegrateTransformsCallback(btDiscreteDynamicsWorld* world, float timeStep);
    // The library's global contact-added callback.
    static bool ContactAddedCallback(btManifoldPoint& point, const btCollisionObjectWrapper* object0, int partId0,
                                     int index0, const btCollisionObjectWrapper* object1, int partId1, int index1);

private:
    bool InternalFindRigidBody(const RigidBodyPtr& body, size_t& index) const;

    // Owned library objects, made in this order and destroyed in reverse
    // (the dynamics world before what it uses).
    btDbvtBroadphase* m_Broadphase;
    btDefaultCollisionConfiguration* m_CollisionConfiguration;
    btCollisionDispatcher* m_Dispatcher;
    btSequentialImpulseConstraintSolver* m_Solver;
    DynamicsWorld* m_DynamicsWorld;

    CollisionEventDispatcher m_CollisionEventDispatcher;
    FixedUpdateManager m_FixedUpdateManager;
    OBBCCDTransformIntegrator m_CCDIntegrator;

    float m_FixedTimeStep;
    orvostl::vector<RigidBodyPtr> m_RigidBodies;
    bool m_UseReducedPhysics;
    float m_TimeScale;
    bool m_UseFixedSubSteps;
    SignalFilter m_FrameTimeFilter;
};

// The post-collision-detection hook: the collision event dispatcher's
// update, which sees the step's contact manifolds before the solver.
void PostCollisionDetectionCallback(btDynamicsWorld* world, float timeStep);

}  // namespace physics
}  // namespace zarn
