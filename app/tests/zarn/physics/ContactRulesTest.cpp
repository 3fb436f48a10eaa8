/*
 * Checks how the contact rules rewrite friction, restitution, normals and marks on Bullet's
 * contact points, and what this does to the motion of cars. The base fixture puts raw bodies
 * straight into the dynamics world, where their collision groups choose the rule; tests step the
 * world and then read the points of all manifolds. A derived fixture ties two bodies to components
 * through their user pointers, so that callbacks and the overdrive query can tell them apart.
 * Tuning, tweaks and the query are shared by the whole process and must be put back. Bodies must
 * leave the world before their owners are freed.
 */
#include "zarn/physics/ContactRules.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <cmath>
#include <memory>
#include <vector>

#include "RawBodies.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace {

using physicstest::MakeBox;
using physicstest::RawBody;
using zarn::physics::DriverOverdrive;
using zarn::physics::PhysicsWorld;
using zarn::physics::RigidBodyComponent;

// A weightless world of raw bodies in chosen groups, each asking for the
// contact callback as the game's bodies do. Restores the tuning it changes.
class ContactRules : public ::testing::Test {
protected:
    // A copy of the factors by value, taken before a test can change them; the destructor writes
    // it back.
    ContactRules() : m_Factors(zarn::debug::Tweaks::GetInstance()->m_CollisionsOverdriveContact)
    {
        m_World.SetUseReducedPhysics(false);
        m_World.SetGravity(0.0f);
    }
    ~ContactRules() override
    {
        // The components a test pointed its bodies at are gone by now (test
        // locals, members of a derived fixture): removal must not reach them.
        for (btRigidBody* body : m_Added) {
            body->setUserPointer(nullptr);
            m_World.RemoveCollisionObject(body);
        }
        zarn::debug::Tweaks::GetInstance()->m_CollisionsOverdriveContact = m_Factors;
        // A test's query captures its fixture, so an empty one replaces it before a later contact
        // could call into a destroyed object.
        zarn::physics::SetDriverOverdriveQuery(zarn::physics::DriverOverdriveQuery());
    }

    // Adds a body that the caller keeps alive, with a mask of -1 so that it meets every group.
    // m_Added only notes it for removal.
    btRigidBody& Add(btRigidBody& body, int group)
    {
        // Bullet calls the contact-added callback only when one of the two bodies has this flag.
        // Without it the contacts would keep the library's own values.
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        // A body that fell asleep would no longer be simulated while a test is still stepping.
        body.setActivationState(DISABLE_DEACTIVATION);
        m_World.GetDynamicsWorld()->addRigidBody(&body, group, -1);
        m_Added.push_back(&body);
        return body;
    }
    btRigidBody& AddBox(RawBody box, int group)
    {
        // Each box lives on the heap, so the returned body reference stays valid while the vector
        // grows.
        m_Boxes.push_back(std::unique_ptr<RawBody>(new RawBody(std::move(box))));
        return Add(*m_Boxes.back()->body, group);
    }
    // A static mesh of the triangles given as nine floats each.
    btRigidBody& AddMesh(const std::vector<float>& xyz, int group)
    {
        std::unique_ptr<physicstest::GroundMesh> mesh(new physicstest::GroundMesh());
        // Vertices are not shared: each three floats make a vertex with the next free index, so 18
        // floats give 6 vertices and 2 triangles. Leftover floats at the end are ignored.
        for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
            mesh->vertices.push_back(btVector3(xyz[i], xyz[i + 1], xyz[i + 2]));
            mesh->indices.push_back(static_cast<int>(mesh->indices.size()));
        }
        // The library's array reads the mesh's own vectors and doesn't copy them. They must be
        // complete by now and must not grow later. The vertex stride is the size of a btVector3,
        // which is larger than three floats.
        mesh->triangles.reset(new btTriangleIndexVertexArray(
            mesh->GetTriangleCount(), mesh->indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(mesh->vertices.size()), &mesh->vertices[0][0], static_cast<int>(sizeof(btVector3))));
        mesh->shape.reset(new btBvhTriangleMeshShape(mesh->triangles.get(), true));
        mesh->motionState.reset(new btDefaultMotionState());
        // Zero mass makes the body static.
        mesh->body.reset(new btRigidBody(
            btRigidBody::btRigidBodyConstructionInfo(0.0f, mesh->motionState.get(), mesh->shape.get())));
        m_Meshes.push_back(std::move(mesh));
        return Add(*m_Meshes.back()->body, group);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            m_World.StepSimulation(0.033f);
    }
    // Copies the points of every manifold in the world, so the result survives later steps but
    // doesn't say which pair a point came from.
    std::vector<btManifoldPoint> Points() const
    {
        std::vector<btManifoldPoint> points;
        btDispatcher* dispatcher = m_World.GetDynamicsWorld()->getDispatcher();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
            btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
            for (int j = 0; j < manifold->getNumContacts(); ++j)
                points.push_back(manifold->getContactPoint(j));
        }
        return points;
    }

    PhysicsWorld m_World;
    zarn::debug::ContactFactors m_Factors;
    std::vector<std::unique_ptr<RawBody>> m_Boxes;
    std::vector<std::unique_ptr<physicstest::GroundMesh>> m_Meshes;
    // Not owning. A test that frees m_Boxes itself must first remove these bodies and clear this
    // list, or the destructor would remove freed bodies.
    std::vector<btRigidBody*> m_Added;
};

// Either winding of the road triangle pushes the car up.
TEST_F(ContactRules, GroundContactsPushAlongTheFaceUpwardsWithFullGrip)
{
    m_World.SetGravity(-10.0f);
    const std::vector<float> windings[] = {
        {-10, 0, -10, 10, 0, -10, -10, 0, 10, 10, 0, -10, 10, 0, 10, -10, 0, 10},
        {-10, 0, -10, -10, 0, 10, 10, 0, -10, 10, 0, -10, -10, 0, 10, 10, 0, 10},
    };
    for (const std::vector<float>& triangles : windings) {
        SCOPED_TRACE(&triangles == &windings[0] ? "counter-clockwise from above" : "clockwise from above");
        AddMesh(triangles, zarn::physics::kGroundGroup);
        // The box bottom starts at 0.55 - 0.5 = 0.05 above the road. Falling that far at 10 takes
        // about 0.1 s, so the 0.33 s of ten steps is enough to land.
        btRigidBody& car =
            AddBox(MakeBox(btVector3(1.0f, 0.5f, 2.0f), 1.0f, btVector3(0.3f, 0.55f, 0.2f)), zarn::physics::kDriverCarGroup);
        // A bouncy car, so that the zero restitution below can come only from the ground rule.
        car.setRestitution(0.5f);
        Steps(10);
        const std::vector<btManifoldPoint> points = Points();
        ASSERT_FALSE(points.empty());
        for (const btManifoldPoint& point : points) {
            EXPECT_FLOAT_EQ(0.0f, point.m_normalWorldOnB.x());
            EXPECT_FLOAT_EQ(1.0f, point.m_normalWorldOnB.y());
            EXPECT_FLOAT_EQ(0.0f, point.m_normalWorldOnB.z());
            EXPECT_FLOAT_EQ(1.0f, point.m_combinedFriction);
            EXPECT_FLOAT_EQ(0.0f, point.m_combinedRestitution);
            // With the normal straight up, the two points may differ in height only by the
            // distance. This fails if the normal was changed without moving the ground point to
            // match.
            EXPECT_NEAR(point.m_positionWorldOnA.y() - point.m_distance1, point.m_positionWorldOnB.y(), 1e-5f);
        }
        EXPECT_NEAR(0.5f, car.getWorldTransform().getOrigin().y(), 0.05f);
        // Takes the first road away before the second is laid in the same plane, so that the
        // points of the next round belong to one winding only.
        for (btRigidBody* body : m_Added)
            m_World.RemoveCollisionObject(body);
        m_Added.clear();
    }
}

// A prop passed second loses its grip and calls no collision callback.
TEST_F(ContactRules, PropsPassedSecondTakeTheTunedRestitution)
{
    RigidBodyComponent car;
    RigidBodyComponent cone;
    int calls = 0;
    car.SetCollisionCallback([&calls](const RigidBodyComponent::BodyHandle&) { ++calls; });
    cone.SetCollisionCallback([&calls](const RigidBodyComponent::BodyHandle&) { ++calls; });
    // Shared tuning, set for these two steps only. It is put back before the assertions, one of
    // which can end the test early.
    zarn::physics::GetContactTuning().propRestitution = 0.25f;
    // The faces start 0.04 apart and the car covers about 0.1 in a step, so the contact comes
    // within two steps.
    btRigidBody& carBody =
        AddBox(MakeBox(btVector3(0.5f, 0.5f, 1.0f), 1.0f, btVector3(-0.52f, 0, 0)), zarn::physics::kDriverCarGroup);
    btRigidBody& coneBody =
        AddBox(MakeBox(btVector3(0.5f, 0.5f, 0.5f), 0.1f, btVector3(0.52f, 0, 0)), zarn::physics::kPropGroup);
    carBody.setUserPointer(&car);
    coneBody.setUserPointer(&cone);
    carBody.setLinearVelocity(btVector3(3.0f, 0, 0));
    Steps(2);
    zarn::physics::GetContactTuning().propRestitution = 0.0f;
    bool propSecond = false;
    bool touched = false;
    btDispatcher* dispatcher = m_World.GetDynamicsWorld()->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        touched = touched || manifold->getNumContacts() > 0;
        // The library decides which body comes first in a manifold, and the prop rule depends on
        // that, so the test notes the order it got and accepts either.
        propSecond = propSecond || (manifold->getBody1() == &coneBody && manifold->getNumContacts() > 0);
        for (int j = 0; manifold->getBody1() == &coneBody && j < manifold->getNumContacts(); ++j) {
            EXPECT_FLOAT_EQ(0.0f, manifold->getContactPoint(j).m_combinedFriction);
            EXPECT_FLOAT_EQ(0.25f, manifold->getContactPoint(j).m_combinedRestitution);
        }
    }
    ASSERT_TRUE(touched);
    if (propSecond) {
        EXPECT_EQ(0, calls);
    } else {
        // The library put the cone first: the default rules apply.
        EXPECT_GT(calls, 0);
    }
}

// A car at 30 degrees whose corner hits a wall: a marked contact acts at
// the car's centre and gives no spin; the same wall outside the wall
// group spins the car.
TEST_F(ContactRules, WallContactsLoseGripAndActAtTheCarsCentre)
{
    // Two triangles in the plane x = 0.95, faces towards -x.
    const std::vector<float> wall = {0.95f, -5, -5, 0.95f, 5, -5, 0.95f, -5, 5,
                                     0.95f, 5,  -5, 0.95f, 5, 5,  0.95f, -5, 5};
    // Indexed by marked: 0 for the ordinary wall, 1 for the one in the wall group.
    float spin[2] = {};
    for (int marked = 0; marked < 2; ++marked) {
        SCOPED_TRACE(marked ? "wall group" : "other group");
        AddMesh(wall, marked ? zarn::physics::kWallGroup : 32);
        btRigidBody& car = AddBox(MakeBox(btVector3(0.5f, 0.5f, 1.0f), 1.0f, btVector3(-0.05f, 0.0f, 0.0f)),
                                  zarn::physics::kDriverCarGroup);
        btTransform start = car.getWorldTransform();
        // 0.5235988 radians is 30 degrees. Turned so, the box reaches 0.5 * cos 30 + 1 * sin 30 =
        // 0.933 in x, so its corner starts at 0.883, just short of the wall at 0.95.
        start.setRotation(btQuaternion(btVector3(0, 1, 0), 0.5235988f));
        car.setWorldTransform(start);
        car.getMotionState()->setWorldTransform(start);
        car.setLinearVelocity(btVector3(5.0f, 0.0f, 0.0f));
        bool touched = false;
        // Stops at the first step with a contact, so that the points are read as the rule left
        // them and not after a long slide.
        for (int i = 0; i < 10 && !touched; ++i) {
            Steps(1);
            for (const btManifoldPoint& point : Points()) {
                touched = true;
                EXPECT_FLOAT_EQ(marked ? 0.0f : 0.05f, point.m_combinedFriction);
                if (marked) {
                    EXPECT_FLOAT_EQ(0.0f, point.m_combinedRestitution);
                    EXPECT_NE(0, point.m_contactPointFlags & zarn::physics::kContactAtBodyCentre);
                    // The normal points out of the wall, back at the car.
                    EXPECT_FLOAT_EQ(-1.0f, point.m_normalWorldOnB.x());
                } else {
                    EXPECT_EQ(0, point.m_contactPointFlags & zarn::physics::kContactAtBodyCentre);
                }
            }
        }
        ASSERT_TRUE(touched);
        // Two more steps give the solver time to turn the contact into spin, or into none.
        Steps(2);
        spin[marked] = std::fabs(car.getAngularVelocity().y());
        if (marked) {
            // Losing grip must not mean losing the wall: the car came in at 5 and has to be all
            // but stopped.
            EXPECT_LT(car.getLinearVelocity().x(), 1.0f);
        }
        for (btRigidBody* body : m_Added)
            m_World.RemoveCollisionObject(body);
        m_Added.clear();
    }
    EXPECT_GT(spin[0], 0.5f);
    EXPECT_LT(spin[1], 0.01f);
}

// Projected instead of marked: the car's contact point moves to the
// height of its centre.
TEST_F(ContactRules, ProjectedWallContactsSitAtTheCarsCentreHeight)
{
    const std::vector<float> wall = {0.95f, -5, -5, 0.95f, 5, -5, 0.95f, -5, 5,
                                     0.95f, 5,  -5, 0.95f, 5, 5,  0.95f, -5, 5};
    // Shared by all tests, so it is turned off again right after the steps and before any
    // assertion can leave the test.
    zarn::physics::GetContactTuning().projectWallContacts = true;
    AddMesh(wall, zarn::physics::kWallGroup);
    btRigidBody& car =
        AddBox(MakeBox(btVector3(0.5f, 0.5f, 1.0f), 1.0f, btVector3(0.2f, 0.0f, 0.0f)), zarn::physics::kDriverCarGroup);
    car.setLinearVelocity(btVector3(2.0f, 0.0f, 0.0f));
    // The front face starts at 0.7 and gains about 0.066 a step, so it meets the wall at 0.95
    // after about four of the eight steps.
    Steps(8);
    zarn::physics::GetContactTuning().projectWallContacts = false;
    const std::vector<btManifoldPoint> points = Points();
    ASSERT_FALSE(points.empty());
    for (const btManifoldPoint& point : points) {
        EXPECT_EQ(0, point.m_contactPointFlags & zarn::physics::kContactAtBodyCentre);
        // Turned into world axes but not moved, the local point is the offset from the car's
        // centre, and its height must be zero.
        EXPECT_NEAR(0.0f, (car.getWorldTransform().getBasis() * point.m_localPointA).y(), 1e-5f);
        // The box reaches 1 along z, yet the contact may lie no more than 0.3 from the centre.
        EXPECT_LE(std::fabs(point.m_localPointA.z()), 0.3f + 1e-4f);
        EXPECT_FLOAT_EQ(0.0f, point.m_combinedFriction);
    }
}

// Two cars meeting head on; the first runs overdrive when asked to.
class CarContacts : public ContactRules {
protected:
    // Runs one collision from start to contact and leaves the results in the members. It may be
    // called again in the same test once the bodies of the last run are out of the world.
    void Collide(DriverOverdrive a, DriverOverdrive b)
    {
        m_A.SetCollisionCallback([this](const RigidBodyComponent::BodyHandle& other) {
            m_Calls.push_back(&m_A);
            EXPECT_EQ(&m_B, other.get());
        });
        m_B.SetCollisionCallback([this](const RigidBodyComponent::BodyHandle& other) {
            m_Calls.push_back(&m_B);
            EXPECT_EQ(&m_A, other.get());
        });
        // The modes are captured by value because the query stays installed after this call
        // returns. Any body but these two counts as having no driver.
        zarn::physics::SetDriverOverdriveQuery([this, a, b](const RigidBodyComponent* body) {
            return body == &m_A ? a : body == &m_B ? b : DriverOverdrive::kNoDriver;
        });
        btRigidBody& carA = AddBox(MakeBox(btVector3(0.5f, 0.5f, 1.0f), 1.0f, btVector3(-0.52f, 0, 0)),
                                   zarn::physics::kDriverCarGroup);
        btRigidBody& carB = AddBox(MakeBox(btVector3(0.5f, 0.5f, 1.0f), 1.0f, btVector3(0.52f, 0, 0)),
                                   zarn::physics::kTrafficCarGroup);
        carA.setUserPointer(&m_A);
        carB.setUserPointer(&m_B);
        // Allows turning about y only. The uneven value also shows whether a contact puts the
        // factor back or resets it to all ones.
        carA.setAngularFactor(btVector3(0.0f, 1.0f, 0.0f));
        carA.setLinearVelocity(btVector3(5.0f, 0, 0));
        // Noted before the steps, to be compared with the car's values after the contact.
        m_InverseMass = carA.getInvMass();
        m_InverseInertia = carA.getInvInertiaDiagLocal();
        m_Gravity = carA.getGravity();
        // The 0.04 gap closes in the first step, since a speed of 5 covers 0.165.
        Steps(2);
        m_VelocityB = carB.getLinearVelocity().x();
        m_CarA = &carA;
    }

    RigidBodyComponent m_A;
    RigidBodyComponent m_B;
    std::vector<RigidBodyComponent*> m_Calls;
    btRigidBody* m_CarA = nullptr;
    float m_InverseMass = 0.0f;
    btVector3 m_InverseInertia;
    btVector3 m_Gravity;
    float m_VelocityB = 0.0f;
};

TEST_F(CarContacts, CarsNotifyBothCallbacksAndKeepAGlancingGrip)
{
    Collide(DriverOverdrive::kOff, DriverOverdrive::kNoDriver);
    const std::vector<btManifoldPoint> points = Points();
    ASSERT_FALSE(points.empty());
    for (const btManifoldPoint& point : points) {
        EXPECT_FLOAT_EQ(0.05f, point.m_combinedFriction);
        EXPECT_EQ(0, point.m_contactPointFlags & (zarn::physics::kContactFactorsFirstSide |
                                                  zarn::physics::kContactFactorsSecondSide));
    }
    ASSERT_GE(m_Calls.size(), 2u);
    // Each contact calls both cars, so the calls come in pairs, and within a pair the two callers
    // must differ.
    ASSERT_EQ(0u, m_Calls.size() % 2);
    for (size_t i = 0; i + 1 < m_Calls.size(); i += 2)
        EXPECT_NE(m_Calls[i], m_Calls[i + 1]);
}

TEST_F(CarContacts, OverdriveAgainstTrafficHitsHarderAndLeavesTheCarAsItWas)
{
    Collide(DriverOverdrive::kOff, DriverOverdrive::kNoDriver);
    const float plain = m_VelocityB;
    for (btRigidBody* body : m_Added)
        m_World.RemoveCollisionObject(body);
    m_Added.clear();
    // Frees the bodies just removed from the world. m_CarA points at one of them and is stale
    // until the next Collide sets it.
    m_Boxes.clear();

    Collide(DriverOverdrive::kOn, DriverOverdrive::kNoDriver);
    bool marked = false;
    for (const btManifoldPoint& point : Points())
        marked = marked || (point.m_contactPointFlags & zarn::physics::kContactFactorsFirstSide);
    EXPECT_TRUE(marked);
    // The same impact with and without overdrive; the traffic car must leave clearly faster.
    EXPECT_GT(m_VelocityB, plain + 0.1f);
    // Exact equality on purpose: the values must come back from a copy, as multiplying and
    // dividing back could leave a rounding error.
    EXPECT_EQ(m_InverseMass, m_CarA->getInvMass());
    EXPECT_EQ(m_InverseInertia, m_CarA->getInvInertiaDiagLocal());
    EXPECT_EQ(m_Gravity, m_CarA->getGravity());
    EXPECT_EQ(btVector3(0.0f, 1.0f, 0.0f), m_CarA->getAngularFactor());
}

// Zero factors used to be divided back, giving NaN, and a zero angular
// factor came back as 1.
TEST_F(CarContacts, ZeroFactorsComeBackAsTheyWere)
{
    zarn::debug::ContactFactors zero = {{0, 1, 0, 1, 0, 1}};
    // The fixture's destructor restores the factors.
    zarn::debug::Tweaks::GetInstance()->m_CollisionsOverdriveContact = zero;
    Collide(DriverOverdrive::kOn, DriverOverdrive::kNoDriver);
    EXPECT_EQ(m_InverseMass, m_CarA->getInvMass());
    EXPECT_EQ(btVector3(0.0f, 1.0f, 0.0f), m_CarA->getAngularFactor());
    // A NaN from the contact would spread into the velocities of both cars.
    EXPECT_TRUE(std::isfinite(m_CarA->getLinearVelocity().x()));
    EXPECT_TRUE(std::isfinite(m_VelocityB));
}

// Factors go to one side at most, and the mark tells which. Two cars in overdrive cancel out even
// with the tweak on, and a racer without overdrive is hit harder only when it is on.
TEST_F(CarContacts, TwoCarsInOverdriveOrAnotherRacerGetNoFactors)
{
    struct Case {
        const char* name;
        DriverOverdrive a, b;
        bool againstDrivers;
        int marks;
    } cases[] = {
        {"both in overdrive", DriverOverdrive::kOn, DriverOverdrive::kOn, true, 0},
        {"racer without overdrive", DriverOverdrive::kOn, DriverOverdrive::kOff, false, 0},
        {"racer, against drivers on", DriverOverdrive::kOn, DriverOverdrive::kOff, true,
         zarn::physics::kContactFactorsFirstSide},
        {"second side in overdrive", DriverOverdrive::kNoDriver, DriverOverdrive::kOn, false,
         zarn::physics::kContactFactorsSecondSide},
    };
    // A reference, so each case writes straight into the shared tweaks.
    bool& againstDrivers = zarn::debug::Tweaks::GetInstance()->m_CollisionsOverdriveContactAgainstCars;
    const bool saved = againstDrivers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        againstDrivers = c.againstDrivers;
        Collide(c.a, c.b);
        const std::vector<btManifoldPoint> points = Points();
        ASSERT_FALSE(points.empty());
        // Other flags on the point are masked out, so only the two side marks are compared.
        for (const btManifoldPoint& point : points)
            EXPECT_EQ(c.marks, point.m_contactPointFlags & (zarn::physics::kContactFactorsFirstSide |
                                                            zarn::physics::kContactFactorsSecondSide));
        // Clears the stage for the next case, whose cars start in the same places.
        for (btRigidBody* body : m_Added)
            m_World.RemoveCollisionObject(body);
        m_Added.clear();
        m_Boxes.clear();
    }
    againstDrivers = saved;
}

}  // namespace
