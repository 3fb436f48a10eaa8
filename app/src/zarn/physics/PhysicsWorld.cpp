/*
 * Owns a Bullet dynamics world, chooses the length of each simulation step and supplies the
 * callbacks the library makes during it. StepSimulation turns frame time into one or more library
 * steps; inside them the static callbacks find their PhysicsWorld through the world's user info
 * and pass control to the fixed-update manager, the swept integrator and the collision event
 * dispatcher. ContactAddedCallback works on single contact points instead, rewriting normals,
 * positions and friction by the second object's collision group. The constructor must register the
 * user info before the first step, and the destructor takes the library objects down from the
 * world outwards.
 */
#include "zarn/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btMotionState.h>

#include "qx/Platform.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/ContactRules.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/physics/PhysicsAllocator.h"

namespace zarn {
namespace physics {

namespace {

qx::log::LogBuffer g_Trace("Physics/PhysicsWorld/trace", &qx::log::trace, true, false);
qx::log::LogBuffer g_Fatal("Physics/PhysicsWorld/fatal", &qx::log::fatal, true, true);
qx::log::LogBuffer g_Warn("Physics/PhysicsWorld/warn", &qx::log::warn, true, false);

// The library is handed no step shorter than a millisecond: a shorter one
// would give a zero Timestep to every fixed-update callback.
float InternalFloorStep(float seconds)
{
    // Zero and negative values pass through unchanged; a step of 0.0004 s is raised to the
    // minimum.
    return (seconds > 0.0f && seconds < PhysicsWorld::kMinStepSeconds) ? PhysicsWorld::kMinStepSeconds : seconds;
}

PhysicsWorld* InternalWorldOf(const btDynamicsWorld* world)
{
    // The cast relies on the constructor having stored a PhysicsWorld pointer as the user info.
    return world ? static_cast<PhysicsWorld*>(world->getWorldUserInfo()) : nullptr;
}

// The slow devices of the platform's device table.
bool InternalIsReducedPhysicsDevice()
{
    const int32_t type = qx::Platform::GetPlatform().GetDeviceType();
    return type >= 1 && type <= 4;
}

}  // namespace

PhysicsWorld::PhysicsWorld()
    : m_Broadphase(nullptr),
      m_CollisionConfiguration(nullptr),
      m_Dispatcher(nullptr),
      m_Solver(nullptr),
      m_DynamicsWorld(nullptr),
      m_FixedTimeStep(kDefaultFixedStepSeconds),
      m_UseReducedPhysics(false),
      m_TimeScale(1.0f),
      m_UseFixedSubSteps(false),
      m_FrameTimeFilter(SignalFilter::kSmoothstepAverage, kFrameFilterMilliseconds, kDefaultFixedStepSeconds)
{
    InstallPhysicsAllocator();

    m_Broadphase = new btDbvtBroadphase();
    btDefaultCollisionConstructionInfo info;
    // With null pools the configuration creates and owns its own, sized by the two limits below.
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_defaultMaxPersistentManifoldPoolSize = kMaxPersistentManifolds;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kMaxCollisionAlgorithms;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = 1;
    m_CollisionConfiguration = new btDefaultCollisionConfiguration(info);
    m_Dispatcher = new btCollisionDispatcher(m_CollisionConfiguration);
    m_Solver = new ContactSolver();
    m_DynamicsWorld = new DynamicsWorld(m_Dispatcher, m_Broadphase, m_Solver, m_CollisionConfiguration);

    m_DynamicsWorld->m_postCollisionDetectionCallback = &PostCollisionDetectionCallback;
    m_DynamicsWorld->m_preIntegrateTransformsCallback = &PreIntegrateTransformsCallback;
    m_DynamicsWorld->m_postIntegrateTransformsCallback = &PostIntegrateTransformsCallback;
    m_DynamicsWorld->m_integrateTransformsCallback = &IntegrateTransformsCallback;
    // Besides installing the tick callback, this stores the PhysicsWorld as the world's user info,
    // without which InternalWorldOf would return null and the callbacks above would do nothing.
    // The last argument asks for the call before each step, not after it.
    m_DynamicsWorld->setInternalTickCallback(&StartPhysicsStepCallback, this, true);

    m_UseReducedPhysics = InternalIsReducedPhysicsDevice();
    m_DynamicsWorld->setGravity(btVector3(0.0f, kDefaultGravity, 0.0f));
    m_CollisionEventDispatcher.SetDispatcher(m_Dispatcher);
    // This is one global of the library, shared by all worlds. The library calls it for contacts
    // where at least one object has the custom material callback flag.
    gContactAddedCallback = &PhysicsWorld::ContactAddedCallback;
}

PhysicsWorld::~PhysicsWorld()
{
    // The bodies come out while the library world still exists.
    RemoveRigidBodies();
    // The contact-added callback stays installed: it is static and reads
    // no world, and another world may still be stepping.
    m_CollisionEventDispatcher.SetDispatcher(nullptr);
    // The world goes first because its destructor still uses the broadphase and the dispatcher.
    // The configuration goes last because it owns the pools the dispatcher draws from.
    delete m_DynamicsWorld;
    delete m_Solver;
    delete m_Dispatcher;
    delete m_Broadphase;
    delete m_CollisionConfiguration;
}

void PhysicsWorld::StepSimulation(float frameSeconds)
{
    // A NaN compares false with the minimum, so the test that follows would let it through.
    QX_FAIL_NOT_FINITE(g_Warn, frameSeconds);
    if (frameSeconds < kMinStepSeconds)
        return;
    // A time scale of 0 ends here, which pauses the simulation; the filter below is not fed during
    // the pause.
    const float scaledFixedStep = m_TimeScale * m_FixedTimeStep;
    if (scaledFixedStep < kMinStepSeconds)
        return;

    // The filter is fed in every mode, though the fixed and reduced modes do not use its result,
    // so it is up to date if the mode changes.
    m_FrameTimeFilter.SetTargetValue(frameSeconds);
    m_FrameTimeFilter.Update(ToTimestep(frameSeconds).GetMilliseconds());
    const float clamped = std::min(m_FrameTimeFilter.GetFilteredValue(), kMaxFrameSeconds);

    float timeStep = 0.0f;
    float fixedStep = 0.0f;
    int maxSubSteps = 1;
    // In the fixed and reduced modes the library accumulates the raw frame time, runs whole fixed
    // steps from it and drops those beyond the sub-step limit.
    if (m_UseFixedSubSteps) {
        timeStep = frameSeconds;
        maxSubSteps = kFixedSubSteps;
        fixedStep = scaledFixedStep;
    } else if (m_UseReducedPhysics) {
        timeStep = frameSeconds;
        maxSubSteps = kReducedSubSteps;
        fixedStep = scaledFixedStep;
    } else {
        // Equal step lengths and a limit of one sub-step make the library take a single step as
        // long as the smoothed frame. A smoothed frame of 0.02 s at a time scale of 0.5 gives 0.01
        // s for both.
        timeStep = clamped * m_TimeScale;
        fixedStep = timeStep;
    }
    m_DynamicsWorld->stepSimulation(InternalFloorStep(timeStep), maxSubSteps, InternalFloorStep(fixedStep));
    // Undoes the request made by Reset: from the next step on, inactive bodies no longer have
    // their bounding boxes refreshed.
    m_DynamicsWorld->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::Reset()
{
    // The fixed step, gravity and frame-time filter keep their values. Forcing the boxes makes the
    // next step refresh sleeping bodies too, which may have been moved by hand.
    m_TimeScale = 1.0f;
    m_DynamicsWorld->setForceUpdateAllAabbs(true);
}

void PhysicsWorld::SetFixedTimeStep(float seconds)
{
    QX_FAIL_NOT_FINITE(g_Warn, seconds);
    QX_FAIL_COND(seconds <= 0.0f, g_Warn, "fixed step " << seconds);
    m_FixedTimeStep = seconds;
}

void PhysicsWorld::SetGravity(float y)
{
    QX_FAIL_NOT_FINITE(g_Warn, y);
    // The library also passes the new gravity to active bodies already in the world, unless they
    // opt out of world gravity; sleeping ones keep their old value.
    m_DynamicsWorld->setGravity(btVector3(0.0f, y, 0.0f));
}

float PhysicsWorld::GetGravity() const
{
    return m_DynamicsWorld->getGravity().y();
}

void PhysicsWorld::SetTimeScale(float timeScale)
{
    QX_FAIL_NOT_FINITE(g_Warn, timeScale);
    // Zero is accepted, unlike in SetFixedTimeStep, because StepSimulation treats it as a pause.
    QX_FAIL_COND(timeScale < 0.0f, g_Warn, "time scale " << timeScale);
    m_TimeScale = timeScale;
}

void PhysicsWorld::AddPreTransformUpdateCallback(boost::function<void(qx::Timestep const&)> callback, int priority)
{
    // These run inside the library's step, so a frame split into several sub-steps can call them
    // several times.
    m_FixedUpdateManager.AddPreTransformUpdateCallback(callback, priority);
}

void PhysicsWorld::AddPostTransformUpdateCallback(boost::function<void(qx::Timestep const&)> callback, int priority)
{
    m_FixedUpdateManager.AddPostTransformUpdateCallback(callback, priority);
}

qx::Timestep PhysicsWorld::ToTimestep(float seconds)
{
    // Written as a negation so that NaN also gives zero.
    if (!(seconds > 0.0f))
        return qx::Timestep(0);
    // Past about 24 days of step the count no longer fits.
    const double microseconds = std::round(static_cast<double>(seconds) * 1.0e6);
    // Rounding to microseconds first absorbs float error before the floor: 0.005f is slightly
    // below 5 ms and would floor to 4, but rounds to 5000 microseconds and gives 5. A true
    // fraction is still cut, so 0.0167 s gives 16.
    const double milliseconds = std::floor(microseconds / 1000.0);
    // The limit is tested before the cast because converting an out-of-range double to an integer
    // is undefined; infinity ends here too.
    if (milliseconds >= 2147483647.0)
        return qx::Timestep(2147483647);
    return qx::Timestep(static_cast<int32_t>(milliseconds));
}

void PhysicsWorld::PreIntegrateTransformsCallback(btDiscreteDynamicsWorld* world, float timeStep)
{
    PhysicsWorld* self = InternalWorldOf(world);
    if (self)
        self->m_FixedUpdateManager.NotifyPreTransformUpdateCallbacks(ToTimestep(timeStep));
}

void PhysicsWorld::IntegrateTransformsCallback(btDiscreteDynamicsWorld* world, float timeStep)
{
    // The integrator moves nothing for a zero Timestep, which is one reason StepSimulation raises
    // very short steps to the minimum.
    PhysicsWorld* self = InternalWorldOf(world);
    if (self)
        self->m_CCDIntegrator.Update(world, ToTimestep(timeStep));
}

void PhysicsWorld::PostIntegrateTransformsCallback(btDiscreteDynamicsWorld* world, float timeStep)
{
    PhysicsWorld* self = InternalWorldOf(world);
    if (self)
        self->m_FixedUpdateManager.NotifyPostTransformUpdateCallbacks(ToTimestep(timeStep));
}

bool PhysicsWorld::ContactAddedCallback(btManifoldPoint& point, const btCollisionObjectWrapper* object0,
                                        int /*partId0*/, int /*index0*/, const btCollisionObjectWrapper* object1,
                                        int /*partId1*/, int /*index1*/)
{
    // Contacts between two bodies keep this friction; the wall, ground and prop branches below
    // replace it.
    point.m_combinedFriction = kDefaultContactFriction;
    const btCollisionObject* first = object0->getCollisionObject();
    const btCollisionObject* second = object1->getCollisionObject();
    const btBroadphaseProxy* proxy = second->getBroadphaseHandle();
    // The second object alone decides the rule. Groups are compared for equality, not as bit
    // masks, so an object with additional group bits matches none of the branches.
    const int group = proxy ? proxy->m_collisionFilterGroup : 0;
    // The wall and ground rules need the triangle the library is colliding
    // against; anything else keeps the library's normal.
    const bool onTriangle = object1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;

    // At an edge shared by two triangles the library's normal can tilt away from the surface, so
    // the triangle's own normal is used.
    if (group == kWallGroup) {
        if (onTriangle)
            point.m_normalWorldOnB = GetTriangleNormal(*object1);
        point.m_contactPointFlags &= ~kContactAtBodyCentre;
        const ContactTuning& tuning = GetContactTuning();
        if (!tuning.projectWallContacts) {
            point.m_contactPointFlags |= kContactAtBodyCentre;
        } else {
            // The motion state's transform, where the body has one, replaces the collision
            // object's.
            btTransform transform = first->getWorldTransform();
            const btRigidBody* body = btRigidBody::upcast(first);
            if (body && body->getMotionState())
                body->getMotionState()->getWorldTransform(transform);
            const btMatrix3x3& basis = transform.getBasis();
            btVector3 local = point.m_localPointA;
            // The point is scaled along the body's own Z axis, then flattened in world space to
            // the height of the body's origin, so a horizontal push there has no vertical lever
            // arm to roll or pitch the body. For an unrotated body and a scale of 0.5, (1, 0.5, 2)
            // becomes (1, 0, 1).
            local.setZ(local.z() * tuning.wallContactLongitudinalScale);
            btVector3 level = basis * local;
            level.setY(0.0f);
            local = basis.inverse() * level;
            local.setW(0.0f);
            point.m_localPointA = local;
            btVector3 world = basis * local + transform.getOrigin();
            world.setW(0.0f);
            point.m_localPointB = world;
        }
        point.m_combinedRestitution = 0.0f;
        point.m_combinedFriction = 0.0f;
        return false;
    }
    if (group == kGroundGroup) {
        if (onTriangle) {
            btVector3 normal = GetTriangleNormal(*object1);
            // The triangle's winding may make its normal point down; ground has to push up, so (0,
            // -1, 0) becomes (0, 1, 0).
            if (normal.y() < 0.0f)
                normal = -normal;
            normal.setW(0.0f);
            point.m_normalWorldOnB = normal;
        }
        // The normal may have changed, so the point on the ground is derived again from the point
        // on the body. With that point at height -0.1, a distance of -0.1 and an upward normal, it
        // lands at height 0.
        btVector3 onB = point.m_positionWorldOnA - point.m_distance1 * point.m_normalWorldOnB;
        onB.setW(0.0f);
        point.m_positionWorldOnB = onB;
        const btTransform& transform = object1->getWorldTransform();
        // The transpose inverts a pure rotation. The local point must agree with the world one
        // because the library recomputes world positions from local points when it refreshes a
        // persistent contact.
        btVector3 local = transform.getBasis().transpose() * (onB - transform.getOrigin());
        local.setW(0.0f);
        point.m_localPointB = local;
        point.m_combinedFriction = 1.0f;
        return false;
    }
    if (group == kPropGroup) {
        point.m_combinedFriction = 0.0f;
        point.m_combinedRestitution = GetContactTuning().propRestitution;
        return false;
    }

    RigidBodyComponent* bodyA = static_cast<RigidBodyComponent*>(first->getUserPointer());
    RigidBodyComponent* bodyB = static_cast<RigidBodyComponent*>(second->getUserPointer());
    if (!bodyA || !bodyB)
        return false;
    // Both states are read before either body is notified, so a change made inside a notification
    // cannot affect the flags of this contact.
    const DriverOverdrive driverA = GetDriverOverdrive(bodyA);
    const DriverOverdrive driverB = GetDriverOverdrive(bodyB);
    const bool againstDrivers = debug::Tweaks::GetInstance()->m_CollisionsOverdriveContactAgainstCars;
    bodyA->NotifyCollisionCallback(RigidBodyComponent::BodyHandle(bodyB));
    // With A on, B without a driver sets the flag, B off sets it if the tweak allows, and B on
    // never does.
    if (driverA == DriverOverdrive::kOn &&
        (driverB == DriverOverdrive::kNoDriver || (driverB == DriverOverdrive::kOff && againstDrivers)))
        point.m_contactPointFlags |= kContactFactorsFirstSide;
    bodyB->NotifyCollisionCallback(RigidBodyComponent::BodyHandle(bodyA));
    // The mirror case needs B on and A not on, so one call adds at most one of the two flags.
    if (driverB == DriverOverdrive::kOn &&
        (driverA == DriverOverdrive::kNoDriver || (driverA == DriverOverdrive::kOff && againstDrivers)))
        point.m_contactPointFlags |= kContactFactorsSecondSide;
    return false;
}

void PostCollisionDetectionCallback(btDynamicsWorld* world, float /*timeStep*/)
{
    // Runs once the contacts of the step have been gathered, so the event dispatcher sees the
    // current ones.
    PhysicsWorld* self = InternalWorldOf(world);
    if (self)
        self->GetCollisionEventDispatcher().Update();
}

}  // namespace physics
}  // namespace zarn
