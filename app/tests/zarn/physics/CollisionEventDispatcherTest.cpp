/*
 * Follows touching boxes through simulation steps and checks which collision events their actors
 * receive, in what order and with what contact summary. The fixtures load boxes from scene data,
 * put recorders on their events components and add the bodies to a world without gravity; each
 * step then brings the pair table up to date and sends the events. Between steps the tests move
 * bodies, remove them or swap the dispatcher, then compare the recorded events with the table. One
 * test skips the stepping and fills contact manifolds by hand to check the averages. Recorders
 * must be unregistered before they are destroyed.
 */
#include "zarn/physics/CollisionEventDispatcher.h"

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <string>
#include <vector>

#include "PhysicsSceneBuilder.h"
#include "RawBodies.h"
#include "general/components/EventsComponent.h"
#include "qx/IEventListener.h"
#include "qx/componentsold/Actor.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace {

using physicstest::ActorData;
using physicstest::BoxCollider;
using physicstest::On;
using physicstest::RigidBody;
using physicstest::Transform;
using Vectormath::Aos::Vector3;
using zarn::physics::CollisionInfo;
using zarn::physics::CollisionPairState;
using zarn::physics::OnCollisionEnterEvent;
using zarn::physics::OnCollisionExitEvent;
using zarn::physics::OnCollisionStayEvent;
using zarn::physics::PhysicsWorld;
using zarn::physics::RigidBodyComponent;
using BodyPtr = qx::componentsold::component_ptr<RigidBodyComponent>;

// A flat copy of one event, since the event itself is only lent for the call. The body pointers
// are compared or tested for null, never followed, so they may outlast the bodies.
struct Heard {
    int id;
    RigidBodyComponent* bodyA;
    RigidBodyComponent* bodyB;
    int numContactPoints;
    float normalLength;
};

// Keeps what every collision event told one actor.
class Recorder : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        // The three event classes each carry their own info, so each is tried in turn. For any
        // other event this stays null and nothing is recorded.
        const CollisionInfo* info = nullptr;
        if (const auto* e = dynamic_cast<const OnCollisionEnterEvent*>(&event))
            info = &e->info;
        else if (const auto* s = dynamic_cast<const OnCollisionStayEvent*>(&event))
            info = &s->info;
        else if (const auto* x = dynamic_cast<const OnCollisionExitEvent*>(&event))
            info = &x->info;
        if (info)
            heard.push_back({event.GetEventId(), info->bodyA.get(), info->bodyB.get(), info->numContactPoints,
                             static_cast<float>(Vectormath::Aos::length(info->normal))});
        return false;
    }
    // Just the event numbers in order of arrival, for comparing a whole history at once.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Heard& h : heard)
            ids.push_back(h.id);
        return ids;
    }
    std::vector<Heard> heard;
};

// Half extents of 0.5 make a cube of side 1, so two unturned boxes touch once their centres are
// about 1 apart along one axis.
ActorData Box(const std::string& name, const Vector3& position)
{
    return {name, {Transform(position), RigidBody(1.0f, zarn::CollisionGroup::DriverCars), BoxCollider(Vector3(0.5f))}, {}};
}

// Two unit boxes, one a hair above the other, without gravity, each with
// a recorder on its events component.
class CollisionEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Centres 0.99 apart overlap by 0.01, which gives a contact in the very first step.
        m_Scene = m_Loader.Load({Box("lower", Vector3(0.0f)), Box("upper", Vector3(0.0f, 0.99f, 0.0f))});
        ASSERT_TRUE(m_Scene);
        m_World.SetUseReducedPhysics(false);
        // With no gravity, only the contact itself can move the boxes.
        m_World.SetGravity(0.0f);
        m_Lower = On<RigidBodyComponent>(m_Loader.Root("lower"));
        m_Upper = On<RigidBodyComponent>(m_Loader.Root("upper"));
        ASSERT_TRUE(m_Lower && m_Upper);
        // The recorders go on before the bodies join the world, so the first contact can't be
        // missed.
        m_Lower->GetEventsComponent()->RegisterEvent(&m_LowerHeard);
        m_Upper->GetEventsComponent()->RegisterEvent(&m_UpperHeard);
        m_World.AddRigidBody(m_Lower);
        m_World.AddRigidBody(m_Upper);
    }
    // The recorders are destroyed before the loader that is declared above them, so the events
    // components would be left with dangling listeners without this. The handles are null if SetUp
    // stopped early.
    void TearDown() override
    {
        if (m_Lower)
            m_Lower->GetEventsComponent()->UnregisterEvent(&m_LowerHeard);
        if (m_Upper)
            m_Upper->GetEventsComponent()->UnregisterEvent(&m_UpperHeard);
    }

    // Declared first so that it is destroyed last, after the loader, the scene and the body
    // handles.
    PhysicsWorld m_World;
    physicstest::SceneLoader m_Loader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    BodyPtr m_Lower;
    BodyPtr m_Upper;
    Recorder m_LowerHeard;
    Recorder m_UpperHeard;
};

TEST_F(CollisionEvents, OneEnterAStayEveryStepAndOneExitWithNoPointsAfterMovingApart)
{
    for (int i = 0; i < 3; ++i)
        m_World.StepSimulation(0.033f);
    // Three steps give one enter (1075) and then one stay (1076) for each further step, not a stay
    // in the same step as the enter.
    const std::vector<int> touching = {1075, 1076, 1076};
    EXPECT_EQ(m_LowerHeard.Ids(), touching);
    EXPECT_EQ(m_UpperHeard.Ids(), touching);
    EXPECT_TRUE(m_Lower->IsCollidingWith(*m_Upper));
    EXPECT_TRUE(m_Upper->IsCollidingWith(*m_Lower));
    ASSERT_FALSE(m_LowerHeard.heard.empty());
    const Heard& enter = m_LowerHeard.heard.front();
    EXPECT_EQ(enter.bodyA, m_Lower.get());
    // Each listener is told about the pair from its own side: bodyA is the actor that hears the
    // event and bodyB is the other one. The upper box gets them swapped.
    EXPECT_EQ(enter.bodyB, m_Upper.get());
    EXPECT_GE(enter.numContactPoints, 1);
    EXPECT_LE(enter.numContactPoints, 4);
    EXPECT_NEAR(enter.normalLength, 1.0f, 1e-3f);
    EXPECT_EQ(m_UpperHeard.heard.front().bodyA, m_Upper.get());
    EXPECT_EQ(m_UpperHeard.heard.front().bodyB, m_Lower.get());

    // The lower box's top is near 0.5 and the upper one's bottom is now at 4.5, so no contact can
    // survive. The broadphase update tells the library about the jump.
    m_Upper->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
    m_Upper->ForceBroadphaseUpdate();
    m_World.StepSimulation(0.033f);
    m_World.StepSimulation(0.033f);

    for (Recorder* recorder : {&m_LowerHeard, &m_UpperHeard}) {
        // One enter, two stays and one exit. The second step after the move is there to show that
        // the exit is not sent again.
        ASSERT_EQ(recorder->heard.size(), 4u);
        const Heard& exit = recorder->heard.back();
        EXPECT_EQ(exit.id, 1077);
        EXPECT_EQ(exit.numContactPoints, 0);
        EXPECT_EQ(exit.normalLength, 0.0f);
        // The exit still names both bodies, although it has no points and a zero normal.
        EXPECT_TRUE(exit.bodyA && exit.bodyB);
    }
    EXPECT_FALSE(m_Lower->IsCollidingWith(*m_Upper));
    EXPECT_FALSE(m_Upper->IsCollidingWith(*m_Lower));
    EXPECT_TRUE(m_World.GetCollisionEventDispatcher().GetPairTable().empty());
}

// Removal is silent: the pair and the partner's note of it vanish at once, and no exit event is
// sent.
TEST_F(CollisionEvents, RemovingABodyPurgesItsPairsAndPartnersWithoutEvents)
{
    m_World.StepSimulation(0.033f);
    ASSERT_TRUE(m_Lower->IsCollidingWith(*m_Upper));
    m_World.RemoveRigidBody(m_Upper);
    EXPECT_TRUE(m_World.GetCollisionEventDispatcher().GetPairTable().empty());
    EXPECT_FALSE(m_Lower->IsCollidingWith(*m_Upper));
    EXPECT_FALSE(m_Upper->IsCollidingWith(*m_Lower));
    // Another step would bring out an exit that had only been put off; the history must still hold
    // the single enter.
    m_World.StepSimulation(0.033f);
    EXPECT_EQ(m_LowerHeard.Ids(), std::vector<int>{1075});
}

// A listener that takes the other body out of the world on contact.
class Remover : public qx::IEventListener {
public:
    Remover(PhysicsWorld& world, const BodyPtr& victim) : m_World(world), m_Victim(victim) {}
    bool OnEvent(const qx::Event& event) override
    {
        // The world check keeps a later enter event from removing a body that is already out.
        if (event.GetEventId() == OnCollisionEnterEvent::kEventId && m_Victim->GetPhysicsWorld())
            m_World.RemoveRigidBody(m_Victim);
        return false;
    }

private:
    PhysicsWorld& m_World;
    BodyPtr m_Victim;
};

// The body is removed from inside the event call, while the dispatcher is still working on that
// pair. The pair must not survive or send anything more. What the removed body's own recorder
// heard is left open.
TEST_F(CollisionEvents, AListenerMayRemoveABodyWhileEventsAreSent)
{
    Remover remover(m_World, m_Upper);
    m_Lower->GetEventsComponent()->RegisterEvent(&remover);
    m_World.StepSimulation(0.033f);
    // The remover is a local, so it has to be unregistered before the test ends.
    m_Lower->GetEventsComponent()->UnregisterEvent(&remover);
    EXPECT_EQ(m_Upper->GetPhysicsWorld(), nullptr);
    EXPECT_TRUE(m_World.GetCollisionEventDispatcher().GetPairTable().empty());
    EXPECT_FALSE(m_Lower->IsCollidingWith(*m_Upper));
    EXPECT_FALSE(m_Upper->IsCollidingWith(*m_Lower));
    EXPECT_EQ(m_LowerHeard.Ids(), std::vector<int>{1075});
    m_World.StepSimulation(0.033f);
    EXPECT_EQ(m_LowerHeard.Ids(), std::vector<int>{1075});
}

TEST_F(CollisionEvents, ANewDispatcherDropsThePairsWithoutExitEvents)
{
    m_World.StepSimulation(0.033f);
    zarn::physics::CollisionEventDispatcher& dispatcher = m_World.GetCollisionEventDispatcher();
    btDispatcher* library = dispatcher.GetDispatcher();
    // Setting the dispatcher already in use changes nothing, so the pair stays. Only a different
    // one, here null, empties the table, because the pairs' manifolds belong to the old
    // dispatcher.
    dispatcher.SetDispatcher(library);
    EXPECT_EQ(dispatcher.GetPairTable().size(), 1u);
    dispatcher.SetDispatcher(nullptr);
    EXPECT_TRUE(dispatcher.GetPairTable().empty());
    // An update without a dispatcher must do nothing. The library's own one is then put back for
    // the world.
    dispatcher.Update();
    dispatcher.SetDispatcher(library);
    EXPECT_EQ(m_LowerHeard.Ids(), std::vector<int>{1075});
}

// Manifolds filled by hand: the summary's means run over every point of
// every manifold, and a point is dropped only when it lies near all kept.
TEST(CollisionPairState, SummaryMeansOverBothManifoldsAndKeepsPointsApart)
{
    physicstest::RawBody a = physicstest::MakeBox(btVector3(0.5f, 0.5f, 0.5f), 1.0f, btVector3(0.0f, 0.0f, 0.0f));
    physicstest::RawBody b = physicstest::MakeBox(btVector3(0.5f, 0.5f, 0.5f), 1.0f, btVector3(0.0f, 1.0f, 0.0f));
    btPersistentManifold first(a.body.get(), b.body.get(), 0, 0.02f, 0.02f);
    btPersistentManifold second(a.body.get(), b.body.get(), 0, 0.02f, 0.02f);
    // Bullet's constructor takes only the local points, the normal and the distance. The world
    // positions, normally filled in during collision detection, are set by hand.
    auto Point = [](float x, float distance) {
        btManifoldPoint point(btVector3(x, 0.0f, 0.0f), btVector3(x, 0.0f, 0.0f), btVector3(0.0f, 1.0f, 0.0f),
                              distance);
        point.m_positionWorldOnB = btVector3(x, 0.0f, 0.0f);
        point.m_positionWorldOnA = btVector3(x, 0.0f, 0.0f);
        return point;
    };
    // Two spots one metre apart, twice each.
    first.addManifoldPoint(Point(0.0f, -0.1f));
    first.addManifoldPoint(Point(0.1f, -0.3f));
    second.addManifoldPoint(Point(1.0f, -0.1f));
    second.addManifoldPoint(Point(1.1f, -0.3f));

    CollisionPairState state;
    state.manifolds.push_back(&first);
    state.manifolds.push_back(&second);
    CollisionInfo info;
    // A stale value, to show that building the summary overwrites it.
    info.relativeNormalVelocity = 7.0f;
    state.BuildCollisionInfo(info);

    EXPECT_GE(info.numContactPoints, 2);
    EXPECT_LE(info.numContactPoints, 4);
    // All four points count, even those that are not kept: (-0.1 - 0.3 - 0.1 - 0.3) / 4 = -0.2,
    // and for x (0 + 0.1 + 1 + 1.1) / 4 = 0.55.
    EXPECT_NEAR(info.averageDistance, -0.2f, 1e-5f);
    EXPECT_NEAR(info.averagePosition.getX(), 0.55f, 1e-5f);
    EXPECT_NEAR(info.normal.getY(), 1.0f, 1e-5f);
    EXPECT_EQ(info.relativeNormalVelocity, 0.0f);
    // The summary doesn't name the bodies; that is left to whoever sends the event.
    EXPECT_FALSE(info.bodyA);
    // The spots lie around 0 and 1, so 0.5 divides them. Each must have at least one kept point,
    // or a whole area of contact would have been lost.
    bool nearZero = false, nearOne = false;
    for (int i = 0; i < info.numContactPoints; ++i) {
        nearZero |= info.contactPoints[i].getX() < 0.5f;
        nearOne |= info.contactPoints[i].getX() > 0.5f;
        EXPECT_NEAR(info.contactNormals[i].getY(), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(nearZero && nearOne);
}

}  // namespace

// A hub box between two others that touch it one after the other: the hub
// hears its pairs in the order they first touched, whichever that is, so a
// replay runs its listeners alike (the pair table's own order follows the
// bodies' addresses, the same for both orders below).
class CollisionOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The side boxes are parked at heights 20 and 40, clear of the hub and of each other.
        m_Scene = m_Loader.Load({Box("hub", Vector3(0.0f)), Box("left", kAway), Box("right", kAway * 2.0f)});
        ASSERT_TRUE(m_Scene);
        m_World.SetUseReducedPhysics(false);
        m_World.SetGravity(0.0f);
        m_Hub = On<RigidBodyComponent>(m_Loader.Root("hub"));
        m_Left = On<RigidBodyComponent>(m_Loader.Root("left"));
        m_Right = On<RigidBodyComponent>(m_Loader.Root("right"));
        ASSERT_TRUE(m_Hub && m_Left && m_Right);
        m_Hub->GetEventsComponent()->RegisterEvent(&m_HubHeard);
        for (const BodyPtr& body : {m_Hub, m_Left, m_Right})
            m_World.AddRigidBody(body);
    }
    void TearDown() override
    {
        if (m_Hub)
            m_Hub->GetEventsComponent()->UnregisterEvent(&m_HubHeard);
    }

    // The velocity is cleared because an earlier contact may have pushed the body, and it would
    // drift out of its 0.01 overlap.
    void Place(const BodyPtr& body, const Vector3& position)
    {
        body->SetPosition(position);
        body->SetLinearVelocity(Vector3(0.0f));
        body->ForceBroadphaseUpdate();
    }
    // The first to touch, a step, the second, a step: then who the hub
    // hears, in order, over one more step.
    std::vector<RigidBodyComponent*> TouchInOrder(const BodyPtr& first, const Vector3& firstAt, const BodyPtr& second,
                                                 const Vector3& secondAt)
    {
        Place(first, firstAt);
        m_World.StepSimulation(0.033f);
        Place(second, secondAt);
        m_World.StepSimulation(0.033f);
        // Forgets the enter events and the first stays, so the list holds just the last step: one
        // event for each pair, in the order they were sent.
        m_HubHeard.heard.clear();
        m_World.StepSimulation(0.033f);
        std::vector<RigidBodyComponent*> others;
        for (const Heard& h : m_HubHeard.heard)
            others.push_back(h.bodyB);
        return others;
    }
    // Two steps after the boxes are apart let the exits go out and the pairs be dropped, so the
    // next round counts its first touches afresh.
    void PartAll()
    {
        Place(m_Left, kAway);
        Place(m_Right, kAway * 2.0f);
        Place(m_Hub, Vector3(0.0f));
        m_World.StepSimulation(0.033f);
        m_World.StepSimulation(0.033f);
    }

    const Vector3 kAway = Vector3(0.0f, 20.0f, 0.0f);
    // Each side box overlaps the hub by 0.01. Their own centres are 1.98 apart, so they never
    // touch each other and the hub has exactly two pairs.
    const Vector3 kLeftOfHub = Vector3(-0.99f, 0.0f, 0.0f);
    const Vector3 kRightOfHub = Vector3(0.99f, 0.0f, 0.0f);
    PhysicsWorld m_World;
    physicstest::SceneLoader m_Loader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    BodyPtr m_Hub;
    BodyPtr m_Left;
    BodyPtr m_Right;
    Recorder m_HubHeard;
};

// Both rounds use the same bodies at the same addresses, so a walk in address order could match
// only one of the two expected lists.
TEST_F(CollisionOrder, PairsAreHeardInTheOrderTheyFirstTouchedWhateverTheAddresses)
{
    EXPECT_EQ(TouchInOrder(m_Left, kLeftOfHub, m_Right, kRightOfHub),
              (std::vector<RigidBodyComponent*>{m_Left.get(), m_Right.get()}));
    PartAll();
    EXPECT_EQ(TouchInOrder(m_Right, kRightOfHub, m_Left, kLeftOfHub),
              (std::vector<RigidBodyComponent*>{m_Right.get(), m_Left.get()}));
}
