/*
 * Tests a Bullet discrete world extended with callback slots around collision detection and
 * integration, and with its own rule for which bounding boxes get refreshed. The fixture owns the
 * world and its bodies and publishes its recorder through g_Recorder, where the free hook
 * functions log their names and sample contacts or the watched body. A test that installs all the
 * hooks must therefore choose the watched body before it steps. The bounding-box test calls
 * updateAabbs directly instead of stepping, and the last test needs no world.
 */
#include "zarn/physics/DynamicsWorld.h"

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btActionInterface.h>

#include <memory>
#include <string>
#include <vector>

#include "RawBodies.h"

namespace {

using physicstest::MakeBox;
using physicstest::RawBody;
using zarn::physics::DynamicsWorld;

using Calls = std::vector<std::string>;

// The hooks are plain function pointers: they report to the test through
// this one recorder.
struct HookRecorder {
    Calls calls;
    // Not owned. PostCollision, PreIntegrate, Integrate and PostIntegrate dereference it
    // unchecked, so it must be set before the first step with all hooks installed.
    btRigidBody* watched = nullptr;
    float velocityAfterCollision = 0.0f;
    float velocityBeforeIntegration = 0.0f;
    float yBeforeIntegration = 0.0f;
    float yAfterIntegration = 0.0f;
    // -1 is no possible count, so a hook that never ran can be told from one that saw zero
    // contacts.
    int contactsBeforeCollision = -1;
    int contactsAfterCollision = -1;
};
// Points at the live fixture's recorder, set in its constructor and reset in its destructor. The
// hooks don't test it for null, so they may run only while a fixture exists.
HookRecorder* g_Recorder = nullptr;

// Adds up contact points rather than manifolds: two bodies whose bounding boxes overlap can have a
// manifold that holds no points.
int ContactCount(btDynamicsWorld* world)
{
    int contacts = 0;
    btDispatcher* dispatcher = world->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
        contacts += dispatcher->getManifoldByIndexInternal(i)->getNumContacts();
    return contacts;
}

void PreTick(btDynamicsWorld*, btScalar)
{
    g_Recorder->calls.push_back("pre-tick");
}
void EndTick(btDynamicsWorld*, btScalar)
{
    g_Recorder->calls.push_back("end-tick");
}
void PreCollision(btDynamicsWorld* world, btScalar)
{
    g_Recorder->calls.push_back("pre-collision");
    g_Recorder->contactsBeforeCollision = ContactCount(world);
}
// The velocity is read after detection but before the solver, which is what lets the order test
// tell the two stages apart.
void PostCollision(btDynamicsWorld* world, btScalar)
{
    g_Recorder->calls.push_back("post-collision");
    g_Recorder->contactsAfterCollision = ContactCount(world);
    g_Recorder->velocityAfterCollision = g_Recorder->watched->getLinearVelocity().y();
}
void PreIntegrate(btDiscreteDynamicsWorld*, btScalar)
{
    g_Recorder->calls.push_back("pre-integrate");
    g_Recorder->velocityBeforeIntegration = g_Recorder->watched->getLinearVelocity().y();
    g_Recorder->yBeforeIntegration = g_Recorder->watched->getWorldTransform().getOrigin().y();
}
// Moves the watched body alone; with this hook installed, no other body is integrated. The new
// pose is first computed from the body's velocities over timeStep, leaving the body unchanged, and
// then stored. There is no swept-sphere clamping on this path.
void Integrate(btDiscreteDynamicsWorld*, btScalar timeStep)
{
    g_Recorder->calls.push_back("integrate");
    btTransform predicted;
    g_Recorder->watched->predictIntegratedTransform(timeStep, predicted);
    g_Recorder->watched->proceedToTransform(predicted);
}
void PostIntegrate(btDiscreteDynamicsWorld*, btScalar)
{
    g_Recorder->calls.push_back("post-integrate");
    g_Recorder->yAfterIntegration = g_Recorder->watched->getWorldTransform().getOrigin().y();
}

// Bullet updates actions inside each sub-step, after integration, so the logged "action" shows
// that the hooks leave that later stage in its place.
class RecordingAction : public btActionInterface {
public:
    void updateAction(btCollisionWorld*, btScalar) override { g_Recorder->calls.push_back("action"); }
    void debugDraw(btIDebugDraw*) override {}
};

class DynamicsWorldTest : public ::testing::Test {
protected:
    DynamicsWorldTest()
        : m_Dispatcher(&m_Configuration),
          m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
    {
        g_Recorder = &m_Recorder;
    }
    // m_Bodies is declared after m_World and is therefore destroyed before it. The bodies have to
    // leave the world here, while both still exist, or the world's own destructor would walk freed
    // bodies.
    ~DynamicsWorldTest() override
    {
        for (RawBody* body : m_Added)
            m_World.removeRigidBody(body->body.get());
        g_Recorder = nullptr;
    }

    // Moves the body to the heap, so the returned reference stays valid when later calls make
    // m_Bodies grow. The fixture keeps ownership until it is destroyed.
    RawBody& Add(RawBody body)
    {
        m_Bodies.push_back(std::unique_ptr<RawBody>(new RawBody(std::move(body))));
        m_World.addRigidBody(m_Bodies.back()->body.get());
        m_Added.push_back(m_Bodies.back().get());
        return *m_Bodies.back();
    }

    void InstallAllHooks()
    {
        // The last argument picks the slot: true is the callback before the sub-step's work, false
        // the one after it. Passing the same value twice would overwrite the first hook.
        m_World.setInternalTickCallback(&PreTick, nullptr, true);
        m_World.setInternalTickCallback(&EndTick, nullptr, false);
        m_World.m_preCollisionDetectionCallback = &PreCollision;
        m_World.m_postCollisionDetectionCallback = &PostCollision;
        m_World.m_preIntegrateTransformsCallback = &PreIntegrate;
        m_World.m_integrateTransformsCallback = &Integrate;
        m_World.m_postIntegrateTransformsCallback = &PostIntegrate;
    }

    HookRecorder m_Recorder;
    // Declaration order matters from here to m_World: the dispatcher takes the configuration's
    // address and the world takes all four, so they are built before it and destroyed after it.
    btDbvtBroadphase m_Broadphase;
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btSequentialImpulseConstraintSolver m_Solver;
    DynamicsWorld m_World;
    std::vector<std::unique_ptr<RawBody>> m_Bodies;
    // The bodies still in the world, which can be fewer than m_Bodies holds. A test that removes a
    // body itself must also drop it here.
    std::vector<RawBody*> m_Added;
};

TEST_F(DynamicsWorldTest, TheLibraryDefaultsHoldAndEverySlotStartsEmpty)
{
    EXPECT_FLOAT_EQ(m_World.getGravity().y(), -10.0f);
    EXPECT_EQ(m_World.m_preCollisionDetectionCallback, nullptr);
    EXPECT_EQ(m_World.m_postCollisionDetectionCallback, nullptr);
    EXPECT_EQ(m_World.m_preIntegrateTransformsCallback, nullptr);
    EXPECT_EQ(m_World.m_postIntegrateTransformsCallback, nullptr);
    EXPECT_EQ(m_World.m_integrateTransformsCallback, nullptr);
}

// A box sunk 1 cm into a static floor: its contact exists only after
// collision detection, and only the solver gives it a velocity (gravity
// and the push out of the floor).
TEST_F(DynamicsWorldTest, HooksRunOnceEachInTheStepsOrder)
{
    InstallAllHooks();
    RecordingAction action;
    m_World.addAction(&action);
    // Mass 0 makes the floor static. It spans y from -1 to 0, while the box below has its
    // underside at 0.49 - 0.5 = -0.01.
    Add(MakeBox(btVector3(5.0f, 0.5f, 5.0f), 0.0f, btVector3(0.0f, -0.5f, 0.0f)));
    RawBody& box = Add(MakeBox(btVector3(0.5f, 0.5f, 0.5f), 1.0f, btVector3(0.0f, 0.49f, 0.0f)));
    m_Recorder.watched = box.body.get();

    // The elapsed time equals the fixed step, so exactly one sub-step runs and each hook is
    // expected once in the log.
    m_World.stepSimulation(0.033f, 1, 0.033f);
    // The action is a local and the world outlives it, so it must be taken out before this
    // function returns.
    m_World.removeAction(&action);

    EXPECT_EQ(m_Recorder.calls, Calls({"pre-tick", "pre-collision", "post-collision", "pre-integrate", "integrate",
                                       "post-integrate", "action", "end-tick"}));
    EXPECT_EQ(m_Recorder.contactsBeforeCollision, 0);
    EXPECT_GT(m_Recorder.contactsAfterCollision, 0);
    EXPECT_EQ(m_Recorder.velocityAfterCollision, 0.0f);
    // Gravity alone would give -10 * 0.033 = -0.33, so a positive value shows that the contact was
    // solved before this hook ran.
    EXPECT_GT(m_Recorder.velocityBeforeIntegration, 0.0f);
    // Before integration the body is where the step began.
    EXPECT_FLOAT_EQ(m_Recorder.yBeforeIntegration, 0.49f);
    EXPECT_NE(m_Recorder.yAfterIntegration, m_Recorder.yBeforeIntegration);
}

TEST_F(DynamicsWorldTest, EachHookRunsOncePerSubStep)
{
    InstallAllHooks();
    RawBody& box = Add(MakeBox(btVector3(0.5f, 0.5f, 0.5f), 1.0f, btVector3(0.0f, 10.0f, 0.0f)));
    m_Recorder.watched = box.body.get();
    // 0.1 / 0.033 is a little over 3, so three whole sub-steps fit, under the limit of 4, and the
    // remainder of about 0.001 s is carried over.
    m_World.stepSimulation(0.1f, 4, 0.033f);
    int integrations = 0;
    for (const std::string& call : m_Recorder.calls)
        integrations += call == "integrate" ? 1 : 0;
    EXPECT_EQ(integrations, 3);
}

// The replacement hook takes over integration: a hook that does nothing
// leaves every body where it was, velocities solved all the same.
TEST_F(DynamicsWorldTest, TheReplacementHookReplacesTheLibrarysIntegration)
{
    m_World.m_integrateTransformsCallback = [](btDiscreteDynamicsWorld*, btScalar) {};
    RawBody& box = Add(MakeBox(btVector3(0.5f, 0.5f, 0.5f), 1.0f, btVector3(0.0f, 10.0f, 0.0f)));
    m_World.stepSimulation(0.033f, 1, 0.033f);
    EXPECT_FLOAT_EQ(box.body->getWorldTransform().getOrigin().y(), 10.0f);
    // One step of gravity leaves about -0.33 m/s although the position did not change.
    EXPECT_LT(box.body->getLinearVelocity().y(), 0.0f);
}

// With the slot empty the library integrates, its swept-sphere motion
// clamping included: a fast sphere-swept body stops short of a wall it
// would have passed through in one step.
TEST_F(DynamicsWorldTest, AnEmptyReplacementSlotLeavesTheLibrarysIntegrationWithMotionClamping)
{
    // Without gravity the body moves along x only, straight at the wall.
    m_World.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    Add(MakeBox(btVector3(0.05f, 5.0f, 5.0f), 0.0f, btVector3(5.0f, 0.0f, 0.0f)));
    RawBody& bullet = Add(MakeBox(btVector3(0.1f, 0.1f, 0.1f), 1.0f, btVector3(0.0f, 0.0f, 0.0f)));
    // 300 m/s over 0.033 s is 9.9 m, while the wall spans x from 4.95 to 5.05, so an unclamped
    // step would end far behind it.
    bullet.body->setLinearVelocity(btVector3(300.0f, 0.0f, 0.0f));
    // Bullet sweeps a body only if its motion in the step exceeds this threshold and its swept
    // radius is above zero; 9.9 m against 0.05 m qualifies.
    bullet.body->setCcdMotionThreshold(0.05f);
    bullet.body->setCcdSweptSphereRadius(0.1f);
    m_World.stepSimulation(0.033f, 1, 0.033f);
    EXPECT_LT(bullet.body->getWorldTransform().getOrigin().x(), 5.0f);
}

// The bounding-box rule, case by case: each body is moved 3 m along x
// without the library knowing, then the boxes are updated once.
TEST_F(DynamicsWorldTest, BoundingBoxesFollowTheMarkTheSwitchTheFilterAndTheActivation)
{
    // In these rows the mark or the update-all switch is enough by itself, even for a sleeping
    // body or group 0. Without them, group and mask must both be nonzero and the body must be
    // awake or kinematic. The sleeping kinematic body in group 2 is thus updated, but the awake
    // one in group 0 is not.
    const struct {
        const char* name;
        float mass;
        bool kinematic;
        int group;
        int mask;
        int activation;
        bool marked;
        bool updateAll;
        bool updated;
    } cases[] = {
        {"awake dynamic body", 1.0f, false, 1, -1, ACTIVE_TAG, false, false, true},
        {"sleeping dynamic body", 1.0f, false, 1, -1, ISLAND_SLEEPING, false, false, false},
        {"simulation-disabled body", 1.0f, false, 1, -1, DISABLE_SIMULATION, false, false, false},
        {"sleeping body, marked", 1.0f, false, 1, -1, ISLAND_SLEEPING, true, false, true},
        {"static body", 0.0f, false, 8, -1, ISLAND_SLEEPING, false, false, false},
        {"static body, marked", 0.0f, false, 8, -1, ISLAND_SLEEPING, true, false, true},
        {"static body, update-all switch", 0.0f, false, 8, -1, ISLAND_SLEEPING, false, true, true},
        {"sleeping kinematic body", 1.0f, true, 2, -1, ISLAND_SLEEPING, false, false, true},
        {"awake body in group 0", 1.0f, false, 0, -1, ACTIVE_TAG, false, false, false},
        {"awake body with mask 0", 1.0f, false, 1, 0, ACTIVE_TAG, false, false, false},
        {"kinematic body in group 0", 1.0f, true, 0, -1, ACTIVE_TAG, false, false, false},
        {"group 0, update-all switch", 1.0f, false, 0, -1, ACTIVE_TAG, false, true, true},
        {"group 0, marked", 1.0f, false, 0, -1, ACTIVE_TAG, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawBody& raw = Add(MakeBox(btVector3(0.5f, 0.5f, 0.5f), c.mass, btVector3(0.0f, 0.0f, 0.0f)));
        btRigidBody& body = *raw.body;
        if (c.kinematic)
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Written straight into the broadphase proxy, replacing the filter that addRigidBody
        // chose, so that updateAabbs sees the row's own values.
        body.getBroadphaseHandle()->m_collisionFilterGroup = c.group;
        body.getBroadphaseHandle()->m_collisionFilterMask = c.mask;
        body.forceActivationState(c.activation);
        // Both transforms: a moving body's box also spans its interpolation
        // transform.
        body.setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), btVector3(3.0f, 0.0f, 0.0f)));
        if (c.marked)
            zarn::physics::SetForceUpdateMark(body);
        // Set in every row because the world is shared; a true left over from an earlier row would
        // update every later box.
        m_World.setForceUpdateAllAabbs(c.updateAll);

        m_World.updateAabbs();

        // The box starts with its minimum near -0.5 and an update brings it near 2.5. The limits 2
        // and 0 leave room for the small margin Bullet adds.
        const float boxMinX = body.getBroadphaseHandle()->m_aabbMin.x();
        if (c.updated)
            EXPECT_GT(boxMinX, 2.0f);
        else
            EXPECT_LT(boxMinX, 0.0f);
        EXPECT_FALSE(zarn::physics::HasForceUpdateMark(body)) << "the update clears the mark";

        // The next row must find only its own body in the world. The entry in m_Added goes too, or
        // the destructor would remove this body a second time.
        m_World.removeRigidBody(&body);
        m_Added.pop_back();
    }
}

// The mark lives in the object's user index, where neither Bullet's default of -1 nor the 0 left
// by clearing may read as set. Clearing does not bring back the -1.
TEST(ForceUpdateMark, OnlyTheMarkValueCountsAsSet)
{
    btCollisionObject object;
    EXPECT_FALSE(zarn::physics::HasForceUpdateMark(object)) << "the library's default user index";
    zarn::physics::SetForceUpdateMark(object);
    EXPECT_TRUE(zarn::physics::HasForceUpdateMark(object));
    zarn::physics::ClearForceUpdateMark(object);
    EXPECT_FALSE(zarn::physics::HasForceUpdateMark(object));
    EXPECT_EQ(object.getUserIndex(), 0);
}

}  // namespace
