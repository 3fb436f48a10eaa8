/*
 * Puts a physics state onto a car's rigid body, replays a span of time on it and blends the result
 * with the pose the car had before. The tests call ApplyRigidbody or Apply, then Simulate or
 * Interpolate as they need, and read the outcome from the body, the actor or a recording double.
 * The fixture's post-step callback notes each step's length and the time left, which shows how a
 * span was cut. The limits and the blend fraction live in one settings singleton, so the fixture
 * resets it before and after each test.
 */
#include "zarn/multiplayer/car/RaycastCarSimulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <boost/make_shared.hpp>

#include "RemoteCarRig.h"
#include "support/Captured.h"

namespace zarn {
namespace car {
namespace {

using cartest::CarRig;
using cartest::On;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
namespace mp = zarn::multiplayer;

class RaycastCarSimulatorTest : public ::testing::Test {
protected:
    RaycastCarSimulatorTest() : simulator(On<RaycastCarComponent>(rig.CarActor()))
    {
        mp::Settings::GetInstance().Reset();
        rig.Step(30);
        simulator.SetPostStepCallback([this](int32_t step, int32_t remaining) {
            steps.push_back(step);
            remainders.push_back(remaining);
        });
    }
    ~RaycastCarSimulatorTest() override { mp::Settings::GetInstance().Reset(); }

    // Gravity is given as a force, not an acceleration: the first test's -6000 reads back as -5
    // m/s^2, a mass of 1200 kg, so the -12000 here is -10 m/s^2.
    mp::PhysicsState AtRest(const Quat& rotation) const
    {
        mp::PhysicsState state;
        state.position[1] = 0.6f;
        state.rotation[0] = rotation.getX();
        state.rotation[1] = rotation.getY();
        state.rotation[2] = rotation.getZ();
        state.rotation[3] = rotation.getW();
        state.gravityForce[1] = -12000.0f;
        state.angularDamping = 0.3f;
        return state;
    }

    // The rig must stay declared before the simulator, whose constructor argument is a component
    // of the rig's car.
    CarRig rig;
    RaycastCarSimulator simulator;
    std::vector<int32_t> steps;
    std::vector<int32_t> remainders;
};

TEST_F(RaycastCarSimulatorTest, GravityForceAndDampingReachTheBody)
{
    mp::PhysicsState state = AtRest(Quat::identity());
    state.gravityForce[1] = -6000.0f;
    simulator.ApplyRigidbody(state);
    const btRigidBody& body = *rig.Body().GetBody();
    EXPECT_NEAR(-5.0f, body.getGravity().y(), 1e-5f);
    EXPECT_EQ(0.0f, body.getLinearDamping());
    EXPECT_NEAR(0.3f, body.getAngularDamping(), 1e-6f);
}

TEST_F(RaycastCarSimulatorTest, SpansAreCutIntoFixedStepsEitherWay)
{
    struct Case {
        const char* name;
        int32_t span;
        bool wholeStep;
        std::vector<int32_t> steps;
    };
    // A span is cut into 33 ms steps and a shorter last one: 300 is nine steps (297) and 3 over. A
    // negative span is cut the same way with negative steps, and the whole-step setting hands the
    // span over in one piece.
    const Case cases[] = {
        {"zero", 0, false, {}},
        {"under one step", 20, false, {20}},
        {"40 ms", 40, false, {33, 7}},
        {"the threshold", 300, false, {33, 33, 33, 33, 33, 33, 33, 33, 33, 3}},
        {"backwards", -40, false, {-33, -7}},
        {"whole step", 40, true, {40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        remainders.clear();
        simulator.SetWholeStep(c.wholeStep);
        simulator.Simulate(c.span);
        EXPECT_EQ(c.steps, steps);
        // A span of zero makes no step and so no callback, which leaves no remainder to look at.
        if (!remainders.empty()) {
            EXPECT_EQ(0, remainders.back());
        }
    }
}

TEST_F(RaycastCarSimulatorTest, ReplayLongerThanTheThresholdIsRefused)
{
    const Vector3 before = rig.Body().GetWorldTransform().getTranslation();
    struct Case {
        float threshold;
        int32_t span;
    };
    // A threshold tuned up past all reason still bounds the replay.
    const Case cases[] = {{300.0f, 301}, {300.0f, -301}, {300.0f, 1000000}, {1e9f, 1001}, {1e9f, -1000000}};
    // The limit is inclusive and holds in both directions: 300 ms ran in the test above, 301 and
    // -301 are refused. With the threshold at 1e9 a span of 1001 ms is still refused.
    for (const Case& c : cases) {
        const int32_t span = c.span;
        mp::Settings::GetInstance().desyncThreshold = c.threshold;
        SCOPED_TRACE(std::to_string(span) + " ms, threshold " + std::to_string(c.threshold));
        const std::string log = qx::testsupport::CapturedStderr([&] { simulator.Simulate(span); });
        EXPECT_NE(std::string::npos, log.find("Simulate: refused")) << log;
        EXPECT_TRUE(steps.empty());
    }
    EXPECT_EQ(before.getY(), rig.Body().GetWorldTransform().getTranslation().getY());
}

TEST_F(RaycastCarSimulatorTest, ReplayMovesTheCarAsTheWorldWouldWithoutOtherBodies)
{
    mp::PhysicsState state = AtRest(Quat::identity());
    state.position[1] = 5.0f;  // in the air: only gravity acts
    simulator.ApplyRigidbody(state);
    simulator.Simulate(66);
    // Two semi-implicit steps of 33 ms under -10 m/s^2.
    const float t = 0.033f;
    // Velocity is updated before position, so the first step falls 10t^2 and the second 20t^2,
    // 30t^2 together: about 0.033 m, from 5 to 4.967. The speed after both is 20t, 0.66 m/s
    // downwards.
    EXPECT_NEAR(5.0f - 10.0f * t * t * 3.0f, rig.Body().GetWorldTransform().getTranslation().getY(), 1e-4f);
    EXPECT_NEAR(-10.0f * 2.0f * t, rig.Body().GetLinearVelocity().getY(), 1e-4f);
    // The forces are left clear for the world's own step.
    EXPECT_EQ(0.0f, rig.Body().GetBody()->getTotalForce().length());
}

TEST_F(RaycastCarSimulatorTest, InterpolationBlendsPositionAndRotationTheShorterWay)
{
    struct Case {
        const char* name;
        float degrees;
        bool flipped;
        float fraction;
        float expectedDegrees;
    };
    const Case cases[] = {
        {"quarter turn", 90.0f, false, 0.5f, 45.0f},
        {"quarter turn of the other sign", 90.0f, true, 0.5f, 45.0f},
        {"nearly equal, linear", 2.0f, false, 0.5f, 1.0f},
        {"a third of the way", 120.0f, false, 0.25f, 30.0f},
        {"fraction 1 keeps the replay", 90.0f, false, 1.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mp::Settings::GetInstance().interpolationFraction = c.fraction;
        // The blend starts from the pose the body has before the state is applied, so each case
        // puts it back to x = 0 without rotation.
        rig.Body().SetTransform(Vectormath::Aos::Matrix4(Quat::identity(), Vector3(0.0f, 0.6f, 0.0f)));
        Quat target = Quat::rotationY(c.degrees * 3.14159265f / 180.0f);
        // A quaternion and its negative are the same rotation. Blending towards the negated one
        // without a sign check would go the long way round instead of through 45 degrees.
        if (c.flipped)
            target = -target;
        mp::PhysicsState state = AtRest(target);
        state.position[0] = 8.0f;
        simulator.ApplyRigidbody(state);
        simulator.Interpolate();
        const Quat rotation = rig.CarActor()->GetTransformComponent()->GetLocalRotation();
        // Taking the absolute value of w makes the angle the same for either sign of the
        // quaternion.
        const float angle = 2.0f * std::acos(std::fabs(rotation.getW())) * 180.0f / 3.14159265f;
        EXPECT_NEAR(c.expectedDegrees, angle, 0.01f);
        EXPECT_NEAR(8.0f * c.fraction, rig.Body().GetWorldTransform().getTranslation().getX(), 1e-4f);
    }
}

TEST_F(RaycastCarSimulatorTest, HealthOfTheRecordStaysInsideTheCarsRange)
{
    const boost::shared_ptr<cartest::RecordingMultiplayerHealth> health = boost::make_shared<cartest::RecordingMultiplayerHealth>();
    health->maxHealth = 250.0f;
    simulator.SetHealth(health);
    mp::RaycastCarUpdate record;
    record.physics = AtRest(Quat::identity());
    record.engine.currentGear = record.engine.targetGear = 1;
    // The values lie above, below and inside the range of 0 to 250, and each Apply must pass on
    // exactly one clamped value.
    for (float value : {300.0f, -1.0f, 120.0f}) {
        record.scoring.health = value;
        simulator.Apply(record);
    }
    EXPECT_EQ((std::vector<float>{250.0f, 0.0f, 120.0f}), health->applied);
}

}  // namespace
}  // namespace car
}  // namespace zarn
