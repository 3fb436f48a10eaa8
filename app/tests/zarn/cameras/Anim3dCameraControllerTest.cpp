/*
 * Checks how a cutscene camera controller turns three matrices, for camera node, target node and
 * placement, into position, view direction and up. Helpers build the matrices from a position and
 * a quaternion, and ExpectNear compares the resulting vectors. Tables of cases run against a fresh
 * controller each time, so no pose carries over from one case to the next. The remaining tests
 * cover field of view, non-finite input and calls that must leave the pose alone.
 */
#include "zarn/cameras/Anim3dCameraController.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "qx/Event.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "OrbitCameraTestSupport.h"

namespace zarn {
namespace cameras {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Absolute tolerance per component, wide enough for the float rounding that sine, cosine and
// matrix products leave behind.
constexpr float kTolerance = 1e-4f;

// Uses EXPECT rather than ASSERT, so a bad x still lets y and z be reported and the remaining
// cases run; both labels identify the failing table row.
void ExpectNear(const Vector3& expected, const Vector3& actual, const char* what, const char* name)
{
    EXPECT_NEAR(expected.getX(), actual.getX(), kTolerance) << what << ": " << name;
    EXPECT_NEAR(expected.getY(), actual.getY(), kTolerance) << what << ": " << name;
    EXPECT_NEAR(expected.getZ(), actual.getZ(), kTolerance) << what << ": " << name;
}

Matrix4 At(const Vector3& position, const Quat& rotation = Quat::identity())
{
    return Matrix4(rotation, position);
}

// A unit quaternion holds the sine and cosine of half the angle, hence the 0.5. At 90 degrees this
// carries +z to +x, so (0, 0, 10) becomes (10, 0, 0).
Quat AboutY(float degrees)
{
    const float half = degrees * 0.5f * 3.14159265f / 180.0f;
    return Quat(0.0f, std::sin(half), 0.0f, std::cos(half));
}

// At 90 degrees this carries +y to -x, which is why the rolled camera node expects an up of (-1,
// 0, 0).
Quat AboutZ(float degrees)
{
    const float half = degrees * 0.5f * 3.14159265f / 180.0f;
    return Quat(0.0f, 0.0f, std::sin(half), std::cos(half));
}

// The camera stands at the camera node, looks at the target node, leans its
// up toward the camera node's y axis, and the whole frame is then placed by
// the cutscene's placement.
TEST(Anim3dCameraControllerTest, LooksFromTheCameraNodeAtTheTargetThroughThePlacement)
{
    // The expected values are in the space after placement: in the second row (0, 0, 10) plus (5,
    // 1, -2) gives (5, 1, 8), while a pure translation leaves view and up unchanged.
    const struct {
        const char* name;
        Matrix4 camera;
        Matrix4 target;
        Matrix4 placement;
        Vector3 position;
        Vector3 view;
        Vector3 up;
    } cases[] = {
        {"straight down -z", At(Vector3(0, 0, 10)), At(Vector3(0, 0, 0)), Matrix4::identity(), Vector3(0, 0, 10),
         Vector3(0, 0, -1), Vector3(0, 1, 0)},
        {"placement moves it", At(Vector3(0, 0, 10)), At(Vector3(0, 0, 0)), At(Vector3(5, 1, -2)),
         Vector3(5, 1, 8), Vector3(0, 0, -1), Vector3(0, 1, 0)},
        {"placement turns it", At(Vector3(0, 0, 10)), At(Vector3(0, 0, 0)), At(Vector3(0, 0, 0), AboutY(90.0f)),
         Vector3(10, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0)},
        {"looking along +x", At(Vector3(-4, 2, 0)), At(Vector3(6, 2, 0)), Matrix4::identity(), Vector3(-4, 2, 0),
         Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {"rolled camera node", At(Vector3(0, 0, 10), AboutZ(90.0f)), At(Vector3(0, 0, 0)), Matrix4::identity(),
         Vector3(0, 0, 10), Vector3(0, 0, -1), Vector3(-1, 0, 0)},
        {"target's rotation ignored", At(Vector3(0, 0, 10)), At(Vector3(0, 0, 0), AboutZ(45.0f)),
         Matrix4::identity(), Vector3(0, 0, 10), Vector3(0, 0, -1), Vector3(0, 1, 0)},
    };
    for (const auto& c : cases) {
        Anim3dCameraController camera;
        camera.SetTransform(c.camera, c.target, c.placement);
        ExpectNear(c.position, camera.position, "position", c.name);
        ExpectNear(c.view, testing::ViewDirection(camera), "view", c.name);
        ExpectNear(c.up, testing::CameraAxis(camera, Vector3(0, 1, 0)), "up", c.name);
        // SetTransform is not given a field of view, so a new controller must still have its
        // initial 45.
        EXPECT_FLOAT_EQ(45.0f, camera.fovy) << c.name;
    }
}

TEST(Anim3dCameraControllerTest, LeavesTheFieldOfViewToItsOwner)
{
    Anim3dCameraController camera;
    // A value other than the initial 45 shows that SetTransform neither overwrites nor resets it.
    camera.fovy = 30.0f;
    camera.SetTransform(At(Vector3(0, 0, 10)), At(Vector3(0, 0, 0)), Matrix4::identity());
    EXPECT_FLOAT_EQ(30.0f, camera.fovy);
}

// A broken animation must not reach the scene camera: the last pose stays.
TEST(Anim3dCameraControllerTest, RefusesNonFiniteMatricesAndKeepsItsPose)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        int which;  // 0 camera, 1 target, 2 placement
        // Index into the matrix's 16 floats, column by column: 12 to 14 are the translation, 0 and
        // 5 lie on the rotation's diagonal.
        int element;
        float value;
    } cases[] = {
        {"NaN camera position", 0, 12, nan},
        {"infinite camera axis", 0, 5, inf},
        {"NaN target", 1, 13, nan},
        {"infinite placement", 2, 14, -inf},
        {"NaN placement rotation", 2, 0, nan},
    };
    for (const auto& c : cases) {
        Anim3dCameraController camera;
        // A valid pose comes first, so there is something to keep: (0, 0, 10) placed at (1, 2, 3)
        // gives (1, 2, 13).
        camera.SetTransform(At(Vector3(0, 0, 10)), At(Vector3(0, 0, 0)), At(Vector3(1, 2, 3)));
        // The camera node differs from the first pose, so accepting even the finite part of the
        // input would show up as a changed position.
        Matrix4 matrices[3] = {At(Vector3(7, 7, 7)), At(Vector3(0, 0, 0)), Matrix4::identity()};
        matrices[c.which].data()[c.element] = c.value;
        camera.SetTransform(matrices[0], matrices[1], matrices[2]);
        ExpectNear(Vector3(1, 2, 13), camera.position, "position", c.name);
        ExpectNear(Vector3(0, 0, -1), testing::ViewDirection(camera), "view", c.name);
    }
}

// Events, updates and resets change nothing and consume nothing: the
// player alone moves this camera.
TEST(Anim3dCameraControllerTest, IgnoresEventsUpdatesAndResets)
{
    Anim3dCameraController camera;
    camera.SetTransform(At(Vector3(0, 0, 10)), At(Vector3(0, 0, 0)), Matrix4::identity());
    // A false return means the event was not consumed and stays available to other handlers.
    EXPECT_FALSE(camera.OnEvent(qx::PointerPressEvent(10, 10, 0)));
    EXPECT_FALSE(camera.OnEvent(qx::Event(1124)));
    camera.Update(qx::Timestep(33));
    camera.OnReset();
    ExpectNear(Vector3(0, 0, 10), camera.position, "position", "after update");
    ExpectNear(Vector3(0, 0, -1), testing::ViewDirection(camera), "view", "after update");
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
