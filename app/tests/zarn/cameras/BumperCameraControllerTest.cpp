/*
 * One update of a bumper view that has been given the test car's actor must place it at (0, 0.4,
 * -1.1), to within a millionth of a unit.
 */
#include "zarn/cameras/BumperCameraController.h"

#include <gtest/gtest.h>

#include "CameraTestCar.h"
#include "qx/Timestep.h"
#include "vectormath/Vectormath.h"

namespace zarn {
namespace cameras {
namespace {

using Vectormath::Aos::Vector3;
using testing::CameraTestCar;

TEST(BumperView, SitsAtTheBumperOffset)
{
    CameraTestCar car;
    BumperCameraController view;
    view.SetCarActor(car.actor);
    view.Update(33);
    EXPECT_NEAR(0.0f, Vectormath::Aos::length(view.position - Vector3(0.0f, 0.4f, -1.1f)), 1e-6f);
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
