/*
 * Checks the pedal inputs that a controller sets for its car. A test spawns a car on the rig's
 * path, runs one Update, then reads throttle and brake from the controller's input state. The
 * controller follows the driver it was constructed with, and both inputs are expected to be
 * exactly 0 or 1.
 */
#include "zarn/traffic/TrafficController.h"

#include <gtest/gtest.h>

#include "TrafficRig.h"

namespace zarn {
namespace traffic {
namespace {

using namespace traffictest;
using car::VehicleInputStateComponent;

TEST(TrafficControllerTest, OnlyADrivingCarGetsThrottleEveryOtherStateFullBrake)
{
    TrafficRig rig;
    ASSERT_TRUE(rig.Load());
    struct Case {
        const char* name;
        TrafficDriver::CarState state;
        float throttle;
        float brake;
    };
    const Case cases[] = {
        {"driving", TrafficDriver::Driving, 1.0f, 0.0f},  {"braking", TrafficDriver::Braking, 0.0f, 1.0f},
        {"crashed", TrafficDriver::Crashed, 0.0f, 1.0f},  {"retiring", TrafficDriver::Retiring, 0.0f, 1.0f},
        {"idle", TrafficDriver::Idle, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CarPtr car = rig.MakeCar();
        car->SetCurrentPath(rig.MainPath());
        car->SpawnCar(track::TrackSplineCoordinate(50.0f, 2.0f), kForwards);
        // Spawning puts the car in Driving, so the state under test has to be set after it, and
        // before the Update that runs the controller.
        car->StateTransition(c.state);
        car->Update(qx::Timestep(kStepMs));
        const VehicleInputStateComponent& inputs = *car->GetController()->GetInputState();
        EXPECT_EQ(c.throttle, inputs.GetInput(VehicleInputStateComponent::kThrottle));
        EXPECT_EQ(c.brake, inputs.GetInput(VehicleInputStateComponent::kBrake));
    }
}

TEST(TrafficControllerTest, AControllerWhoseCarIsGoneBrakes)
{
    TrafficRig rig;
    ASSERT_TRUE(rig.Load());
    const CarPtr car = rig.MakeCar();
    car->SetCurrentPath(rig.MainPath());
    car->SpawnCar(track::TrackSplineCoordinate(50.0f, 2.0f), kForwards);
    boost::shared_ptr<TrafficDriver> other = boost::make_shared<TrafficDriver>();
    const boost::shared_ptr<TrafficController> controller = boost::make_shared<TrafficController>(other);
    other.reset();
    car->SetController(controller);
    // The car that runs the controller is itself Driving, which would earn throttle. Full brake
    // shows that the answer depends on the driver given at construction, which has been let go,
    // not on the calling car.
    car->Update(qx::Timestep(kStepMs));
    EXPECT_EQ(1.0f, controller->GetInputState()->GetInput(VehicleInputStateComponent::kBrake));
    EXPECT_EQ(0.0f, controller->GetInputState()->GetInput(VehicleInputStateComponent::kThrottle));
}

}  // namespace
}  // namespace traffic
}  // namespace zarn
