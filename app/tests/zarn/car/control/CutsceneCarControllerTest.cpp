/*
 * Tests a controller that drives a car straight ahead at full throttle without any player input.
 * Its inputs are written as soon as it gets a vehicle, and again on Reset; the second test then
 * lets the physics run on them to see that the car really goes straight.
 */
#include "zarn/car/control/CutsceneCarController.h"

#include <gtest/gtest.h>

#include "CarRig.h"
#include "zarn/track/TrackComponent.h"

namespace cartest {
namespace {

using zarn::car::VehicleInputStateComponent;

TEST(CutsceneCarControllerTest, VehicleAndResetGiveFullThrottleStraightWithoutBrakes)
{
    CarRig rig;
    // Steering and both brakes start away from 0, so the zeros below show that SetVehicle wrote
    // them.
    rig.SetInput(VehicleInputStateComponent::kSteeringAngle, 20.0f);
    rig.SetInput(VehicleInputStateComponent::kBrake, 1.0f);
    rig.SetInput(VehicleInputStateComponent::kHandbrake, 1.0f);
    auto controller = boost::make_shared<zarn::car::CutsceneCarController>();
    controller->SetVehicle(rig.CarActor());
    EXPECT_EQ(1.0f, rig.Inputs().GetInput(VehicleInputStateComponent::kThrottle));
    EXPECT_EQ(0.0f, rig.Inputs().GetInput(VehicleInputStateComponent::kSteeringAngle));
    EXPECT_EQ(0.0f, rig.Inputs().GetInput(VehicleInputStateComponent::kBrake));
    EXPECT_EQ(0.0f, rig.Inputs().GetInput(VehicleInputStateComponent::kHandbrake));

    // Disturbs the inputs again, so that only Reset can account for the restored values.
    rig.SetInput(VehicleInputStateComponent::kThrottle, 0.0f);
    rig.SetInput(VehicleInputStateComponent::kSteeringAngle, -5.0f);
    controller->Reset();
    EXPECT_EQ(1.0f, rig.Inputs().GetInput(VehicleInputStateComponent::kThrottle));
    EXPECT_EQ(0.0f, rig.Inputs().GetInput(VehicleInputStateComponent::kSteeringAngle));
}

TEST(CutsceneCarControllerTest, DrivesTheBoxCarStraight)
{
    CarRig rig;
    auto controller = boost::make_shared<zarn::car::CutsceneCarController>();
    controller->SetVehicle(rig.CarActor());
    // Kept in a local for the whole test, because the actor owns the track component the
    // controller uses.
    const ActorPtr road = NamedActor(L"track", Vectormath::Aos::Vector3(0.0f));
    controller->SetTrackComponent(Add<zarn::track::TrackComponent>(road));
    controller->SetActive(true);
    float previousSpeed = 0.0f;
    for (int second = 0; second < 3; ++second) {
        for (int i = 0; i < kStepsPerSecond; ++i) {
            // The controller runs before the physics step, so each step uses inputs from the same
            // frame.
            controller->Update(qx::Timestep(33));
            rig.Step();
        }
        SCOPED_TRACE(second);
        const Vectormath::Aos::Matrix4 pose = rig.Body().GetWorldTransform();
        // The car's up axis must stay within about 8 degrees of vertical, as the cosine of 8.1
        // degrees is 0.99. Speed must grow in each second, and sideways drift may not exceed 0.05.
        EXPECT_GT(pose.getCol(1).getY(), 0.99f);
        EXPECT_GT(rig.Car().GetForwardSpeed(), previousSpeed);
        EXPECT_NEAR(0.0f, pose.getTranslation().getX(), 0.05f);
        previousSpeed = rig.Car().GetForwardSpeed();
    }
    EXPECT_GT(previousSpeed, 5.0f);
}

}  // namespace
}  // namespace cartest
