/*
 * Checks the base camera controller: its starting pose, the hooks it calls or leaves empty, and
 * how it takes a pose from a matrix. Update is the entry point and hands its step to the virtual
 * OnUpdate, which a recording subclass observes. The transform suite builds a matrix from a known
 * quaternion and translation, passes it through SetTransform and compares what comes back.
 */
#include "zarn/cameras/CameraController.h"

#include <gtest/gtest.h>

#include <string>

#include "qx/Event.h"
#include "qx/Timestep.h"

namespace zarn {
namespace cameras {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Counts its hooks and remembers the step it was updated with.
class RecordingController : public CameraController {
public:
    void OnUpdate(const qx::Timestep& step) override
    {
        ++updates;
        lastStep = step.GetMilliseconds();
    }
    int updates = 0;
    // Starts at -1, which no step in these tests uses, so an update that never arrived cannot look
    // like a step of zero.
    int lastStep = -1;
};

TEST(CameraControllerTest, StartsAtTheOriginLookingDownMinusZWith45Degrees)
{
    CameraController controller;
    EXPECT_EQ(0.0f, controller.position.getX());
    EXPECT_EQ(0.0f, controller.position.getY());
    EXPECT_EQ(0.0f, controller.position.getZ());
    // A w of 1 belongs to the identity rotation, under which the view looks along -z.
    EXPECT_EQ(1.0f, controller.rotation.getW());
    EXPECT_EQ(0.0f, controller.rotation.getX());
    EXPECT_EQ(45.0f, controller.fovy);
}

TEST(CameraControllerTest, UpdatePassesTheStepToOnUpdate)
{
    RecordingController controller;
    controller.Update(qx::Timestep(33));
    EXPECT_EQ(1, controller.updates);
    EXPECT_EQ(33, controller.lastStep);
}

TEST(CameraControllerTest, BaseHooksConsumeNoEvent)
{
    CameraController controller;
    // The base hook must accept a null manager, since it makes no use of it.
    controller.OnAdded(nullptr);
    controller.OnReset();
    EXPECT_FALSE(controller.OnEvent(qx::Event(1124)));
}

// Rotations that exercise each branch of the matrix conversion: a positive
// trace and each of the three diagonal elements largest.
struct TransformCase {
    const char* name;
    Quat rotation;
};

// The fixture has no state of its own; it only carries the table row to the test.
class CameraControllerSetTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(CameraControllerSetTransformTest, TakesTranslationAndRotationOfTheMatrix)
{
    const Quat expected = GetParam().rotation;
    const Vector3 translation(3.0f, -2.0f, 7.5f);
    CameraController controller;
    // The matrix is made from the quaternion, so the controller has to recover the rotation from
    // matrix elements, where the sign of the quaternion is lost.
    controller.SetTransform(Matrix4(expected, translation));

    EXPECT_EQ(3.0f, controller.position.getX());
    EXPECT_EQ(-2.0f, controller.position.getY());
    EXPECT_EQ(7.5f, controller.position.getZ());
    // q and -q are the same rotation.
    const float sign = Vectormath::Aos::dot(expected, controller.rotation) < 0.0f ? -1.0f : 1.0f;
    // The tolerance covers the rounding of the way through the matrix and back, while the
    // translation is copied and compared exactly.
    EXPECT_NEAR(expected.getX(), sign * controller.rotation.getX(), 1e-5f);
    EXPECT_NEAR(expected.getY(), sign * controller.rotation.getY(), 1e-5f);
    EXPECT_NEAR(expected.getZ(), sign * controller.rotation.getZ(), 1e-5f);
    EXPECT_NEAR(expected.getW(), sign * controller.rotation.getW(), 1e-5f);
}

// A half turn about x has the diagonal (1, -1, -1): its trace is -1 and the first element is the
// largest. The other half turns do the same for y and z. Oblique has a trace of about -0.92 with y
// largest and a negative w, so it also needs the sign correction in the test.
INSTANTIATE_TEST_SUITE_P(
    Rotations, CameraControllerSetTransformTest,
    ::testing::Values(TransformCase{"Identity", Quat::identity()},
                      TransformCase{"QuarterTurnAboutY", Quat::rotationY(1.5707964f)},
                      TransformCase{"HalfTurnAboutX", Quat::rotationX(3.1415927f)},
                      TransformCase{"HalfTurnAboutY", Quat::rotationY(3.1415927f)},
                      TransformCase{"HalfTurnAboutZ", Quat::rotationZ(3.1415927f)},
                      TransformCase{"Oblique", Vectormath::Aos::normalize(Quat(0.3f, -0.6f, 0.2f, -0.1f))}),
    [](const ::testing::TestParamInfo<TransformCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace cameras
}  // namespace zarn
