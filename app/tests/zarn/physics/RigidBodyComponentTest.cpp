/*
 * Checks how a rigid body component loads its data, gathers colliders into one compound, moves
 * with its actor and leaves the world. Most cases go through the RigidBodies fixture: Load builds
 * a scene from ActorData and registers its root actors in m_World, Body finds a component by root
 * name, and Step advances the world by fixed steps. Results are read from three places that have
 * to agree: the component, the library body behind GetBody, and the actor's transform. Cases that
 * need a body changed before the world sees it load without registering and hand over the roots
 * themselves.
 */
#include "zarn/physics/RigidBodyComponent.h"

#include <gtest/gtest.h>

#include <cmath>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <limits>
#include <string>
#include <vector>

#include "PhysicsSceneBuilder.h"
#include "general/components/EventsComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/VectormathNear.h"
#include "zarn/physics/BoxColliderComponent.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/MeshColliderComponent.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/SingleAxisConstraint.h"

namespace {

using physicstest::ActorData;
using physicstest::BoxCollider;
using physicstest::On;
using physicstest::RigidBody;
using physicstest::Transform;
using qx::componentsold::Actor;
using qx::componentsold::component_ptr;
using qx::testsupport::ExpectNear;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using zarn::physics::BoxColliderComponent;
using zarn::physics::ColliderComponent;
using zarn::physics::PhysicsWorld;
using zarn::physics::RigidBodyComponent;
using ActorPtr = boost::shared_ptr<Actor>;

// Fixed step for the tests that run the world. 60 steps come to 1.98 s and 10 steps to 0.33 s, and
// the distances and speeds expected below are worked out from that.
constexpr float kStepSeconds = 0.033f;
// Half sizes, so the box is 2 x 1 x 4 and rests on the ground at y = 0 with its centre at 0.5.
const Vector3 kBoxHalfExtents(1.0f, 0.5f, 2.0f);
const physicstest::MeshShapeData kGroundShape = {"models/ground.m3g", "ground/vertices", {"ground/indices_1"},
                                                 std::nullopt};

// Reads the filter from the broadphase proxy, which is what pairs are filtered with, rather than
// the group stored in the component. A body has a proxy only while it is in a world, so it must be
// registered first.
int BroadphaseGroup(const RigidBodyComponent& body)
{
    return body.GetBody()->getBroadphaseHandle()->m_collisionFilterGroup;
}

// Needs a registered body too, as the mask is read from the same proxy.
int BroadphaseMask(const RigidBodyComponent& body)
{
    return body.GetBody()->getBroadphaseHandle()->m_collisionFilterMask;
}

// A scene loaded from data, and a world its root actors are registered in.
class RigidBodies : public ::testing::Test {
protected:
    void SetUp() override { m_Loader.AddFile(L"/models/ground.m3g", physicstest::GroundFile()); }

    // With registerBodies false the bodies stay out of the world, so that a test can disable an
    // actor or make a body kinematic first. A failed ASSERT_TRUE here returns from Load only; the
    // calling test goes on and needs its own check.
    void Load(const std::vector<ActorData>& actors, bool registerBodies = true)
    {
        m_Scene = m_Loader.Load(actors);
        ASSERT_TRUE(m_Scene);
        if (!registerBodies)
            return;
        // Only root actors are handed over. A second Load in the same test replaces m_Scene but
        // leaves m_World's registrations as they are.
        for (const ActorPtr& root : m_Scene->GetRootActors())
            m_World.OnActorAddedToScene(*root);
    }

    // Searches by root name, so bodies or colliders on child actors have to be reached through
    // FindChild instead.
    component_ptr<RigidBodyComponent> Body(const std::string& root)
    {
        return On<RigidBodyComponent>(m_Loader.Root(root));
    }

    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            m_World.StepSimulation(kStepSeconds);
    }

    // The ground of the ground file as a static body in group 8.
    static ActorData Ground()
    {
        return {"ground",
                {RigidBody(0.0f, zarn::CollisionGroup::TrackGround), physicstest::MeshCollider({"/ground"}),
                 physicstest::MeshShape(kGroundShape)},
                {}};
    }

    // An empty mass leaves the key out of the data, and a body loaded without it has mass 0, which
    // makes it static. Leaving the argument out gives a dynamic box of mass 1.
    static ActorData Box(const std::string& name, const Vector3& position, std::optional<float> mass = 1.0f)
    {
        return {name,
                {Transform(position), RigidBody(mass, zarn::CollisionGroup::DriverCars), BoxCollider(kBoxHalfExtents)},
                {}};
    }

    // Declared first so that it goes last, after the scene's bodies.
    PhysicsWorld m_World;
    physicstest::SceneLoader m_Loader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
};

// Built directly, without actor or data, so these are the constructor's own values. They differ
// from a load with no keys, which gives mass 0 and group 0.
TEST(RigidBodyComponent, StartsAsADynamicBodyOfMassOneInNoWorld)
{
    RigidBodyComponent body;
    const btRigidBody& b = *body.GetBody();
    EXPECT_EQ(nullptr, body.GetPhysicsWorld());
    EXPECT_FLOAT_EQ(1.0f, body.GetMass());
    EXPECT_FLOAT_EQ(1.0f, b.getInvMass());
    // -1 has every bit set, so before any data is loaded the group and mask let the body meet
    // whatever accepts it.
    EXPECT_EQ(-1, body.GetCollisionGroup());
    EXPECT_EQ(-1, body.GetCollisionMask());
    EXPECT_FLOAT_EQ(1.0f, b.getFriction());
    EXPECT_FLOAT_EQ(0.0f, b.getRestitution());
    EXPECT_FLOAT_EQ(0.0f, b.getCcdMotionThreshold());
    // The user pointer is the way back from a library body to its component, for code that is
    // handed only the btRigidBody.
    EXPECT_EQ(&body, b.getUserPointer());
    // Bullet calls the contact-added callback only for contacts where at least one of the two
    // objects carries this flag.
    EXPECT_NE(0, b.getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    EXPECT_EQ(0, body.GetCompoundShape()->getNumChildShapes());
    ExpectNear(body.GetCCDHalfExtents(), Vector3(0.0f));
}

// A negative or NaN mass in the data falls back to 0, so the body loads as static instead of
// failing. The group keeps its low 16 bits: 0x10020 loses the 0x10000 bit and leaves 0x20, which
// is 32.
TEST_F(RigidBodies, LoadsMassAndGroupAndRefusesABadMass)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::optional<float> mass;
        std::optional<int> group;
        float expectedMass;
        int expectedGroup;
    } cases[] = {
        {"both given", 2.5f, 4, 2.5f, 4},
        {"no keys: static, group 0", std::nullopt, std::nullopt, 0.0f, 0},
        {"negative mass", -3.0f, 2, 0.0f, 2},
        {"nan mass", nan, 2, 0.0f, 2},
        {"group in 16 bits", 1.0f, 0x10020, 1.0f, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Not registered, since only loaded values are read; each round replaces the scene of the
        // one before.
        Load({{"body", {RigidBody(c.mass, c.group)}, {}}}, false);
        component_ptr<RigidBodyComponent> body = Body("body");
        ASSERT_TRUE(body);
        EXPECT_FLOAT_EQ(c.expectedMass, body->GetMass());
        EXPECT_EQ(c.expectedGroup, body->GetCollisionGroup());
        EXPECT_EQ(-1, body->GetCollisionMask());
        // The library's inverse mass must be exactly zero when the mass is zero and nonzero
        // otherwise, because Bullet tells static bodies from dynamic ones by it.
        EXPECT_EQ(c.expectedMass == 0.0f, body->GetBody()->getInvMass() == 0.0f);
    }
}

// A string under the Mass key does not stop the load: the component is still there, with the mass
// it would have had without the key.
TEST_F(RigidBodies, AMassOfTheWrongKindReadsAsTheDefault)
{
    Load({{"body", {physicstest::StringField("RigidBodyComponent", "Mass", "heavy")}, {}}}, false);
    ASSERT_TRUE(Body("body"));
    EXPECT_FLOAT_EQ(0.0f, Body("body")->GetMass());
}

// Adding the body to an actor also supplies what it depends on. An events component already
// present is used as it is; otherwise one is added, and actor and body must then share that same
// one.
TEST_F(RigidBodies, AddsATransformAndOneEventsComponent)
{
    ActorPtr actor = boost::make_shared<Actor>(L"car");
    // The plain pointer is kept only to compare identity later; component_ptr takes over the
    // object on the next line.
    general::components::EventsComponent* events = new general::components::EventsComponent();
    actor->AddComponent(component_ptr<qx::componentsold::Component>(events));
    actor->AddComponent(RigidBodyComponent::Create());
    component_ptr<RigidBodyComponent> body = On<RigidBodyComponent>(actor);
    ASSERT_TRUE(body);
    EXPECT_NE(nullptr, actor->GetTransformComponent());
    EXPECT_EQ(events, body->GetEventsComponent().get());

    ActorPtr bare = boost::make_shared<Actor>(L"bare");
    bare->AddComponent(RigidBodyComponent::Create());
    ASSERT_TRUE(On<RigidBodyComponent>(bare)->GetEventsComponent());
    EXPECT_EQ(On<general::components::EventsComponent>(bare).get(),
              On<RigidBodyComponent>(bare)->GetEventsComponent().get());
}

// Colliders are gathered parent before child, and the compound's children come in the same order,
// so index 0 is the body's own box, 1 is upper and 2 is turned.
TEST_F(RigidBodies, CollectsTheCollidersOfItsActorAndDescendantsIntoOneCompound)
{
    // Two boxes stacked: one on the body's actor, one on a child 1 above,
    // and a grandchild turned a quarter about y.
    Load({{"stack",
           {Transform(Vector3(5.0f, 0.0f, 0.0f)), RigidBody(1.0f, 2), BoxCollider(Vector3(1.0f, 0.5f, 1.0f))},
           {{"upper",
             {Transform(Vector3(0.0f, 1.0f, 0.0f)), BoxCollider(Vector3(1.0f, 0.5f, 1.0f))},
             {{"turned",
               {Transform(Vector3(0.0f, 0.0f, 3.0f), 90.0f), BoxCollider(Vector3(1.0f, 0.5f, 2.0f))},
               {}}}}}}});
    component_ptr<RigidBodyComponent> body = Body("stack");
    ASSERT_TRUE(body);
    const ActorPtr stack = m_Loader.Root("stack");
    const ActorPtr upper = stack->FindChild(L"upper");
    const ActorPtr turned = upper->FindChild(L"turned");
    ASSERT_EQ(3u, body->GetColliders().size());
    EXPECT_EQ(stack.get(), body->GetColliders()[0]->GetActorPointer());
    EXPECT_EQ(upper.get(), body->GetColliders()[1]->GetActorPointer());
    EXPECT_EQ(turned.get(), body->GetColliders()[2]->GetActorPointer());
    EXPECT_EQ(body.get(), body->GetColliders()[2]->GetRigidBody());

    const btCompoundShape& compound = *body->GetCompoundShape();
    ASSERT_EQ(3, compound.getNumChildShapes());
    // The compound holds the collider's own shape, not a copy, so the shape has to stay alive for
    // as long as it is attached.
    EXPECT_EQ(On<BoxColliderComponent>(upper)->GetCollisionShape(), compound.getChildShape(1));
    // Child transforms are relative to the body's actor. The stack stands at x = 5, yet upper is
    // at (0, 1, 0), and turned adds its own offset to that: (0, 1, 0) + (0, 0, 3) = (0, 1, 3).
    const btVector3 upperAt = compound.getChildTransform(1).getOrigin();
    ExpectNear(Vector3(upperAt.x(), upperAt.y(), upperAt.z()), Vector3(0.0f, 1.0f, 0.0f));
    const btTransform turnedAt = compound.getChildTransform(2);
    ExpectNear(Vector3(turnedAt.getOrigin().x(), turnedAt.getOrigin().y(), turnedAt.getOrigin().z()),
               Vector3(0.0f, 1.0f, 3.0f));
    // A quarter turn about y takes local x onto the z axis.
    const btVector3 x = turnedAt.getBasis().getColumn(0);
    EXPECT_NEAR(0.0f, x.x(), 1e-5f);
    EXPECT_NEAR(1.0f, std::abs(x.z()), 1e-5f);
}

// Each half extent loses 0.05: 1, 0.5 and 2 become 0.95, 0.45 and 1.95. Two boxes stacked 1 apart
// span y from -0.5 to 1.5, so the centre is 0.5 and the half height 1.0 - 0.05 = 0.95. With a mesh
// collider among them the box is not computed and stays at its initial zero.
TEST_F(RigidBodies, SweptTestBoxIsTheUnionOfTheBoxesShrunkBy5cm)
{
    const struct {
        const char* name;
        std::vector<ActorData> children;
        Vector3 centre;
        Vector3 halfExtents;
    } cases[] = {
        {"one box on the body", {}, Vector3(0.0f), Vector3(0.95f, 0.45f, 1.95f)},
        {"two stacked boxes",
         {{"upper", {Transform(Vector3(0.0f, 1.0f, 0.0f)), BoxCollider(kBoxHalfExtents)}, {}}},
         Vector3(0.0f, 0.5f, 0.0f),
         Vector3(0.95f, 0.95f, 1.95f)},
        {"a mesh collider keeps the box it had",
         {{"shape", {physicstest::MeshShape(kGroundShape), physicstest::MeshCollider({"/body/shape"})}, {}}},
         Vector3(0.0f),
         Vector3(0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({{"body", {RigidBody(1.0f, 2), BoxCollider(kBoxHalfExtents)}, c.children}});
        component_ptr<RigidBodyComponent> body = Body("body");
        ASSERT_TRUE(body);
        ExpectNear(body->GetCCDCentre(), c.centre);
        ExpectNear(body->GetCCDHalfExtents(), c.halfExtents);
        ExpectNear(body->GetCCDMin(), c.centre - c.halfExtents);
        ExpectNear(body->GetCCDMax(), c.centre + c.halfExtents);
        // The world outlives each round's scene, so it has to let go of these bodies before the
        // next Load replaces them.
        m_World.RemoveRigidBodies();
    }
}

// A solid box has inertia m/12 times the sum of the squares of the other two sides. For 2 x 1 x 4
// and mass 1 that is (1 + 16)/12 about x, (4 + 16)/12 about y and (4 + 1)/12 about z.
TEST_F(RigidBodies, InertiaComesFromTheCompoundsBoundsAndFollowsTheMass)
{
    Load({Box("box", Vector3(0.0f))});
    component_ptr<RigidBodyComponent> body = Body("box");
    ASSERT_TRUE(body);
    // The library takes a compound as the box of its bounds: 2 x 1 x 4.
    const Vector3 unit(17.0f / 12.0f, 20.0f / 12.0f, 5.0f / 12.0f);
    ExpectNear(body->GetLocalInertia(), unit, 1e-4f);
    const btVector3 inverse = body->GetBody()->getInvInertiaDiagLocal();
    EXPECT_NEAR(12.0f / 17.0f, inverse.x(), 1e-4f);

    // SetMass must recompute the inertia along with the inverse mass; doubling the mass doubles
    // each component.
    body->SetMass(2.0f);
    ExpectNear(body->GetLocalInertia(), unit * 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(0.5f, body->GetBody()->getInvMass());

    // A bad mass given to SetMass is ignored and the previous 2.0 stays, unlike a bad mass in
    // loaded data, which turns into 0.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        body->SetMass(bad);
        EXPECT_FLOAT_EQ(2.0f, body->GetMass());
        EXPECT_FLOAT_EQ(0.5f, body->GetBody()->getInvMass());
    }
}

TEST_F(RigidBodies, StaticKinematicAndDynamicBodiesMoveAsTheyShould)
{
    Load({Box("static", Vector3(-10.0f, 5.0f, 0.0f), std::nullopt), Box("kinematic", Vector3(0.0f, 5.0f, 0.0f)),
          Box("dynamic", Vector3(10.0f, 5.0f, 0.0f))},
         false);
    // Done while the body is still outside the world, so that it is kinematic from the moment it
    // is registered and gravity never gets to move it.
    Body("kinematic")->EnableKinematic();
    for (const ActorPtr& root : m_Scene->GetRootActors())
        m_World.OnActorAddedToScene(*root);
    ASSERT_EQ(3u, m_World.GetRigidBodies().size());
    EXPECT_TRUE(Body("static")->GetBody()->isStaticObject());
    EXPECT_TRUE(Body("kinematic")->IsKinematic());
    EXPECT_FALSE(Body("dynamic")->IsKinematic());

    // Impulses do not move a body without mass.
    Body("static")->ApplyImpulse(Vector3(0.0f, 10.0f, 0.0f), Vector3(-10.0f, 5.0f, 1.0f));
    Body("static")->ApplyLocalImpulse(Vector3(0.0f, 10.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), true);
    ExpectNear(Body("static")->GetLinearVelocity(), Vector3(0.0f));
    ExpectNear(Body("static")->GetAngularVelocity(), Vector3(0.0f));

    Step(10);
    EXPECT_FLOAT_EQ(5.0f, m_Loader.Root("static")->GetTransformComponent()->GetWorldPosition().getY());
    EXPECT_FLOAT_EQ(5.0f, m_Loader.Root("kinematic")->GetTransformComponent()->GetWorldPosition().getY());
    // The motion state carries the fall to the actor.
    // 10 steps of 0.033 s at -10 m/s²: about 0.55 m.
    EXPECT_LT(m_Loader.Root("dynamic")->GetTransformComponent()->GetWorldPosition().getY(), 4.6f);

    // A kinematic body moves only when placed.
    Body("kinematic")->SetPosition(Vector3(0.0f, 7.0f, 0.0f));
    ExpectNear(m_Loader.Root("kinematic")->GetTransformComponent()->GetWorldPosition(), Vector3(0.0f, 7.0f, 0.0f));
    Step(3);
    ExpectNear(m_Loader.Root("kinematic")->GetTransformComponent()->GetWorldPosition(), Vector3(0.0f, 7.0f, 0.0f));
}

// A kinematic body placed somewhere else has moved there, and its next step
// gives it the speed of the move (as a cutscene drives a car); one whose
// motion is forgotten after the jump stays at rest, and let go it only
// falls (a car put on the starting grid while kinematic).
TEST_F(RigidBodies, AKinematicBodyMovesAtTheSpeedOfItsPlacingUnlessItsMotionIsForgotten)
{
    // Each case is one box in the same world, and the name doubles as the actor's name, so names
    // must differ.
    const struct {
        const char* name;
        bool move;
        bool turn;
        bool forget;
    } cases[] = {{"moved", true, false, false},   {"turned", false, true, false},
                 {"moved, forgotten", true, false, true}, {"turned, forgotten", false, true, true},
                 {"both, forgotten", true, true, true}};
    const size_t count = sizeof cases / sizeof cases[0];
    std::vector<ActorData> boxes;
    // Boxes start 10 apart and are 2 wide, so none touches another. The moved ones shift by the
    // same amount and keep their distance, which leaves contacts out of the velocities.
    for (size_t i = 0; i < count; ++i)
        boxes.push_back(Box(cases[i].name, Vector3(10.0f * i, 5.0f, 0.0f)));
    Load(boxes, false);
    for (const auto& c : cases)
        Body(c.name)->EnableKinematic();
    for (const ActorPtr& root : m_Scene->GetRootActors())
        m_World.OnActorAddedToScene(*root);
    // Steps taken before the placing give each body a settled earlier position, from which the
    // next step can measure the move.
    Step(2);
    for (size_t i = 0; i < count; ++i) {
        const component_ptr<RigidBodyComponent> body = Body(cases[i].name);
        if (cases[i].move)
            body->SetPosition(Vector3(10.0f * i - 50.0f, 5.0f, 90.0f));
        if (cases[i].turn)
            body->SetRotation(Quat::rotationY(1.5f));
        // Forgetting has to come after the placing: it discards the jump just made, so that the
        // step sees no distance covered.
        if (cases[i].forget)
            body->ForgetMotion();
    }
    Step(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const component_ptr<RigidBodyComponent> body = Body(c.name);
        if (c.forget) {
            ExpectNear(body->GetLinearVelocity(), Vector3(0.0f));
            ExpectNear(body->GetAngularVelocity(), Vector3(0.0f));
        } else if (c.move) {
            // 50 m and 90 m in one step.
            EXPECT_LT(body->GetLinearVelocity().getX(), -1000.0f);
            EXPECT_GT(body->GetLinearVelocity().getZ(), 1000.0f);
        } else {
            // 1.5 rad in one step is about 45 rad/s. The sign is left out of the check.
            EXPECT_GT(std::fabs(body->GetAngularVelocity().getY()), 10.0f);
        }
        // Released only after the velocities are read. From here the body is dynamic, so any speed
        // left over from the jump would carry it away in the next step.
        body->DisableKinematic();
    }
    Step(1);
    for (const auto& c : cases) {
        if (!c.forget)
            continue;
        SCOPED_TRACE(c.name);
        // One step of falling, no more.
        const Vector3 velocity = Body(c.name)->GetLinearVelocity();
        EXPECT_NEAR(0.0f, velocity.getX(), 1e-3f);
        EXPECT_NEAR(0.0f, velocity.getZ(), 1e-3f);
        // One step of gravity gives -10 * 0.033 = -0.33 m/s, well above the limit of -1.
        EXPECT_GT(velocity.getY(), -1.0f);
        ExpectNear(Body(c.name)->GetAngularVelocity(), Vector3(0.0f));
    }
}

// The box falls 1.5 m before its underside meets the ground, which takes about 0.55 s or 17 steps.
// The rest of the 60 steps lets it settle with its centre one half height, 0.5, above the mesh.
TEST_F(RigidBodies, ABoxDroppedOntoTheGroundComesToRestOnIt)
{
    Load({Ground(), Box("box", Vector3(0.0f, 2.0f, 0.0f))});
    component_ptr<RigidBodyComponent> box = Body("box");
    ASSERT_TRUE(box);
    ASSERT_NE(nullptr, Body("ground")->GetCompoundShape()->getChildShape(0));
    Step(60);
    const Vector3 at = m_Loader.Root("box")->GetTransformComponent()->GetWorldPosition();
    EXPECT_NEAR(0.5f, at.getY(), 0.02f);
    // The landing sinks in for a step (the box falls 18 cm a step by then)
    // and pushes it aside a little on the way out.
    EXPECT_NEAR(0.0f, at.getX(), 0.1f);
    EXPECT_NEAR(0.0f, at.getZ(), 0.1f);
    EXPECT_LT(std::abs(box->GetLinearVelocity().getY()), 0.1f);
}

// The body refers to the mesh it attached; a rebuild must not free it
// under the body.
TEST_F(RigidBodies, AGroundRebuiltWhileAttachedStaysUnderTheBody)
{
    Load({Ground(), Box("box", Vector3(0.0f, 2.0f, 0.0f))});
    component_ptr<zarn::physics::MeshColliderComponent> ground =
        On<zarn::physics::MeshColliderComponent>(m_Loader.Root("ground"));
    ASSERT_TRUE(ground);
    // A weak pointer watches the mesh without keeping it alive, so if it has not expired after the
    // rebuild, something else still owns it.
    const boost::weak_ptr<zarn::physics::TriangleMeshShape> attached = ground->GetTriangleMesh();
    qx::componentsold::Scene other;
    // Adding the actor to another scene makes the collider build its mesh again while the body is
    // still attached to the first one.
    ground->OnActorAddedToScene(&other);
    EXPECT_FALSE(attached.expired());
    // Stepping makes the collision code read the attached mesh, so the box coming to rest shows
    // that the mesh still works and not merely that it exists.
    Step(60);
    EXPECT_NEAR(0.5f, m_Loader.Root("box")->GetTransformComponent()->GetWorldPosition().getY(), 0.02f);
}

TEST_F(RigidBodies, FilterFollowsTheActorsEnabledState)
{
    Load({Box("car", Vector3(0.0f, 1.0f, 0.0f))});
    component_ptr<RigidBodyComponent> body = Body("car");
    const ActorPtr car = m_Loader.Root("car");
    ASSERT_TRUE(body);
    EXPECT_EQ(zarn::CollisionGroup::DriverCars, BroadphaseGroup(*body));
    EXPECT_EQ(-1, BroadphaseMask(*body));

    car->SetEnabled(false);
    // Bullet pairs two bodies only if each one's group shares a bit with the other's mask. Group 0
    // shares none, so a disabled body meets nothing whatever its mask is.
    EXPECT_EQ(0, BroadphaseGroup(*body));
    EXPECT_EQ(DISABLE_SIMULATION, body->GetBody()->getActivationState());
    // While disabled the group is only stored; the mask is always written.
    body->SetCollisionGroup(zarn::CollisionGroup::TrafficCars);
    body->SetCollisionMask(6);
    EXPECT_EQ(0, BroadphaseGroup(*body));
    EXPECT_EQ(6, BroadphaseMask(*body));

    car->SetEnabled(true);
    // Enabling writes the stored group to the proxy, so the change made while disabled takes
    // effect now.
    EXPECT_EQ(zarn::CollisionGroup::TrafficCars, BroadphaseGroup(*body));
    // Bullet's setActivationState does nothing while the state is DISABLE_SIMULATION; leaving that
    // state takes forceActivationState.
    EXPECT_EQ(ACTIVE_TAG, body->GetBody()->getActivationState());

    // A body kept awake stays so; only its group drops.
    body->DisableDeactivation();
    car->SetEnabled(false);
    // DISABLE_DEACTIVATION is likewise not overwritten by setActivationState, so here it is the
    // zero group alone that takes the body out of collisions.
    EXPECT_EQ(DISABLE_DEACTIVATION, body->GetBody()->getActivationState());
    EXPECT_EQ(0, BroadphaseGroup(*body));
}

// The actor is disabled before the world knows the body, so no change of state follows that could
// correct the filter: registration itself must look at the enabled state. The component keeps its
// real group for a later enable.
TEST_F(RigidBodies, ABodyOfADisabledActorRegistersInGroupZero)
{
    Load({Box("car", Vector3(0.0f, 1.0f, 0.0f))}, false);
    m_Loader.Root("car")->SetEnabled(false);
    m_World.OnActorAddedToScene(*m_Loader.Root("car"));
    EXPECT_EQ(0, BroadphaseGroup(*Body("car")));
    EXPECT_EQ(zarn::CollisionGroup::DriverCars, Body("car")->GetCollisionGroup());
}

TEST_F(RigidBodies, ResetPutsTheBodyBackAtItsActorAtRestAndAwake)
{
    Load({Ground(), Box("box", Vector3(0.0f, 2.0f, 0.0f))});
    component_ptr<RigidBodyComponent> body = Body("box");
    const ActorPtr box = m_Loader.Root("box");
    Step(60);
    body->SetLinearVelocity(Vector3(3.0f, 0.0f, 0.0f));
    Step(5);
    // Together with the speed given above, this leaves the body moving and asleep, so the reset
    // has something to undo in each respect.
    body->GetBody()->setActivationState(ISLAND_SLEEPING);
    // Moves the actor alone. The body stays where the simulation left it until the reset copies
    // the actor's transform into it.
    box->GetTransformComponent()->SetLocalPosition(Vector3(1.0f, 4.0f, 2.0f));
    box->GetTransformComponent()->SetLocalRotation(Quat::identity());

    body->OnActorReset();
    ExpectNear(Vector3(body->GetWorldTransform().getTranslation()), Vector3(1.0f, 4.0f, 2.0f));
    // The start of the step is reset as well, otherwise it would still hold the place from before
    // the reset.
    ExpectNear(body->GetStepStartTransform(), Matrix4::translation(Vector3(1.0f, 4.0f, 2.0f)));
    ExpectNear(body->GetLinearVelocity(), Vector3(0.0f));
    ExpectNear(body->GetAngularVelocity(), Vector3(0.0f));
    EXPECT_EQ(ACTIVE_TAG, body->GetBody()->getActivationState());
}

TEST_F(RigidBodies, PointVelocitiesImpulsesAndTorque)
{
    Load({Box("box", Vector3(2.0f, 3.0f, 4.0f))});
    component_ptr<RigidBodyComponent> body = Body("box");
    ASSERT_TRUE(body);
    body->SetAngularVelocity(Vector3(0.0f, 1.0f, 0.0f));
    // Velocity of a point from spin is the cross product of angular velocity and offset: (0, 1, 0)
    // x (1, 0, 0) = (0, 0, -1).
    ExpectNear(body->GetLocalPointVelocity(Vector3(1.0f, 0.0f, 0.0f)), Vector3(0.0f, 0.0f, -1.0f));
    body->SetAngularVelocity(Vector3(0.0f));
    body->SetLinearVelocity(Vector3(1.0f, 2.0f, 3.0f));
    // The world point is the body's own centre, so the offset is zero and only the linear velocity
    // remains.
    ExpectNear(body->GetWorldPointVelocity(Vector3(2.0f, 3.0f, 4.0f)), Vector3(1.0f, 2.0f, 3.0f));

    body->SetLinearVelocity(Vector3(0.0f));
    // Taken before the torque is applied. ApplyTorque changes the angular velocity at once by the
    // inverse inertia times the torque, with no step and no time factor in between.
    const btVector3 expected = body->GetBody()->getInvInertiaTensorWorld() * btVector3(0.0f, 1.0f, 0.0f);
    body->ApplyTorque(Vector3(0.0f, 1.0f, 0.0f));
    ExpectNear(body->GetAngularVelocity(), Vector3(expected.x(), expected.y(), expected.z()));

    body->SetAngularVelocity(Vector3(0.0f));
    // Without a point the impulse acts at the centre: 2 over mass 1 gives 2 m/s and no spin.
    body->ApplyImpulse(Vector3(0.0f, 0.0f, 2.0f));
    ExpectNear(body->GetLinearVelocity(), Vector3(0.0f, 0.0f, 2.0f));
    // Off the centre, an impulse turns the body as well.
    body->ApplyImpulse(Vector3(0.0f, 0.0f, -2.0f), Vector3(3.0f, 3.0f, 4.0f));
    ExpectNear(body->GetLinearVelocity(), Vector3(0.0f));
    EXPECT_GT(std::abs(body->GetAngularVelocity().getY()), 0.1f);
}

// The impulse is minus the mass times the speed along the axis: nothing at rest, and -(2 * 3) = -6
// once the body moves. The point (5, 3, 0) lies on the axis through the centre, so rotation adds
// nothing to the effective mass.
TEST_F(RigidBodies, SingleAxisImpulseStopsThePointAlongTheAxis)
{
    Load({Box("box", Vector3(0.0f, 3.0f, 0.0f))});
    component_ptr<RigidBodyComponent> body = Body("box");
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(0.0f, zarn::physics::SingleAxisConstraint(*body, Vector3(1.0f, 0.0f, 0.0f),
                                                              Vector3(0.0f, 3.0f, 0.0f))
                              .impulseMagnitude);
    body->SetMass(2.0f);
    body->SetLinearVelocity(Vector3(3.0f, 0.0f, 0.0f));
    EXPECT_NEAR(-6.0f,
                zarn::physics::SingleAxisConstraint(*body, Vector3(1.0f, 0.0f, 0.0f), Vector3(5.0f, 3.0f, 0.0f))
                    .impulseMagnitude,
                1e-4f);
}

TEST_F(RigidBodies, RemovingAColliderTakesItsShapeOutOfTheCompound)
{
    Load({{"body",
           {RigidBody(1.0f, 2), BoxCollider(kBoxHalfExtents)},
           {{"upper", {Transform(Vector3(0.0f, 1.0f, 0.0f)), BoxCollider(kBoxHalfExtents)}, {}}}}});
    component_ptr<RigidBodyComponent> body = Body("body");
    ASSERT_TRUE(body);
    ASSERT_EQ(2, body->GetCompoundShape()->getNumChildShapes());
    // Kept for comparison. Two boxes are 2 high together, giving (4 + 16)/12 about x; with one
    // left it drops to 17/12, so removal has to recompute the inertia.
    const Vector3 twoBoxes = body->GetLocalInertia();

    const ActorPtr upper = m_Loader.Root("body")->FindChild(L"upper");
    component_ptr<BoxColliderComponent> top = On<BoxColliderComponent>(upper);
    body->RemoveCollider(top);
    ASSERT_EQ(1, body->GetCompoundShape()->getNumChildShapes());
    // The child that is left must be the body's own box, so removal has to find the shape by
    // identity and not just drop the last or first entry.
    EXPECT_NE(top->GetCollisionShape(), body->GetCompoundShape()->getChildShape(0));
    EXPECT_EQ(nullptr, top->GetRigidBody());
    EXPECT_LT(body->GetLocalInertia().getX(), twoBoxes.getX());
    // Not attached any more: ignored.
    body->RemoveCollider(top);
    EXPECT_EQ(1u, body->GetColliders().size());

    // A collider that goes while attached leaves no child behind it.
    body->AddCollider(top);
    ASSERT_EQ(2, body->GetCompoundShape()->getNumChildShapes());
    // The local pointer keeps the actor alive once it is out of the tree, so its collider can be
    // removed as a separate step.
    m_Loader.Root("body")->RemoveChild(upper);
    upper->RemoveComponent(top.get());
    EXPECT_EQ(1, body->GetCompoundShape()->getNumChildShapes());
    EXPECT_EQ(1u, body->GetColliders().size());
    // The world runs on with the changed compound, which would reach for the removed shape if a
    // child still pointed at it.
    Step(3);
}

// One box has no size in its data and one mesh path leads to no actor, so neither collider has a
// shape. Both are skipped, and a body with an empty compound has zero inertia and can still be
// stepped.
TEST_F(RigidBodies, CollidersWithoutAShapeAreNotAttached)
{
    Load({{"body", {RigidBody(1.0f, 2), BoxCollider(std::nullopt), physicstest::MeshCollider({"/nowhere"})}, {}}});
    component_ptr<RigidBodyComponent> body = Body("body");
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->GetColliders().empty());
    EXPECT_EQ(0, body->GetCompoundShape()->getNumChildShapes());
    ExpectNear(body->GetLocalInertia(), Vector3(0.0f));
    Step(2);
}

// The handler is called directly while the actor and its collider still exist, so the collider's
// pointer back to the body can be seen to be cleared.
TEST_F(RigidBodies, DestroyingTheActorDetachesEveryCollider)
{
    Load({Box("box", Vector3(0.0f, 1.0f, 0.0f))});
    component_ptr<RigidBodyComponent> body = Body("box");
    component_ptr<BoxColliderComponent> box = On<BoxColliderComponent>(m_Loader.Root("box"));
    body->OnActorDestroyed();
    EXPECT_TRUE(body->GetColliders().empty());
    EXPECT_EQ(0, body->GetCompoundShape()->getNumChildShapes());
    EXPECT_EQ(nullptr, box->GetRigidBody());
}

// A body destroyed while registered, and in contact, leaves the world with
// it: no registry entry, no pair and no partner entry points at it.
TEST_F(RigidBodies, ABodyDestroyedInTheWorldLeavesIt)
{
    // The box starts exactly at its resting height, so a few steps are enough to bring it into
    // contact and create an overlapping pair.
    Load({Ground(), Box("box", Vector3(0.0f, 0.5f, 0.0f))});
    component_ptr<RigidBodyComponent> ground = Body("ground");
    component_ptr<RigidBodyComponent> box = Body("box");
    Step(5);
    ASSERT_EQ(2u, m_World.GetRigidBodies().size());
    // Entries are made by hand in both directions. Partners are keyed by plain pointers, so a body
    // that goes must also be erased from the maps of the others.
    ground->GetCollisionPartners()[box.get()] = 1;
    box->GetCollisionPartners()[ground.get()] = 1;

    const ActorPtr actor = m_Loader.Root("box");
    actor->RemoveComponent(box.get());
    ASSERT_EQ(1u, m_World.GetRigidBodies().size());
    EXPECT_EQ(ground.get(), m_World.GetRigidBodies()[0].get());
    EXPECT_TRUE(ground->GetCollisionPartners().empty());
    // The collider it had is free again.
    EXPECT_EQ(nullptr, On<BoxColliderComponent>(actor)->GetRigidBody());
    EXPECT_EQ(0, m_World.GetDynamicsWorld()->getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs());
    Step(5);
    // Only the ground is left, and the steps before this would touch the removed body if the
    // library still held it.
    EXPECT_EQ(1, m_World.GetDynamicsWorld()->getNumCollisionObjects());
}

TEST_F(RigidBodies, ANewFilterEndsContactsAtOnce)
{
    Load({Ground(), Box("box", Vector3(0.0f, 2.0f, 0.0f))});
    component_ptr<RigidBodyComponent> box = Body("box");
    Step(60);
    ASSERT_NEAR(0.5f, m_Loader.Root("box")->GetTransformComponent()->GetWorldPosition().getY(), 0.02f);
    // Cars and traffic only: the ground (group 8) no longer holds it.
    box->SetCollisionMask(zarn::CollisionGroup::DriverCars | zarn::CollisionGroup::TrafficCars);
    // Checked before any step: setting the mask has to drop the existing pair itself, since a pair
    // made under the old filter would otherwise keep the box standing.
    EXPECT_EQ(0, m_World.GetDynamicsWorld()->getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs());
    box->SetLinearVelocity(Vector3(0.0f));
    Step(10);
    // From 0.5 the box falls about 0.55 m in 10 steps, which just takes its centre below the
    // ground plane.
    EXPECT_LT(m_Loader.Root("box")->GetTransformComponent()->GetWorldPosition().getY(), 0.0f);
}

TEST_F(RigidBodies, PredictionAndSimulationLeaveTheActorWhereItIs)
{
    Load({Box("box", Vector3(0.0f, 3.0f, 0.0f))});
    component_ptr<RigidBodyComponent> body = Body("box");
    const ActorPtr actor = m_Loader.Root("box");
    body->SetLinearVelocity(Vector3(2.0f, 0.0f, 0.0f));
    // 2 m/s for 0.5 s gives 1 m along x. The prediction is only returned; the next check shows
    // that the body has not moved.
    ExpectNear(body->PredictTransform(0.5f).getTranslation(), Vector3(1.0f, 3.0f, 0.0f));
    ExpectNear(body->GetWorldTransform().getTranslation(), Vector3(0.0f, 3.0f, 0.0f));

    // 100 ms alone, at its velocity (the world applies gravity only inside
    // its own steps), and no motion-state update.
    body->Simulate(qx::Timestep(100));
    const Vector3 moved = body->GetWorldTransform().getTranslation();
    // 2 m/s over 100 ms is 0.2 m.
    EXPECT_NEAR(0.2f, moved.getX(), 1e-4f);
    EXPECT_NEAR(3.0f, moved.getY(), 1e-4f);
    ExpectNear(actor->GetTransformComponent()->GetWorldPosition(), Vector3(0.0f, 3.0f, 0.0f));

    // The integrator's move reaches the actor.
    body->ProceedToTransform(Matrix4::translation(Vector3(4.0f, 5.0f, 6.0f)));
    ExpectNear(actor->GetTransformComponent()->GetWorldPosition(), Vector3(4.0f, 5.0f, 6.0f));
    body->OnStartPhysicsStep();
    // The start of the step is recorded from where the body is when the step begins, so it has to
    // be taken after the move above.
    ExpectNear(body->GetStepStartTransform(), Matrix4::translation(Vector3(4.0f, 5.0f, 6.0f)));

    // Placing the body turns the actor with it.
    body->SetRotation(Quat::rotationY(0.5f));
    ExpectNear(actor->GetTransformComponent()->GetLocalRotation(), Quat::rotationY(0.5f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A transform or position with a NaN in it is refused as a whole, so body and actor keep the
    // last good place, (4, 5, 6).
    body->SetTransform(Matrix4::translation(Vector3(nan, 0.0f, 0.0f)));
    body->SetPosition(Vector3(0.0f, nan, 0.0f));
    ExpectNear(actor->GetTransformComponent()->GetWorldPosition(), Vector3(4.0f, 5.0f, 6.0f));
}

// A callback that takes itself off its body (a traffic car that crashes
// does) and then still reads its own state: the call must outlive the
// removal, and later contacts find no callback.
struct SelfRemovingCallback {
    RigidBodyComponent* body;
    std::vector<std::string>* log;
    std::string name;
    void operator()(const RigidBodyComponent::BodyHandle&) const
    {
        body->RemoveCollisionCallback();
        log->push_back(name);
    }
};

TEST_F(RigidBodies, ACallbackMayRemoveItselfWhileItRuns)
{
    Load({Box("box", Vector3(0.0f, 1.0f, 0.0f))});
    component_ptr<RigidBodyComponent> body = Body("box");
    std::vector<std::string> log;
    // A name too long for the function object's own storage, so that the
    // callback lives on the heap and a premature release would be seen.
    body->SetCollisionCallback(SelfRemovingCallback{body.get(), &log, std::string(64, 'c')});
    // The body stands in as its own contact partner, since the callback ignores its argument. The
    // first call runs the callback and removes it; the second must find none, which leaves one log
    // entry.
    body->NotifyCollisionCallback(body);
    body->NotifyCollisionCallback(body);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(std::string(64, 'c'), log[0]);
}

TEST_F(RigidBodies, CallbackFlagAndKinematicFlagAloneChange)
{
    Load({Box("box", Vector3(0.0f, 1.0f, 0.0f))});
    component_ptr<RigidBodyComponent> body = Body("box");
    int calls = 0;
    // Notifying with no callback set is allowed and does nothing.
    body->NotifyCollisionCallback(body);
    body->SetCollisionCallback([&calls](const RigidBodyComponent::BodyHandle&) { ++calls; });
    body->NotifyCollisionCallback(body);
    EXPECT_EQ(1, calls);
    body->RemoveCollisionCallback();
    body->NotifyCollisionCallback(body);
    EXPECT_EQ(1, calls);
    // Removing the callback also clears the contact flag that a new body starts with, so Bullet
    // stops reporting contacts on this body's account.
    EXPECT_EQ(0, body->GetBody()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);

    body->EnableKinematic();
    EXPECT_TRUE(body->IsKinematic());
    // Kinematic is a flag only: the mass stays at 1, so the body can become dynamic again without
    // being given its mass anew.
    EXPECT_FLOAT_EQ(1.0f, body->GetMass());
    body->DisableKinematic();
    EXPECT_FALSE(body->IsKinematic());
}

}  // namespace
