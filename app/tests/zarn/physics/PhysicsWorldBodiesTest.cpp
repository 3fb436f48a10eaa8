/*
 * Checks how a PhysicsWorld registers, steps and removes the rigid bodies of actors loaded from
 * scene data. A test describes its actors with Box, lets the fixture's Load build the scene, and
 * then registers the bodies itself, since a loaded body has no world yet. The checks compare views
 * that have to agree: the world's own body list, the Bullet world's objects and pairs, and each
 * body's pointer back to its world. Bodies are looked up again by the name of their root actor, so
 * root names must differ within a scene.
 */
#include "zarn/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

#include "PhysicsSceneBuilder.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/debug/LineGraphics.h"
#include "support/Captured.h"
#include "support/VectormathNear.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace {

using physicstest::ActorData;
using physicstest::BoxCollider;
using physicstest::RigidBody;
using physicstest::Transform;
using qx::componentsold::Actor;
using qx::componentsold::component_ptr;
using qx::componentsold::component_ptr_cast;
using Vectormath::Aos::Vector3;
using zarn::physics::PhysicsWorld;
using zarn::physics::RigidBodyComponent;
using ActorPtr = boost::shared_ptr<Actor>;
using BodyPtr = component_ptr<RigidBodyComponent>;

// A null actor gives a null pointer, so the result of a failed lookup can be passed straight in
// and asserted on afterwards.
BodyPtr BodyOn(const ActorPtr& actor)
{
    return actor ? component_ptr_cast<RigidBodyComponent>(actor->GetComponent(RigidBodyComponent::Type())) : BodyPtr();
}

// The box has side 1, so two of them with centres 3 apart leave a gap of 2. Mass 0 makes the body
// static in Bullet.
ActorData Box(const std::string& name, const Vector3& position, float mass = 1.0f,
              std::vector<ActorData> children = {})
{
    return {name,
            {Transform(position), RigidBody(mass, zarn::CollisionGroup::DriverCars), BoxCollider(Vector3(0.5f))},
            std::move(children)};
}

// Empties the shared debug batch between draws.
struct NullRenderer {
    void RenderLineBatch(const qx::debug::LineGraphics&) {}
};
// boost::intrusive_ptr finds these two by argument type. They count nothing and delete nothing,
// because the renderer lives on the test's stack.
void intrusive_ptr_add_ref(NullRenderer*) {}
void intrusive_ptr_release(NullRenderer*) {}

// Scenes loaded from data; the bodies are registered by the test.
class PhysicsWorldBodies : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE can only be used in a function that does.
    void Load(const std::vector<ActorData>& actors)
    {
        m_Scene = m_Loader.Load(actors);
        ASSERT_TRUE(m_Scene);
    }
    ActorPtr Root(const std::string& name) const { return m_Loader.Root(name); }
    BodyPtr Body(const std::string& root) const { return BodyOn(Root(root)); }
    // Counts overlaps between bounding boxes in the broadphase, which is not the same as counting
    // contacts.
    int PairCount() const
    {
        return m_World.GetDynamicsWorld()->getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
    }
    // findLinearSearch returns the array's size when it finds nothing. With two objects a hit
    // gives 0 or 1 and a miss gives 2, so "less than the count" means present.
    bool InLibraryWorld(const BodyPtr& body) const
    {
        return m_World.GetDynamicsWorld()->getCollisionObjectArray().findLinearSearch(body->GetBody()) <
               m_World.GetDynamicsWorld()->getNumCollisionObjects();
    }

    // Declared first so that it goes last, after the scene's bodies.
    PhysicsWorld m_World;
    physicstest::SceneLoader m_Loader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
};

TEST_F(PhysicsWorldBodies, AnActorsOwnBodyRegistersBeforeItsDescendants)
{
    ActorData grandchild = Box("grandchild", Vector3(0.0f, 5.0f, 0.0f));
    // The child has a transform but no body, so the walk down from "car" has to go past an actor
    // with nothing to register to reach "grandchild".
    ActorData child{"child", {Transform(Vector3(0.0f))}, {grandchild}};
    Load({Box("car", Vector3(0.0f), 1.0f, {child}), Box("other", Vector3(10.0f, 0.0f, 0.0f))});
    const BodyPtr own = Body("car");
    const BodyPtr deep = BodyOn(Root("car")->FindRelativeActor(L"child/grandchild"));
    ASSERT_TRUE(own && deep);

    m_World.OnActorAddedToScene(*Root("car"));

    ASSERT_EQ(m_World.GetRigidBodies().size(), 2u);
    EXPECT_EQ(m_World.GetRigidBodies()[0].get(), own.get());
    EXPECT_EQ(m_World.GetRigidBodies()[1].get(), deep.get());
    EXPECT_EQ(own->GetPhysicsWorld(), &m_World);
    EXPECT_EQ(deep->GetPhysicsWorld(), &m_World);
    // A separate root shows that only the subtree of the actor handed in is registered.
    EXPECT_EQ(Body("other")->GetPhysicsWorld(), nullptr);
    EXPECT_TRUE(InLibraryWorld(own));
}

// Bodies go in as dynamic so that the library puts every body with mass
// on its list of non-static bodies, which the integrator walks; a
// kinematic body gets its flag back afterwards.
TEST_F(PhysicsWorldBodies, KinematicBodiesKeepTheirFlagAndJoinTheNonStaticList)
{
    Load({Box("kinematic", Vector3(0.0f)), Box("dynamic", Vector3(3.0f, 0.0f, 0.0f)),
          Box("static", Vector3(6.0f, 0.0f, 0.0f), 0.0f)});
    // The flag is set before registration, so AddRigidBody meets a body that is already kinematic
    // and has to give the flag back.
    Body("kinematic")->EnableKinematic();
    for (const char* name : {"kinematic", "dynamic", "static"})
        m_World.AddRigidBody(Body(name));

    EXPECT_TRUE(Body("kinematic")->IsKinematic());
    EXPECT_FALSE(Body("dynamic")->IsKinematic());
    const btAlignedObjectArray<btRigidBody*>& moving = m_World.GetDynamicsWorld()->getNonStaticRigidBodies();
    EXPECT_LT(moving.findLinearSearch(Body("kinematic")->GetBody()), moving.size());
    EXPECT_LT(moving.findLinearSearch(Body("dynamic")->GetBody()), moving.size());
    // An index equal to the size means absent: the body of mass 0 must stay off the list.
    EXPECT_EQ(moving.findLinearSearch(Body("static")->GetBody()), moving.size());
}

TEST_F(PhysicsWorldBodies, ASecondRegistrationIsRefusedAndTheWorldStaysConsistent)
{
    Load({Box("car", Vector3(0.0f))});
    m_World.AddRigidBody(Body("car"));
    // Taken after the first, valid registration, as the baseline for the refused ones.
    const int objects = m_World.GetDynamicsWorld()->getNumCollisionObjects();
    const std::string log = qx::testsupport::CapturedStderr([&] {
        m_World.AddRigidBody(Body("car"));
        m_World.AddRigidBody(BodyPtr());
    });
    EXPECT_NE(log.find("AddRigidBody: refused"), std::string::npos) << log;
    EXPECT_EQ(m_World.GetRigidBodies().size(), 1u);
    EXPECT_EQ(m_World.GetDynamicsWorld()->getNumCollisionObjects(), objects);
    // Stepping and then removing shows that the refusals left no second entry: one removal must
    // lower the count by exactly one.
    m_World.StepSimulation(0.033f);
    m_World.RemoveRigidBody(Body("car"));
    EXPECT_EQ(m_World.GetDynamicsWorld()->getNumCollisionObjects(), objects - 1);
}

// Two boxes in touch and one apart: removing one of the touching pair
// takes its pairs with it, in the library's pair cache and in the event
// dispatcher, and the other entries keep their order.
TEST_F(PhysicsWorldBodies, RemovingABodyPurgesItsPairsAndKeepsTheOrderOfTheRest)
{
    // The centres of "first" and "second" are 0.9 apart and each half extent is 0.5, so they
    // overlap by 0.1 along y. "third" is 9 away along x and touches neither.
    Load({Box("first", Vector3(0.0f)), Box("second", Vector3(0.0f, 0.9f, 0.0f)), Box("third", Vector3(9.0f, 0.0f, 0.0f))});
    // Without gravity "third" does not fall, and nothing but the overlap itself pushes the other
    // two.
    m_World.SetGravity(0.0f);
    for (const char* name : {"first", "second", "third"})
        m_World.AddRigidBody(Body(name));
    m_World.StepSimulation(0.033f);
    ASSERT_EQ(PairCount(), 1);
    ASSERT_EQ(m_World.GetCollisionEventDispatcher().GetPairs().size(), 1u);

    m_World.RemoveRigidBody(Body("second"));

    EXPECT_EQ(PairCount(), 0);
    EXPECT_TRUE(m_World.GetCollisionEventDispatcher().GetPairs().empty());
    EXPECT_FALSE(InLibraryWorld(Body("second")));
    EXPECT_EQ(Body("second")->GetPhysicsWorld(), nullptr);
    ASSERT_EQ(m_World.GetRigidBodies().size(), 2u);
    EXPECT_EQ(m_World.GetRigidBodies()[0].get(), Body("first").get());
    EXPECT_EQ(m_World.GetRigidBodies()[1].get(), Body("third").get());
    // A further step must not bring the pair back from a leftover entry.
    m_World.StepSimulation(0.033f);
    EXPECT_EQ(PairCount(), 0);
}

TEST_F(PhysicsWorldBodies, RemovingAnUnregisteredBodyStillTakesItOutOfTheLibraryWorld)
{
    Load({Box("registered", Vector3(0.0f)), Box("stray", Vector3(5.0f, 0.0f, 0.0f))});
    m_World.AddRigidBody(Body("registered"));
    // Goes round PhysicsWorld on purpose: Bullet knows the body, but the world's own list does
    // not.
    m_World.GetDynamicsWorld()->addRigidBody(Body("stray")->GetBody());

    m_World.RemoveRigidBody(Body("stray"));

    EXPECT_FALSE(InLibraryWorld(Body("stray")));
    EXPECT_EQ(Body("stray")->GetPhysicsWorld(), nullptr);
    ASSERT_EQ(m_World.GetRigidBodies().size(), 1u);
    EXPECT_EQ(m_World.GetRigidBodies()[0].get(), Body("registered").get());
}

TEST_F(PhysicsWorldBodies, RemoveRigidBodiesAndTheDestructorLeaveNoBodyBehind)
{
    Load({Box("a", Vector3(0.0f)), Box("b", Vector3(3.0f, 0.0f, 0.0f))});
    m_World.AddRigidBody(Body("a"));
    m_World.AddRigidBody(Body("b"));
    m_World.RemoveRigidBodies();
    EXPECT_TRUE(m_World.GetRigidBodies().empty());
    EXPECT_EQ(m_World.GetDynamicsWorld()->getNumCollisionObjects(), 0);
    EXPECT_EQ(Body("a")->GetPhysicsWorld(), nullptr);
    {
        // A removed body can be registered again, here in another world. When the scope ends, the
        // destructor has to clear the body's pointer, which would otherwise refer to a dead world.
        PhysicsWorld local;
        local.AddRigidBody(Body("a"));
        EXPECT_EQ(Body("a")->GetPhysicsWorld(), &local);
    }
    EXPECT_EQ(Body("a")->GetPhysicsWorld(), nullptr);
}

// The pre-tick hook hands every body its transform at the start of each
// library step, before the step moves it.
TEST_F(PhysicsWorldBodies, EveryBodyRecordsTheStartOfEachStep)
{
    Load({Box("falling", Vector3(0.0f, 10.0f, 0.0f))});
    const BodyPtr body = Body("falling");
    m_World.AddRigidBody(body);
    float startY = 0.0f;
    // Runs after the step has moved the body, so it reads the recorded start and not the current
    // position. It captures locals by reference, so no step may run once the test body has ended.
    m_World.AddPostTransformUpdateCallback(
        [&](qx::Timestep const&) { startY = body->GetStepStartTransform().getTranslation().getY(); }, 0);
    m_World.StepSimulation(0.033f);
    EXPECT_FLOAT_EQ(startY, 10.0f);
    const float afterFirst = body->GetBody()->getWorldTransform().getOrigin().y();
    EXPECT_LT(afterFirst, 10.0f);
    m_World.StepSimulation(0.033f);
    // The second step starts where the first one ended.
    EXPECT_FLOAT_EQ(startY, afterFirst);
}

TEST_F(PhysicsWorldBodies, SweptTestBoxesDrawTwelveGreenLinesPerBodyWithATransform)
{
    Load({Box("a", Vector3(0.0f)), Box("b", Vector3(3.0f, 0.0f, 0.0f)), Box("c", Vector3(6.0f, 0.0f, 0.0f))});
    for (const char* name : {"a", "b", "c"})
        m_World.AddRigidBody(Body(name));
    // The last body's actor loses its transform after registration.
    Root("c")->RemoveComponent(Root("c")->GetTransformComponent());

    // The first draw makes the shared batch (this test binary has no
    // other user of it); the batch must hold every line of the three.
    NullRenderer renderer;
    // Pointing at a stack object works here only because the release function above does nothing.
    const boost::intrusive_ptr<NullRenderer> flush(&renderer);
    m_World.RenderCCDOBBs();
    qx::debug::LineGraphics* lines = qx::debug::LineGraphics::GetLineGraphics(16);
    ASSERT_NE(lines, nullptr);
    // Drops the first draw's lines, so that the count below covers the second draw alone.
    lines->Flush(flush);
    m_World.RenderCCDOBBs();

    // Two bodies with 12 edges each and 2 vertices an edge make 48. The body without a transform
    // adds none.
    ASSERT_EQ(lines->GetCount(), 2 * 12 * 2);
    const uint8_t* colours = lines->GetColours();
    for (int i = 0; i < lines->GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(colours[i * 4 + 0], 0);
        EXPECT_EQ(colours[i * 4 + 1], 255);
        EXPECT_EQ(colours[i * 4 + 2], 0);
    }
    // The first edge runs from corner 0 (the box's minimum) to corner 1
    // (the same with the maximum y), in world space.
    const BodyPtr a = Body("a");
    // Positions take four floats a vertex, so p[4 + 1] is the y of the second vertex. A body fills
    // 24 vertices, so the second body starts at p[96].
    const float* p = lines->GetPositions();
    EXPECT_FLOAT_EQ(p[0], a->GetCCDMin().getX());
    EXPECT_FLOAT_EQ(p[1], a->GetCCDMin().getY());
    EXPECT_FLOAT_EQ(p[4 + 1], a->GetCCDMax().getY());
    // The second body's lines lie 3 m further along x.
    EXPECT_FLOAT_EQ(p[24 * 4], a->GetCCDMin().getX() + 3.0f);
    // The batch is shared and outlives this test, so it is left empty.
    lines->Flush(flush);
}

}  // namespace
