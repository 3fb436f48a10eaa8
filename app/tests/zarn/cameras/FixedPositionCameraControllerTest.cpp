/*
 * Checks how a camera fixed to a car derives its pose and field of view. The fixture hands a moved
 * and turned car to the view; tests then set a speed, call Update with a step in milliseconds and
 * read the view's fields. Speed sets a target field of view, which the actual one follows over
 * several steps. The last two tests build their own view to cover a missing car and a zero top
 * speed.
 */
#include "zarn/cameras/FixedPositionCameraController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CameraTestCar.h"
#include "qx/Timestep.h"
#include "vectormath/Vectormath.h"

namespace zarn {
namespace cameras {
namespace {

using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using testing::CameraTestCar;

class FixedView : public ::testing::Test {
protected:
    void SetUp() override
    {
        car.Place(Vector3(3.0f, 1.0f, -2.0f), Quat::rotationY(0.8f));
        view.SetCarActor(car.actor);
    }

    // Declared before the view, so the car is destroyed after it.
    CameraTestCar car;
    FixedPositionCameraController view;
};

TEST_F(FixedView, ReadsTheTopSpeedFromTheCar)
{
    EXPECT_EQ(50.0f, view.maxSpeed);
    EXPECT_TRUE(view.carTransform);
    EXPECT_TRUE(view.rigidBody);
    EXPECT_TRUE(view.car);
}

struct FovCase {
    const char* name;
    float speedShare;
    float target;
};

class FixedViewFov : public FixedView, public ::testing::WithParamInterface<FovCase> {};

TEST_P(FixedViewFov, TargetGrowsWithSpeedUpToTheTopSpeed)
{
    car.Drive(GetParam().speedShare * 50.0f);
    view.Update(33);
    EXPECT_FLOAT_EQ(GetParam().target, view.fovTarget);
}

// The target is 60 + 15 * min(|share|, 1): half speed gives 67.5 forwards or backwards, and 1.5 is
// capped at 75.
INSTANTIATE_TEST_SUITE_P(Speeds, FixedViewFov,
                         ::testing::Values(FovCase{"AtRest", 0.0f, 60.0f}, FovCase{"HalfTopSpeed", 0.5f, 67.5f},
                                           FovCase{"TopSpeed", 1.0f, 75.0f}, FovCase{"PastTopSpeed", 1.5f, 75.0f},
                                           FovCase{"Reversing", -0.5f, 67.5f}),
                         [](const ::testing::TestParamInfo<FovCase>& param) { return std::string(param.param.name); });

TEST_F(FixedView, FieldOfViewSettlesOnTheTargetWithoutOvershoot)
{
    car.Drive(25.0f);
    for (int i = 0; i < 120; ++i) {
        view.Update(33);
        ASSERT_LE(view.fov, 67.5f + 1e-4f) << i;
        ASSERT_EQ(view.fov, view.fovy);
    }
    EXPECT_NEAR(67.5f, view.fov, 1e-3f);
}

TEST_F(FixedView, VelocityLimitsHoldTheSpring)
{
    view.limitFovVelocity = true;
    view.fovVelocityMin = -2.0f;
    view.fovVelocityMax = 2.0f;
    car.Drive(50.0f);
    view.Update(100);
    EXPECT_FLOAT_EQ(2.0f, view.fovVelocity);
    // From 60, a velocity held at 2 per second for 100 ms adds 0.2.
    EXPECT_FLOAT_EQ(60.2f, view.fov);
}

TEST_F(FixedView, UnclampedTargetMayFallBelowTheRestValue)
{
    view.clampFovTarget = false;
    view.minFov = 70.0f;
    // With the bounds crossed, the result shows which one wins: maxFov while unclamped, minFov
    // once clamping is on.
    view.maxFov = 50.0f;
    view.Update(33);
    EXPECT_FLOAT_EQ(50.0f, view.fovTarget);
    view.clampFovTarget = true;
    view.Update(33);
    EXPECT_FLOAT_EQ(70.0f, view.fovTarget);
}

TEST_F(FixedView, EyeRidesAtItsOffsetInCarSpaceAndTurnsWithTheCar)
{
    view.offset = Vector3(0.5f, 1.0f, -1.0f);
    view.extraOffset = Vector3(0.0f, 0.0f, -0.5f);
    view.Update(33);
    // The two offsets add up in car space before the transform: -1.0 and -0.5 along z make -1.5.
    const Vector3 expected = car.Transform().TransformPoint(Vector3(0.5f, 1.0f, -1.5f));
    EXPECT_NEAR(0.0f, Vectormath::Aos::length(view.position - expected), 1e-5f);
    const Quat expectedRotation = Quat::rotationY(0.8f);
    // A turn about y has zero x and z parts, so y and w describe it.
    EXPECT_FLOAT_EQ(expectedRotation.getY(), view.rotation.getY());
    EXPECT_FLOAT_EQ(expectedRotation.getW(), view.rotation.getW());
}

TEST(FixedViewWithoutACar, DoesNothing)
{
    FixedPositionCameraController view;
    view.SetCarActor(nullptr);
    view.Update(33);
    EXPECT_EQ(0.0f, view.position.getX());
    EXPECT_EQ(45.0f, view.fovy);
    EXPECT_EQ(0.0f, view.maxSpeed);
}

TEST(FixedViewWithoutATopSpeed, StaysAtTheRestFieldOfView)
{
    CameraTestCar car;
    // Set before SetCarActor, which is when the view reads the top speed; a plain 30 / 0 share
    // would be infinite.
    car.simulation->maxSpeed = 0.0f;
    car.Drive(30.0f);
    FixedPositionCameraController view;
    view.SetCarActor(car.actor);
    view.Update(33);
    EXPECT_FLOAT_EQ(60.0f, view.fovTarget);
    EXPECT_TRUE(std::isfinite(view.fov));
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
