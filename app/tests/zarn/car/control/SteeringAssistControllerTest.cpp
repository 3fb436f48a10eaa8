/*
 * Checks the angles the steering assist returns for a direction, a point and the centre line. Each
 * test builds an assist on a fresh car rig with no track position, so the first two depend on the
 * car's motion alone and the centre line has no path to follow. The car must be moving before an
 * angle other than zero comes back.
 */
#include "zarn/car/control/SteeringAssistController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "CarRig.h"
#include "zarn/track/TrackPositionComponent.h"

namespace cartest {
namespace {

using zarn::car::SteeringAssistController;
using Vectormath::Aos::Vector3;

// The track position is left null on purpose; aligning and steering to a point do not need it.
SteeringAssistController MakeAssist(CarRig& rig)
{
    return SteeringAssistController(On<zarn::car::RaycastCarComponent>(rig.CarActor()),
                                    SteeringAssistController::TrackPositionPtr(), SteeringAssistController::kAlongSpline);
}

// Forward is -z: a direction turned by yaw about +y from straight ahead.
Vector3 Heading(float yawRadians)
{
    // Yaw 0 gives (0, 0, -1). A positive yaw turns towards -x, which is left, and left angles come
    // out positive.
    return Vector3(-std::sin(yawRadians), 0.0f, -std::cos(yawRadians));
}

TEST(SteeringAssistControllerTest, StandingCarNeedsNoSteering)
{
    CarRig rig;
    const SteeringAssistController assist = MakeAssist(rig);
    EXPECT_EQ(0.0f, assist.GetAligningSteeringAngle(1.0f, Heading(0.5f)));
    EXPECT_EQ(0.0f, assist.SteerTowardsPoint(1.0f, Vector3(10.0f, 0.6f, -10.0f)));
}

TEST(SteeringAssistControllerTest, AligningAngleTurnsTowardsTheDirectionWithinItsLimit)
{
    CarRig rig;
    rig.SetInput(zarn::car::VehicleInputStateComponent::kThrottle, 1.0f);
    rig.Step(kStepsPerSecond);
    rig.SetInput(zarn::car::VehicleInputStateComponent::kThrottle, 0.0f);
    ASSERT_GT(rig.Car().GetForwardSpeed(), 2.0f);
    const SteeringAssistController assist = MakeAssist(rig);
    // Column 2 is the body's +z axis, so its negative is the way the car faces.
    const Vector3 forward = -rig.Body().GetWorldTransform().getCol(2).getXYZ();
    EXPECT_NEAR(0.0f, assist.GetAligningSteeringAngle(1.0f, forward), 1e-6f);

    const float limit = rig.Car().GetMaxTyreForceSteeringAngle();
    const float left = assist.GetAligningSteeringAngle(1.0f, Heading(0.1f));
    const float right = assist.GetAligningSteeringAngle(1.0f, Heading(-0.1f));
    EXPECT_GT(left, 0.0f);
    EXPECT_NEAR(-left, right, 0.01f);
    EXPECT_LE(left, limit);
    // A sharp turn in a short time asks for more than the tyres give.
    EXPECT_NEAR(limit, assist.GetAligningSteeringAngle(0.01f, Heading(1.5f)), 1e-6f);
}

TEST(SteeringAssistControllerTest, OffAnyPathTheCentreLineGivesNothing)
{
    CarRig rig;
    SteeringAssistController assist = MakeAssist(rig);
    assist.SetTargetLateralOffset(2.0f);
    EXPECT_EQ(0.0f, assist.SteerTowardsCenterLine(0.033f));
    // The offset is kept although there is no path to apply it to.
    EXPECT_EQ(2.0f, assist.GetTargetLateralOffset());
}

}  // namespace
}  // namespace cartest
