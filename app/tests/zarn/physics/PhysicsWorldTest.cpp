/*
 * Checks the world's time stepping, settings and contact bookkeeping with plain Bullet bodies,
 * without actors or a scene. The fixture's Frame makes one StepSimulation call and returns the
 * milliseconds that each library step reported to a callback, so an empty list means that nothing
 * was stepped. Add and Remove keep the bodies owned by the fixture in line with those the world
 * still points to. The table of stepping paths builds a new world per case instead, because time
 * and filter state carry over from frame to frame.
 */
#include "zarn/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RawBodies.h"
#include "support/Captured.h"

namespace {

using physicstest::GroundMesh;
using physicstest::MakeBox;
using physicstest::MakeGround;
using physicstest::RawBody;
using zarn::physics::PhysicsWorld;

// Comparisons with NaN are false, so a range check written as "refuse if below zero" would let it
// through. That is why it is tested apart from negative values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A world on the default path (whatever the platform's device type) that
// records, per StepSimulation, the step of every library step as the
// post-transform callbacks see it.
class PhysicsWorldTest : public ::testing::Test {
protected:
    PhysicsWorldTest()
    {
        m_World.SetUseReducedPhysics(false);
        m_World.AddPostTransformUpdateCallback([this](qx::Timestep const& step) { m_Steps.push_back(step.GetMilliseconds()); },
                                               0);
    }
    // Members are destroyed in reverse order, so m_Bodies is freed before m_World. Without this
    // loop the world would be left holding pointers to freed bodies.
    ~PhysicsWorldTest() override
    {
        for (btRigidBody* body : m_Added)
            m_World.RemoveCollisionObject(body);
    }

    // Clears first, so the result covers this call alone. m_Steps keeps the same values for a test
    // that cannot use the return value.
    std::vector<int> Frame(float seconds)
    {
        m_Steps.clear();
        m_World.StepSimulation(seconds);
        return m_Steps;
    }

    // Each RawBody sits in its own allocation, so the returned reference stays valid when the
    // vector grows.
    btRigidBody& Add(RawBody body)
    {
        m_Bodies.push_back(std::unique_ptr<RawBody>(new RawBody(std::move(body))));
        m_World.AddCollisionObject(m_Bodies.back()->body.get());
        m_Added.push_back(m_Bodies.back()->body.get());
        return *m_Bodies.back()->body;
    }
    // Also takes the body off m_Added, or the destructor would remove it a second time. The body
    // itself stays alive in m_Bodies, so references to it still hold.
    void Remove(btRigidBody& body)
    {
        m_World.RemoveCollisionObject(&body);
        for (size_t i = 0; i < m_Added.size(); ++i) {
            if (m_Added[i] == &body)
                m_Added.erase(m_Added.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    int PairCount() const
    {
        return m_World.GetDynamicsWorld()->getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
    }

    PhysicsWorld m_World;
    std::vector<int> m_Steps;
    // Owns the bodies passed to Add, including those already taken out of the world; m_Added lists
    // the ones still in it.
    std::vector<std::unique_ptr<RawBody>> m_Bodies;
    std::vector<btRigidBody*> m_Added;
};

TEST(PhysicsWorldTimestep, StepsBecomeWholeMillisecondsWithoutLosingOne)
{
    // Fractions are cut, not rounded: 0.0165 s is 16.5 ms and gives 16. The float nearest to 0.033
    // lies slightly below it, so cutting the exact product would give 32, and the first case
    // guards against that lost millisecond. Negative values and NaN give 0, and infinity gives the
    // largest 32-bit int.
    const struct {
        const char* name;
        float seconds;
        int milliseconds;
    } cases[] = {
        {"the fixed step 0.033", 0.033f, 33},
        {"half of it, 0.0165", 0.0165f, 16},
        {"the clamp 0.067", 0.067f, 67},
        {"one millisecond", 0.001f, 1},
        {"just under one", 0.0009f, 0},
        {"a sixtieth", 1.0f / 60.0f, 16},
        {"a thirtieth", 1.0f / 30.0f, 33},
        {"zero", 0.0f, 0},
        {"negative", -0.033f, 0},
        {"NaN", kNaN, 0},
        {"infinity", kInfinity, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhysicsWorld::ToTimestep(c.seconds).GetMilliseconds(), c.milliseconds);
    }
}

TEST_F(PhysicsWorldTest, ConstructionSettings)
{
    EXPECT_FLOAT_EQ(m_World.GetGravity(), -10.0f);
    EXPECT_FLOAT_EQ(m_World.GetFixedTimeStep(), 0.033f);
    EXPECT_FLOAT_EQ(m_World.GetTimeScale(), 1.0f);
    EXPECT_FALSE(m_World.IsUsingFixedSubSteps());
    EXPECT_TRUE(m_World.GetRigidBodies().empty());
    // Bullet's callbacks are plain functions that receive Bullet objects, so this pointer is the
    // way back from the library world to its owner.
    EXPECT_EQ(m_World.GetDynamicsWorld()->getWorldUserInfo(), &m_World);
    EXPECT_EQ(m_World.GetCollisionEventDispatcher().GetDispatcher(), m_World.GetDynamicsWorld()->getDispatcher());
    // This hook is one global variable in Bullet, shared by all the worlds in the process.
    EXPECT_EQ(gContactAddedCallback, &PhysicsWorld::ContactAddedCallback);
    EXPECT_EQ(m_World.GetDynamicsWorld()->m_preCollisionDetectionCallback, nullptr);
    EXPECT_NE(m_World.GetDynamicsWorld()->m_integrateTransformsCallback, nullptr);
}

TEST_F(PhysicsWorldTest, GravityIsSetAlongYOnly)
{
    // The sign is kept as given: a negative value pulls down.
    m_World.SetGravity(-20.0f);
    EXPECT_FLOAT_EQ(m_World.GetGravity(), -20.0f);
    const btVector3 gravity = m_World.GetDynamicsWorld()->getGravity();
    EXPECT_EQ(gravity.x(), 0.0f);
    EXPECT_EQ(gravity.z(), 0.0f);
}

// Library steps per frame, and the step each callback sees, on the three
// paths. Each case starts from a new world.
TEST(PhysicsWorldSteps, StepsPerFrameFollowThePathTheTimeScaleAndTheFixedStep)
{
    enum Path { kDefault, kFixedSubSteps, kReduced };
    // With fixed sub-steps, 0.2 s holds six steps of 0.033 s, but four run and the rest is
    // dropped, so a following 0.02 s frame is too short for one. Two frames of 0.02 s add up to
    // 0.04 s, enough for one. At half speed the step is 0.0165 s: 0.1 s holds six of those, again
    // cut to four. Reduced physics stops at two, although 0.1 s would hold three.
    const struct {
        const char* name;
        Path path;
        float timeScale;
        std::vector<float> frames;
        std::vector<int> lastFrameSteps;
    } cases[] = {
        {"steady 0.033 s frame: one step of 33 ms", kDefault, 1.0f, {0.033f, 0.033f}, {33}},
        {"time scale 0.5: one step of 16 ms", kDefault, 0.5f, {0.033f, 0.033f}, {16}},
        {"time scale 0: nothing", kDefault, 0.0f, {0.033f}, {}},
        {"a frame of 0.0005 s: nothing", kDefault, 1.0f, {0.0005f}, {}},
        {"fixed sub-steps, 0.1 s: three", kFixedSubSteps, 1.0f, {0.1f}, {33, 33, 33}},
        {"fixed sub-steps, 0.2 s: four, the rest dropped", kFixedSubSteps, 1.0f, {0.2f}, {33, 33, 33, 33}},
        {"fixed sub-steps, 0.2 s then 0.02 s: nothing left over", kFixedSubSteps, 1.0f, {0.2f, 0.02f}, {}},
        {"fixed sub-steps, 0.02 s twice: one", kFixedSubSteps, 1.0f, {0.02f, 0.02f}, {33}},
        {"fixed sub-steps at half speed, 0.1 s: four of 16 ms", kFixedSubSteps, 0.5f, {0.1f}, {16, 16, 16, 16}},
        {"reduced physics, 0.1 s: two", kReduced, 1.0f, {0.1f}, {33, 33}},
        {"reduced physics, 0.033 s: one", kReduced, 1.0f, {0.033f}, {33}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        // The default path is the one with both switches off.
        world.SetUseReducedPhysics(c.path == kReduced);
        world.SetUseFixedSubSteps(c.path == kFixedSubSteps);
        world.SetTimeScale(c.timeScale);
        std::vector<int> steps;
        world.AddPreTransformUpdateCallback([&steps](qx::Timestep const& step) { steps.push_back(step.GetMilliseconds()); },
                                            0);
        for (float frame : c.frames) {
            // Cleared before every frame, so only the last frame's steps are compared; earlier
            // frames just set up the state.
            steps.clear();
            world.StepSimulation(frame);
        }
        EXPECT_EQ(steps, c.lastFrameSteps);
    }
}

TEST_F(PhysicsWorldTest, ASkippedFrameLeavesTheFilterAlone)
{
    // Two of the frames last 0.05 s, which differs from the filter's 0.033 s, so a filter that had
    // taken them in would show it. In the last case a step of 0.033 s scaled by 0.02 is 0.00066 s,
    // less than a millisecond.
    const struct {
        const char* name;
        float timeScale;
        float frame;
    } cases[] = {
        {"a frame of 0.0005 s", 1.0f, 0.0005f},
        {"time scale 0", 0.0f, 0.05f},
        {"a scaled step under 1 ms", 0.02f, 0.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases can share one world because each must leave the filter as it found it.
        m_World.SetTimeScale(c.timeScale);
        EXPECT_TRUE(Frame(c.frame).empty());
        EXPECT_FLOAT_EQ(m_World.GetFrameTimeFilter().GetTargetValue(), 0.033f);
        EXPECT_FLOAT_EQ(m_World.GetFrameTimeFilter().GetFilteredValue(), 0.033f);
    }
}

TEST_F(PhysicsWorldTest, AHitchIsClampedAndTheFilterReturnsWithinAboutHalfASecond)
{
    Frame(0.033f);
    const std::vector<int> hitch = Frame(0.5f);
    ASSERT_EQ(hitch.size(), 1u);
    EXPECT_LE(hitch[0], 67);
    // The step must grow as well: the clamp limits the hitch, it does not hide it.
    EXPECT_GT(hitch[0], 33);
    // Back to steady frames: within 0.6 s of game time the step is the
    // frame again.
    std::vector<int> steps;
    // 18 frames of 0.033 s are 0.594 s. Only the last frame's steps are kept.
    for (int i = 0; i < 18; ++i)
        steps = Frame(0.033f);
    EXPECT_EQ(steps, std::vector<int>({33}));
}

TEST_F(PhysicsWorldTest, BadValuesAreRefusedWithALogLine)
{
    const std::string log = qx::testsupport::CapturedStderr([&] {
        m_World.SetGravity(kNaN);
        m_World.SetTimeScale(-1.0f);
        m_World.SetTimeScale(kNaN);
        m_World.SetFixedTimeStep(0.0f);
        m_World.SetFixedTimeStep(kInfinity);
        // Calling an empty boost::function throws, so it has to be turned away here and not during
        // a later step.
        m_World.AddPreTransformUpdateCallback(boost::function<void(qx::Timestep const&)>(), 0);
        m_World.AddPostTransformUpdateCallback(boost::function<void(qx::Timestep const&)>(), -10);
        EXPECT_TRUE(Frame(kNaN).empty());
        EXPECT_TRUE(Frame(kInfinity).empty());
    });
    for (const char* refusal : {"SetGravity: refused", "SetTimeScale: refused", "SetFixedTimeStep: refused",
                                "AddPreTransformUpdateCallback: refused", "AddPostTransformUpdateCallback: refused",
                                "StepSimulation: refused"}) {
        EXPECT_NE(log.find(refusal), std::string::npos) << refusal << "\n" << log;
    }
    // A refused value leaves the earlier one in place.
    EXPECT_FLOAT_EQ(m_World.GetGravity(), -10.0f);
    EXPECT_FLOAT_EQ(m_World.GetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m_World.GetFixedTimeStep(), 0.033f);
    EXPECT_FLOAT_EQ(m_World.GetFrameTimeFilter().GetTargetValue(), 0.033f);
    // The refused empty callbacks are not there to throw inside a step.
    EXPECT_NO_THROW(Frame(0.033f));
    // Read from m_Steps because the frame's return value is lost inside EXPECT_NO_THROW.
    EXPECT_EQ(m_Steps, std::vector<int>({33}));
}

TEST_F(PhysicsWorldTest, ResetRestoresTheTimeScaleAndRefreshesEveryBoxForOneCall)
{
    btRigidBody& wall = Add(MakeBox(btVector3(0.5f, 0.5f, 0.5f), 0.0f, btVector3(0.0f, 0.0f, 0.0f)));
    // Writes the transform only, so the broadphase box stays where it was until something
    // refreshes it.
    auto teleport = [&wall](float x) { wall.getWorldTransform().setOrigin(btVector3(x, 0.0f, 0.0f)); };
    // The half extent is 0.5, so the box begins near -0.5 for x = 0, 2.5 for x = 3 and 5.5 for x =
    // 6. The limits 0, 2 and 5 below tell these apart with room for a margin.
    auto boxMinX = [&wall] { return wall.getBroadphaseHandle()->m_aabbMin.x(); };

    // The library world starts with its update-all switch on; the first
    // step turns it off.
    Frame(0.033f);
    m_World.SetTimeScale(0.5f);
    teleport(3.0f);
    Frame(0.033f);
    EXPECT_LT(boxMinX(), 0.0f) << "a static body is not refreshed on its own";

    m_World.Reset();
    EXPECT_FLOAT_EQ(m_World.GetTimeScale(), 1.0f);
    // With fixed sub-steps, 0.1 s runs three library steps in one call, so the refresh is checked
    // over a whole call and not just a single step.
    m_World.SetUseFixedSubSteps(true);
    Frame(0.1f);
    EXPECT_GT(boxMinX(), 2.0f);
    EXPECT_FALSE(m_World.GetDynamicsWorld()->getForceUpdateAllAabbs());

    teleport(6.0f);
    // Long enough for one more step of 0.033 s, so the old box below is not the result of a
    // skipped frame.
    Frame(0.033f);
    EXPECT_LT(boxMinX(), 5.0f) << "only the call after the reset refreshes all";
}

TEST_F(PhysicsWorldTest, CallbacksSeeTheStartOfTheStepBeforeAndItsEndAfterIntegration)
{
    btRigidBody& box = Add(MakeBox(btVector3(0.5f, 0.5f, 0.5f), 1.0f, btVector3(0.0f, 10.0f, 0.0f)));
    float yBefore = 0.0f;
    float vBefore = 0.0f;
    float yAfter = 0.0f;
    // At this point gravity is already in the velocity, -10 * 0.033 = -0.33, but the position has
    // not moved yet. Integration then uses the new velocity, which gives y = 10 - 0.33 * 0.033,
    // about 9.989.
    m_World.AddPreTransformUpdateCallback(
        [&](qx::Timestep const&) {
            yBefore = box.getWorldTransform().getOrigin().y();
            vBefore = box.getLinearVelocity().y();
        },
        0);
    m_World.AddPostTransformUpdateCallback([&](qx::Timestep const&) { yAfter = box.getWorldTransform().getOrigin().y(); },
                                           0);
    Frame(0.033f);
    EXPECT_FLOAT_EQ(yBefore, 10.0f);
    EXPECT_NEAR(vBefore, -0.33f, 1e-5f);
    EXPECT_NEAR(yAfter, 10.0f - 0.33f * 0.033f, 1e-5f);
}

TEST_F(PhysicsWorldTest, TheEventDispatcherSeesTheStepsContactsAndForgetsARemovedBody)
{
    // The floor's top is at y = 0 and the box's underside at 0.49 - 0.5 = -0.01, so they already
    // touch in the first step.
    btRigidBody& floor = Add(MakeBox(btVector3(5.0f, 0.5f, 5.0f), 0.0f, btVector3(0.0f, -0.5f, 0.0f)));
    btRigidBody& box = Add(MakeBox(btVector3(0.5f, 0.5f, 0.5f), 1.0f, btVector3(0.0f, 0.49f, 0.0f)));
    Frame(0.033f);
    ASSERT_EQ(m_World.GetCollisionEventDispatcher().GetPairs().size(), 1u);
    EXPECT_EQ(PairCount(), 1);

    Remove(box);
    EXPECT_TRUE(m_World.GetCollisionEventDispatcher().GetPairs().empty());
    EXPECT_EQ(PairCount(), 0);
    // The freed body's address must not come back in a later step.
    m_Bodies.back().reset();
    Frame(0.033f);
    EXPECT_TRUE(m_World.GetCollisionEventDispatcher().GetPairs().empty());
    (void)floor;
}

TEST_F(PhysicsWorldTest, AChangedFilterDropsPairsAndTheNewFilterDecidesTheNextOnes)
{
    Add(MakeBox(btVector3(5.0f, 0.5f, 5.0f), 0.0f, btVector3(0.0f, -0.5f, 0.0f)));
    btRigidBody& box = Add(MakeBox(btVector3(0.5f, 0.5f, 0.5f), 1.0f, btVector3(0.0f, 0.49f, 0.0f)));
    // Keeps the box awake, since Bullet does not refresh the bounds of sleeping bodies in every
    // step.
    box.setActivationState(DISABLE_DEACTIVATION);
    Frame(0.033f);
    ASSERT_EQ(PairCount(), 1);

    // Bullet's default filter needs group and mask to match in both directions, so a mask of 0
    // rules out every pair. Changing the mask does not touch pairs already in the cache;
    // RefreshCollisionFilter drops those.
    box.getBroadphaseHandle()->m_collisionFilterMask = 0;
    m_World.RefreshCollisionFilter(box);
    EXPECT_EQ(PairCount(), 0);
    Frame(0.033f);
    EXPECT_EQ(PairCount(), 0);
    EXPECT_TRUE(m_World.GetCollisionEventDispatcher().GetPairs().empty());

    // -1 has all bits set, so the box accepts every group again.
    box.getBroadphaseHandle()->m_collisionFilterMask = -1;
    m_World.RefreshCollisionFilter(box);
    Frame(0.033f);
    EXPECT_EQ(PairCount(), 1);
}

// A box of half extents (1, 0.5, 2) and mass 1 dropped from y = 2 onto a
// ground mesh wound clockwise seen from above comes to rest on it.
TEST_F(PhysicsWorldTest, ADroppedBoxRestsOnTheGround)
{
    std::unique_ptr<GroundMesh> ground = MakeGround(4, 40.0f);
    // The ground is not a RawBody and does not go through Add, so the destructor knows nothing of
    // it. The test has to remove it before the local pointer frees it.
    m_World.AddCollisionObject(ground->body.get());
    btRigidBody& box = Add(MakeBox(btVector3(1.0f, 0.5f, 2.0f), 1.0f, btVector3(0.0f, 2.0f, 0.0f)));
    // 60 frames are 1.98 s. Falling 1.5 m at 10 m/s² takes about 0.55 s, and the rest is time to
    // settle.
    for (int i = 0; i < 60; ++i)
        Frame(0.033f);
    // At rest the centre is one half height, 0.5, above the ground.
    EXPECT_NEAR(box.getWorldTransform().getOrigin().y(), 0.5f, 0.02f);
    EXPECT_NEAR(box.getWorldTransform().getOrigin().x(), 0.0f, 0.02f);
    EXPECT_LT(box.getLinearVelocity().length(), 0.05f);
    Remove(box);
    m_World.RemoveCollisionObject(ground->body.get());
}

}  // namespace
