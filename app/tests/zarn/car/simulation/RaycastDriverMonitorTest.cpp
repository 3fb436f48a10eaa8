/*
 * Drives a local car, samples it into a multiplayer record and compares the record with what the
 * car's own components report. The fixture sets health and inputs and steps the car before each
 * test body, so the tests start from a car that moves and turns. One test closes the loop: it
 * writes the record to bytes, sends them to the rig's remote car and samples that car again. Two
 * others cover a driver with a separate controller and a driver that has no car.
 */
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"

#include <gtest/gtest.h>

#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <boost/make_shared.hpp>

#include "RemoteCarRig.h"
#include "zarn/car/damage/IDriverHealth.h"

namespace zarn {
namespace car {
namespace {

using cartest::On;
using cartest::RemoteCarRig;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
namespace mp = zarn::multiplayer;

// The health a race mode gives a driver, which also offers the record's
// health.
class DriverHealth : public IDriverHealth, public IMultiplayerHealth {
public:
    float GetMaxHealth() const override { return 100.0f; }
    void ApplyDamage(float amount, bool) override { health -= amount; }
    void PrepareUpdate(mp::ScoringState& state) const override { state.health = health; }
    void ApplyUpdate(const mp::ScoringState& state) override { health = state.health; }

    // Neither the maximum of 100 nor the default of 0, so a record that holds 64 must have got it
    // from this object.
    float health = 64.0f;
};

class RaycastDriverMonitorTest : public ::testing::Test {
protected:
    RaycastDriverMonitorTest() : driver(boost::make_shared<RaycastDriver>(rig.LocalActor()))
    {
        driver->SetHealthComponent(health);
        // The local car drives off turning, so that every part of its state
        // has a value of its own.
        rig.rig.SetInput(VehicleInputStateComponent::kThrottle, 1.0f);
        rig.rig.SetInput(VehicleInputStateComponent::kSteeringAngle, 8.0f);
        // These steps have to follow the inputs: the record test relies on the speed built up
        // here, more than 5 along -Z.
        rig.rig.Step(40);
    }

    // Declared before the driver, whose initializer already asks the rig for the local actor.
    RemoteCarRig rig;
    boost::shared_ptr<DriverHealth> health = boost::make_shared<DriverHealth>();
    boost::shared_ptr<RaycastDriver> driver;
};

// A tolerance of 0 asks for exact equality, because EXPECT_NEAR passes when the difference is no
// larger than the tolerance.
void ExpectVector(const float* actual, const Vector3& expected, float tolerance)
{
    EXPECT_NEAR(expected.getX(), actual[0], tolerance);
    EXPECT_NEAR(expected.getY(), actual[1], tolerance);
    EXPECT_NEAR(expected.getZ(), actual[2], tolerance);
}

TEST_F(RaycastDriverMonitorTest, RecordHoldsTheCarsState)
{
    const mp::RaycastCarUpdate record = RaycastDriverMonitor(driver).PrepareUpdate(4321);
    const physics::RigidBodyComponent& body = *On<physics::RigidBodyComponent>(rig.LocalActor());
    const auto& transform = *rig.LocalActor()->GetTransformComponent();

    EXPECT_EQ(4321, record.timeStamp);
    EXPECT_EQ(1.0f, record.input.throttle);
    EXPECT_EQ(8.0f, record.input.steering);
    ExpectVector(record.physics.position, body.GetWorldTransform().getTranslation(), 0.0f);
    const Quat rotation = transform.GetLocalRotation();
    // The array order is x, y, z, w; Y and W are the parts that a turn about the vertical changes.
    EXPECT_EQ(rotation.getY(), record.physics.rotation[1]);
    EXPECT_EQ(rotation.getW(), record.physics.rotation[3]);
    ExpectVector(record.physics.linearVelocity, body.GetLinearVelocity(), 0.0f);
    ExpectVector(record.physics.angularVelocity, body.GetAngularVelocity(), 0.0f);
    EXPECT_GT(-record.physics.linearVelocity[2], 5.0f);
    // Gravity of -10 m/s^2 on 1200 kg.
    ExpectVector(record.physics.gravityForce, Vector3(0.0f, -12000.0f, 0.0f), 0.01f);
    // Bullet can be built with double scalars, so the cast brings this side to float before the
    // exact comparison.
    EXPECT_EQ(static_cast<float>(body.GetBody()->getAngularDamping()), record.physics.angularDamping);
    const EngineComponent& engine = *On<EngineComponent>(rig.LocalActor());
    EXPECT_EQ(engine.GetCurrentGear(), record.engine.currentGear);
    EXPECT_EQ(engine.GetTargetGear(), record.engine.targetGear);
    EXPECT_EQ(64.0f, record.scoring.health);
}

TEST_F(RaycastDriverMonitorTest, InputsComeFromTheCurrentController)
{
    const boost::shared_ptr<cartest::RecordingController> controller =
        boost::make_shared<cartest::RecordingController>();
    driver->SetController(controller);
    // The fixture sets throttle and steering but no brake, so 0.25 can only come from this
    // controller.
    controller->InternalSetInput(VehicleInputStateComponent::kBrake, 0.25f);
    const mp::RaycastCarUpdate record = RaycastDriverMonitor(driver).PrepareUpdate(0);
    EXPECT_EQ(0.25f, record.input.brake);
}

TEST_F(RaycastDriverMonitorTest, SampledRecordReadBackAndReplayedGivesTheSameState)
{
    const mp::RaycastCarUpdate sent = RaycastDriverMonitor(driver).PrepareUpdate(1000);
    // The writer gets a bare pointer, so the buffer must already have its full size.
    std::vector<uint8_t> bytes(mp::RaycastCarUpdate::kSize);
    mp::WriteRaycastCarUpdate(sent, bytes.data());
    // The clock equals the record's time stamp, which leaves no gap between sampling and replay.
    // Clock and fraction have to be set before Send.
    rig.race->clock = 1000;
    mp::Settings::GetInstance().interpolationFraction = 1.0f;
    rig.Send(bytes);

    // The remote copy, sampled the same way, is the local car.
    const boost::shared_ptr<RaycastDriver> remote = boost::make_shared<RaycastDriver>(rig.RemoteActor());
    // Both drivers share one health object, so their health would agree whatever was sent; it is
    // not compared below.
    remote->SetHealthComponent(health);
    const mp::RaycastCarUpdate copy = RaycastDriverMonitor(remote).PrepareUpdate(1000);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sent.physics.position[i], copy.physics.position[i], 1e-5f) << i;
        EXPECT_NEAR(sent.physics.linearVelocity[i], copy.physics.linearVelocity[i], 1e-5f) << i;
        EXPECT_NEAR(sent.physics.angularVelocity[i], copy.physics.angularVelocity[i], 1e-5f) << i;
        // Near 12000 neighbouring floats lie about 0.001 apart, so the force needs a wider
        // tolerance than the other vectors.
        EXPECT_NEAR(sent.physics.gravityForce[i], copy.physics.gravityForce[i], 0.01f) << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(sent.physics.rotation[i], copy.physics.rotation[i], 1e-5f) << i;
    EXPECT_NEAR(sent.physics.angularDamping, copy.physics.angularDamping, 1e-6f);
    EXPECT_EQ(sent.engine.currentGear, copy.engine.currentGear);
    EXPECT_EQ(sent.engine.clutch.state, copy.engine.clutch.state);
    EXPECT_EQ(sent.input.throttle, On<VehicleInputStateComponent>(rig.RemoteActor())->GetInput(
                                       VehicleInputStateComponent::kThrottle));
}

TEST_F(RaycastDriverMonitorTest, DriverWithoutCarGivesARecordOfDefaults)
{
    const boost::shared_ptr<RaycastDriver> empty = boost::make_shared<RaycastDriver>(L"nobody", false);
    const mp::RaycastCarUpdate record = RaycastDriverMonitor(empty).PrepareUpdate(5);
    EXPECT_EQ(5, record.timeStamp);
    // W is 1 as in the identity rotation; four zeros would be no rotation at all.
    EXPECT_EQ(1.0f, record.physics.rotation[3]);
    EXPECT_EQ(0.0f, record.physics.position[0]);
    EXPECT_EQ(0.0f, record.scoring.health);
}

}  // namespace
}  // namespace car
}  // namespace zarn
