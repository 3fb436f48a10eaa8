/*
 * Checks that the bonnet camera's position is the offset in the shared tuning table plus an extra
 * offset given at construction, and that the table is read again on each update.
 */
#include "zarn/cameras/BonnetCameraController.h"

#include <gtest/gtest.h>

#include "CameraTestCar.h"
#include "qx/Timestep.h"
#include "vectormath/Vectormath.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace cameras {
namespace {

using Vectormath::Aos::Vector3;
using testing::CameraTestCar;

TEST(BonnetView, ReadsItsOffsetFromTheTuningTableEveryFrameAndAddsItsExtra)
{
    CameraTestCar car;
    // The extra shifts only z: -1.0 from the table plus -0.12 gives the expected -1.12.
    BonnetCameraController view(Vector3(0.0f, 0.0f, -0.12f));
    view.SetCarActor(car.actor);
    view.Update(33);
    EXPECT_NEAR(0.0f, Vectormath::Aos::length(view.position - Vector3(0.0f, 1.03f, -1.12f)), 1e-6f);

    debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    // The tuning table is one instance shared across the process, so the old value is put back
    // once Update has read the changed one.
    const float saved = tweaks.m_CameraBonnetOffsetY;
    tweaks.m_CameraBonnetOffsetY = 1.5f;
    view.Update(33);
    tweaks.m_CameraBonnetOffsetY = saved;
    EXPECT_NEAR(1.5f, view.position.getY(), 1e-6f);
}

TEST(BonnetView, PoliceViewHasNoExtraOffset)
{
    CameraTestCar car;
    // Without a constructor argument the extra is zero, leaving the table's offset alone.
    BonnetCameraController view;
    view.SetCarActor(car.actor);
    view.Update(33);
    EXPECT_NEAR(0.0f, Vectormath::Aos::length(view.position - Vector3(0.0f, 1.03f, -1.0f)), 1e-6f);
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
