// The sample box car that make-sample-content writes, loaded from its
// prefab and driven on the sample oval.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DriveHarness.h"
#include "zarn/track/TrackPositionComponent.h"

namespace {

using cartest::DriveHarness;
using cartest::DriveSample;
using cartest::Inputs;
using cartest::On;
using zarn::car::RaycastAxleComponent;
using zarn::car::RaycastCarComponent;

// Loads the sample box car through DriveHarness and checks it in two ways: the values its prefab
// sets on body, engine, axles and wheels, and how it behaves when driven on the oval. A test
// fetches components from the harness or hands it timed inputs and judges the samples Run returns.
// Successive Run calls carry on from where the car is, so the driving tests start with a second
// without input to let it settle on its suspension.
class SampleBoxCar : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Drive.Load(m_Dir)); }

    qx::testsupport::TempDir m_Dir;
    DriveHarness m_Drive;
};

TEST_F(SampleBoxCar, ThePrefabHoldsTheWholeCar)
{
    RaycastCarComponent& car = m_Drive.Car();
    EXPECT_FLOAT_EQ(1200.0f, m_Drive.Body().GetMass());
    EXPECT_EQ(2, m_Drive.Body().GetCollisionGroup());
    EXPECT_EQ(1u, m_Drive.Body().GetColliders().size());
    EXPECT_FLOAT_EQ(0.55f, car.GetChassisRestHeight());
    EXPECT_FLOAT_EQ(1.0f, car.GetGripFactor());
    EXPECT_FLOAT_EQ(4400.0f, car.GetDriftModeMaxTurningTorque());
    EXPECT_FLOAT_EQ(0.6f, car.GetRollDamping());
    EXPECT_FLOAT_EQ(0.15f, car.GetDownForceCoefficient());
    ASSERT_TRUE(car.GetEngine());
    EXPECT_EQ(6, car.GetEngine()->GetGearCount());
    EXPECT_FLOAT_EQ(900.0f, car.GetEngine()->GetMinRpm());
    EXPECT_TRUE(car.GetInputState());
    EXPECT_TRUE(On<zarn::track::TrackPositionComponent>(m_Drive.CarActor()));

    // The order of the axles matters: the code below takes index 0 as the front one, which steers,
    // and index 1 as the rear one, which drives.
    ASSERT_EQ(2u, car.GetAxles().size());
    const RaycastAxleComponent& front = *car.GetAxles()[0];
    const RaycastAxleComponent& rear = *car.GetAxles()[1];
    EXPECT_EQ(car.GetFrontAxle().get(), &front);
    EXPECT_TRUE(front.GetSteerable());
    EXPECT_FALSE(front.GetDriven());
    EXPECT_FALSE(rear.IsFrontAxle());
    EXPECT_TRUE(rear.GetDriven());
    EXPECT_FLOAT_EQ(55.0f, rear.GetSuspensionStiffness());
    EXPECT_FLOAT_EQ(4.5f, rear.GetSuspensionDampening());
    EXPECT_FLOAT_EQ(12.0f, front.GetMaxFrictionSlipAngle());
    EXPECT_EQ(2, car.GetDrivenWheelCount());
    EXPECT_FLOAT_EQ(2.6f, car.GetWheelbase());
    ASSERT_EQ(4u, car.GetWheels().size());
    for (const auto& wheel : car.GetWheels()) {
        EXPECT_FLOAT_EQ(0.33f, wheel->GetRadius());
        EXPECT_FLOAT_EQ(0.3f, wheel->GetRestLength());
        // The pivot, not its "mesh" child.
        ASSERT_TRUE(wheel->GetMeshActor());
        // A result of 0 means the name starts with the prefix, so all four wheel pivots match
        // while a child called mesh does not. The prefix is in lower case although the prefab path
        // spells it MESH_wheel_.
        EXPECT_EQ(0u, wheel->GetMeshActor()->GetName().find(L"mesh_wheel_"));
    }
}

TEST_F(SampleBoxCar, DrivesDownTheStraightAndBrakesToAStop)
{
    const std::vector<DriveSample> settle = m_Drive.Run({{1.0f, Inputs()}});
    ASSERT_TRUE(settle.back().onGround);
    const std::vector<DriveSample> run =
        m_Drive.Run({{3.0f, Inputs().Throttle(1.0f)}, {3.0f, Inputs().Brake(1.0f)}});
    // The sample where throttle gives way to brake, so close to the fastest of the run; the
    // comparison with top further down allows 0.5 for the difference.
    const DriveSample& fast = run[static_cast<size_t>(3 * cartest::kStepsPerSecond)];
    EXPECT_GT(fast.forwardSpeed, 10.0f);
    EXPECT_GT(fast.position.getX(), -10.0f);
    float top = 0.0f;
    for (const DriveSample& sample : run) {
        EXPECT_TRUE(sample.onGround);
        EXPECT_GT(sample.upY, 0.99f);
        // Straight down the middle of the road.
        EXPECT_NEAR(30.0f, sample.position.getZ(), 0.5f);
        top = std::fmax(top, sample.forwardSpeed);
    }
    EXPECT_NEAR(top, fast.forwardSpeed, 0.5f);
    // The absolute value also catches a car that rolls backwards once the brake has stopped it.
    EXPECT_LT(std::fabs(run.back().forwardSpeed), 0.1f);
    EXPECT_LT(run.back().position.getX(), 30.0f);
}

TEST_F(SampleBoxCar, SteeringLeftTurnsItOffTheStraight)
{
    m_Drive.Run({{1.0f, Inputs()}, {2.0f, Inputs().Throttle(1.0f)}});
    // Half throttle keeps the car moving through the turn. Positive steering is to the left, which
    // by the right-hand rule is a positive rate about Y, and the car must end more than 1 m off
    // the middle of the road at z = 30.
    const std::vector<DriveSample> turn = m_Drive.Run({{1.0f, Inputs().Throttle(0.5f).Steering(15.0f)}});
    // Left of +X is -Z.
    EXPECT_LT(turn.back().position.getZ(), 29.0f);
    EXPECT_GT(m_Drive.Body().GetAngularVelocity().getY(), 0.0f);
    EXPECT_GT(turn.back().upY, 0.98f);
}

}  // namespace
