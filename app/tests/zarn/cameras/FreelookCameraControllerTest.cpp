#include "zarn/cameras/FreelookCameraController.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "qx/Event.h"
#include "qx/Timestep.h"
#include "OrbitCameraTestSupport.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/ShowroomCameraController.h"

namespace zarn {
namespace cameras {
namespace {

using testing::MakeCar;
using testing::Move;
using testing::Press;
using testing::Release;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

constexpr int kStepMs = 33;

// A free-look camera on a car at the origin whose press clock is long past
// a double tap.
struct Freelook : ::testing::Test {
    Freelook() : car(MakeCar(Vector3(0, 0, 0)))
    {
        camera.SetCarActor(car);
        camera.sincePress = 1000.0f;
    }
    // A press that is taken by the next update.
    void Tap(int x, int y)
    {
        Press(camera, x, y);
        camera.Update(kStepMs);
        Release(camera, x, y);
        camera.Update(kStepMs);
    }

    boost::shared_ptr<qx::componentsold::Actor> car;
    FreelookCameraController camera;
};

TEST_F(Freelook, StartsFourUnitsOutWithoutACar)
{
    FreelookCameraController fresh;
    EXPECT_FALSE(fresh.carTransform);
    EXPECT_FLOAT_EQ(4.0f, fresh.distance);
    EXPECT_FLOAT_EQ(4.0f, fresh.targetDistance);
    EXPECT_EQ(1, fresh.tapCount);
    EXPECT_FLOAT_EQ(5.0f, fresh.GetMaxZoom());
    EXPECT_FLOAT_EQ(89.0f, fresh.GetMaxPitch());
    EXPECT_TRUE(fresh.AllowInput());
    fresh.SetCarActor(car);
    EXPECT_TRUE(fresh.carTransform);
    fresh.SetCarActor(boost::shared_ptr<qx::componentsold::Actor>());
    EXPECT_FALSE(fresh.carTransform);
    // An actor without a transform leaves no car either.
    fresh.SetCarActor(boost::make_shared<qx::componentsold::Actor>(L"bare"));
    EXPECT_FALSE(fresh.carTransform);
}

// Free look starts where the camera already is, so opening it does not jump.
TEST_F(Freelook, InitiliseFreelookStartsFromTheCameraPosition)
{
    const struct {
        const char* name;
        Vector3 from;
        float yaw;
        float pitch;
        float distance;
        float targetDistance;
    } cases[] = {
        {"3 along x, 1 above", Vector3(3, 1, 0), 180.0f, -18.434949f, 3.1622777f, 3.1622777f},
        {"far along +z", Vector3(0, 0, 10), -90.0f, 0.0f, 10.0f, 5.0f},
        {"close, below", Vector3(-1, -1, 0), 0.0f, 45.0f, 1.4142135f, 3.0f},
        {"on the car", Vector3(0, 0, 0), 0.0f, 0.0f, 0.0f, 3.0f},
    };
    for (const auto& c : cases) {
        camera.yawRate = camera.targetYawRate = 5.0f;
        camera.InitiliseFreelook(c.from);
        EXPECT_NEAR(c.yaw, camera.yaw, 1e-3f) << c.name;
        EXPECT_NEAR(c.pitch, camera.pitch, 1e-3f) << c.name;
        EXPECT_NEAR(c.distance, camera.distance, 1e-4f) << c.name;
        EXPECT_NEAR(c.targetDistance, camera.targetDistance, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(camera.yaw, camera.targetYaw) << c.name;
        EXPECT_FLOAT_EQ(camera.pitch, camera.targetPitch) << c.name;
        EXPECT_FLOAT_EQ(0.0f, camera.yawRate) << c.name;
        EXPECT_FLOAT_EQ(0.0f, camera.targetYawRate) << c.name;
    }
}

TEST_F(Freelook, InitiliseFreelookRefusesNonFinitePositionsAndNeedsACar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 bad[] = {Vector3(nan, 0, 0), Vector3(0, inf, 0), Vector3(0, 0, -inf)};
    for (const Vector3& from : bad) {
        camera.InitiliseFreelook(from);
        EXPECT_FLOAT_EQ(4.0f, camera.distance);
        EXPECT_FLOAT_EQ(0.0f, camera.yaw);
        EXPECT_FLOAT_EQ(0.0f, camera.pitch);
    }
    FreelookCameraController carless;
    carless.InitiliseFreelook(Vector3(3, 1, 0));
    EXPECT_FLOAT_EQ(4.0f, carless.distance);
    EXPECT_FLOAT_EQ(0.0f, carless.yaw);
}

// The double tap compares the whole-number part of the target distance with
// the midpoint of the zoom range: at or above it zooms in to 3, below it
// out to the maximum.
TEST(FreelookDoubleTapTest, ZoomsFullyInOrOut)
{
    const struct {
        const char* name;
        bool showroom;
        float targetDistance;
        float expected;
    } cases[] = {
        {"4.5 zooms in", false, 4.5f, 3.0f},
        {"3.5 zooms out", false, 3.5f, 5.0f},
        {"3 zooms out", false, 3.0f, 5.0f},
        {"5 zooms in", false, 5.0f, 3.0f},
        {"showroom 4.9 zooms out to 6", true, 4.9f, 6.0f},
        {"showroom 5 zooms in", true, 5.0f, 3.0f},
    };
    for (const auto& c : cases) {
        boost::shared_ptr<FreelookCameraController> camera;
        if (c.showroom) {
            auto showroom = boost::make_shared<ShowroomCameraController>();
            showroom->TransitionToState(ShowroomCameraController::FREE_LOOK, false);
            showroom->inputTimer = 100.0f;
            camera = showroom;
        } else {
            camera = boost::make_shared<FreelookCameraController>();
        }
        const boost::shared_ptr<qx::componentsold::Actor> car = MakeCar(Vector3(0, 0, 0));
        camera->SetCarActor(car);
        camera->sincePress = 1000.0f;
        camera->targetDistance = c.targetDistance;
        // First press: no double tap yet.
        Press(*camera, 50, 50);
        camera->Update(kStepMs);
        EXPECT_FLOAT_EQ(c.targetDistance, camera->targetDistance) << c.name;
        Release(*camera, 50, 50);
        camera->Update(kStepMs);
        Press(*camera, 50, 50);
        EXPECT_EQ(2, camera->tapCount) << c.name;
        camera->Update(kStepMs);
        EXPECT_FLOAT_EQ(c.expected, camera->targetDistance) << c.name;
        EXPECT_EQ(1, camera->tapCount) << c.name;
    }
}

TEST_F(Freelook, PressesFurtherApartThanAQuarterSecondAreNoDoubleTap)
{
    camera.targetDistance = 4.5f;
    Tap(50, 50);
    for (int i = 0; i < 8; ++i)
        camera.Update(kStepMs);
    Tap(50, 50);
    EXPECT_EQ(1, camera.tapCount);
    EXPECT_FLOAT_EQ(4.5f, camera.targetDistance);
}

// Dragging sideways sets the turning rate from the points moved over the
// step; the rate eases in and, once the finger lifts, out again.
TEST_F(Freelook, AOneFingerDragTurnsTheCameraAndAFlickSlowsDown)
{
    Press(camera, 100, 100);
    camera.Update(kStepMs);
    Move(camera, 110, 100);
    camera.Update(kStepMs);
    EXPECT_NEAR(24.0f * 10.0f / 33.0f, camera.targetYawRate, 1e-4f);
    EXPECT_NEAR(24.0f * 10.0f / 33.0f * 0.0025f * 33.0f, camera.yawRate, 1e-4f);
    const float yawAfterDrag = camera.yaw;
    EXPECT_GT(yawAfterDrag, 0.0f);

    Release(camera, 110, 100);
    float previousRate = camera.yawRate;
    camera.Update(kStepMs);
    EXPECT_FLOAT_EQ(0.0f, camera.targetYawRate);
    EXPECT_NEAR(previousRate * (1.0f - 0.0025f * 33.0f), camera.yawRate, 1e-5f);
    for (int i = 0; i < 100; ++i) {
        previousRate = camera.yawRate;
        camera.Update(kStepMs);
        EXPECT_LT(camera.yawRate, previousRate);
    }
    EXPECT_GT(camera.yaw, yawAfterDrag);
}

// Dragging vertically tilts the camera; the tilt stays between 5 degrees
// and the maximum pitch.
TEST_F(Freelook, AVerticalDragTiltsWithinItsLimits)
{
    const struct {
        const char* name;
        int dy;  // points the finger moves down
        float expected;
    } cases[] = {
        {"down 100 points", 100, 4.0f * 100.0f / 33.0f},
        {"up 10 points, below 5", -10, 5.0f},
        {"down 1000 points, past the maximum", 1000, 89.0f},
    };
    for (const auto& c : cases) {
        FreelookCameraController fresh;
        fresh.SetCarActor(car);
        fresh.sincePress = 1000.0f;
        Press(fresh, 100, 100);
        fresh.Update(kStepMs);
        Move(fresh, 100, 100 + c.dy);
        fresh.Update(kStepMs);
        EXPECT_NEAR(c.expected, fresh.targetPitch, 1e-4f) << c.name;
        // At ordinary frame times the pitch reaches its target in the step.
        EXPECT_NEAR(c.expected, fresh.pitch, 1e-4f) << c.name;
    }
}

// The turning-rate limit applies only while the target yaw has a fraction.
TEST_F(Freelook, TheYawRateIsLimitedOnlyWhileTheTargetYawHasAFraction)
{
    const struct {
        const char* name;
        Vector3 from;
        float expected;
    } cases[] = {
        {"fractional yaw", Vector3(3, 0, 1), 28.6f},
        {"whole yaw 180", Vector3(3, 0, 0), 24.0f * 100.0f / 33.0f},
    };
    for (const auto& c : cases) {
        FreelookCameraController fresh;
        fresh.SetCarActor(car);
        fresh.sincePress = 1000.0f;
        fresh.InitiliseFreelook(c.from);
        Press(fresh, 100, 100);
        fresh.Update(kStepMs);
        Move(fresh, 200, 100);
        fresh.Update(kStepMs);
        EXPECT_NEAR(c.expected, fresh.targetYawRate, 1e-3f) << c.name;
    }
}

// Two fingers pinch: closing them moves the camera out, spreading them in,
// within 3 and the maximum zoom.
TEST_F(Freelook, TwoFingersPinchToZoom)
{
    const struct {
        const char* name;
        int secondX;  // where the second finger goes, from 200
        float expected;
    } cases[] = {
        {"closing 10 points", 190, 4.0f + 10.0f / 33.0f},
        {"spreading 20 points", 220, 4.0f - 20.0f / 33.0f},
        {"closing far", 110, 5.0f},
        {"spreading far", 300, 3.0f},
    };
    for (const auto& c : cases) {
        FreelookCameraController fresh;
        fresh.SetCarActor(car);
        fresh.sincePress = 1000.0f;
        fresh.targetYaw = 12.5f;
        Press(fresh, 100, 100, 0);
        Press(fresh, 200, 100, 1);
        fresh.Update(kStepMs);
        EXPECT_FLOAT_EQ(100.0f, fresh.pinchDistance) << c.name;
        Move(fresh, c.secondX, 100, 1);
        fresh.Update(kStepMs);
        EXPECT_NEAR(c.expected, fresh.targetDistance, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(0.0f, fresh.targetYaw) << c.name;
        EXPECT_FLOAT_EQ(0.0f, fresh.targetYawRate) << c.name;
    }
}

// The camera stands at the eye offset in the car's frame and looks at the
// car, so it turns with the car.
TEST(FreelookPoseTest, LooksAtTheCarFromItsOwnFrame)
{
    const float half = 0.5f * 3.14159265f * 0.5f;
    const struct {
        const char* name;
        Vector3 position;
        Quat rotation;
    } cases[] = {
        {"car at the origin", Vector3(0, 0, 0), Quat::identity()},
        {"car moved", Vector3(10, 2, -5), Quat::identity()},
        {"car turned a quarter about y", Vector3(10, 2, -5), Quat(0, std::sin(half), 0, std::cos(half))},
    };
    for (const auto& c : cases) {
        const boost::shared_ptr<qx::componentsold::Actor> car = MakeCar(c.position, c.rotation);
        FreelookCameraController camera;
        camera.SetCarActor(car);
        camera.InitiliseFreelook(c.position + Vector3(0, 1, 4));
        camera.Update(kStepMs);
        const Vector3 expectedEye = c.position + Vectormath::Aos::Matrix4::rotation(c.rotation) * camera.eyeOffset;
        EXPECT_NEAR(expectedEye.getX(), camera.position.getX(), 1e-4f) << c.name;
        EXPECT_NEAR(expectedEye.getY(), camera.position.getY(), 1e-4f) << c.name;
        EXPECT_NEAR(expectedEye.getZ(), camera.position.getZ(), 1e-4f) << c.name;
        const Vector3 toCar = Vectormath::Aos::normalize(c.position - camera.position);
        const Vector3 view = testing::ViewDirection(camera);
        EXPECT_NEAR(1.0f, Vectormath::Aos::dot(toCar, view), 1e-4f) << c.name;
        // The horizon stays level.
        EXPECT_NEAR(0.0f, testing::CameraAxis(camera, Vector3(1, 0, 0)).getY(), 1e-4f) << c.name;
        EXPECT_NEAR(std::sqrt(17.0f), Vectormath::Aos::length(camera.eyeOffset), 1e-4f) << c.name;
    }
}

// The easing closes the gap by a share per millisecond and never passes the
// target. A step that rounds to nothing moves by at most 1: a turning rate
// decayed into the denormals comes to rest at 0 instead of jumping back to
// a full degree per second.
TEST_F(Freelook, EasingReachesItsTargetWithoutOvershoot)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    const struct {
        const char* name;
        float yawRate;
        float targetYawRate;
        int stepMs;
        float expected;
    } cases[] = {
        {"ordinary step", 0.0f, 10.0f, 33, 10.0f * 0.0025f * 33.0f},
        {"long step does not pass", 0.0f, 10.0f, 1000, 10.0f},
        {"denormal rate comes to rest", 3.0f * tiny, 0.0f, 33, 0.0f},
        {"negative denormal comes to rest", -3.0f * tiny, 0.0f, 33, 0.0f},
        {"zero step moves by 1", 0.0f, 10.0f, 0, 1.0f},
        {"zero step within 1 arrives", 0.0f, 0.5f, 0, 0.5f},
    };
    for (const auto& c : cases) {
        FreelookCameraController fresh;
        fresh.SetCarActor(car);
        fresh.yawRate = c.yawRate;
        fresh.targetYawRate = c.targetYawRate;
        fresh.UpdateCameraFreelook(c.stepMs);
        EXPECT_FLOAT_EQ(c.expected, fresh.yawRate) << c.name;
    }

    FreelookCameraController decaying;
    decaying.SetCarActor(car);
    decaying.yawRate = 7.0f;
    for (int i = 0; i < 3000; ++i)
        decaying.UpdateCameraFreelook(kStepMs);
    EXPECT_FLOAT_EQ(0.0f, decaying.yawRate);
    const float restingYaw = decaying.yaw;
    for (int i = 0; i < 100; ++i)
        decaying.UpdateCameraFreelook(kStepMs);
    EXPECT_FLOAT_EQ(restingYaw, decaying.yaw);
}

TEST_F(Freelook, TheDistanceEasesTowardItsTarget)
{
    camera.targetDistance = 3.0f;
    camera.Update(kStepMs);
    EXPECT_NEAR(4.0f - 1.0f * 0.0015f * 33.0f, camera.distance, 1e-5f);
    for (int i = 0; i < 1000; ++i)
        camera.Update(kStepMs);
    EXPECT_NEAR(3.0f, camera.distance, 1e-3f);
    EXPECT_GE(camera.distance, 3.0f);
}

// A zero step would divide by zero; the input waits for the next step.
TEST_F(Freelook, AZeroStepLeavesTheInputForTheNextStep)
{
    Press(camera, 100, 100);
    camera.Update(kStepMs);
    Move(camera, 110, 120);
    camera.Update(0);
    EXPECT_FLOAT_EQ(0.0f, camera.targetYawRate);
    EXPECT_FLOAT_EQ(0.0f, camera.targetPitch);
    EXPECT_TRUE(std::isfinite(camera.position.getX()));
    camera.Update(kStepMs);
    EXPECT_NEAR(24.0f * 10.0f / 33.0f, camera.targetYawRate, 1e-4f);
    EXPECT_NEAR(5.0f, camera.targetPitch, 1e-4f);
}

TEST_F(Freelook, ThePressClockStopsAtTenSeconds)
{
    camera.sincePress = 9990.0f;
    camera.Update(kStepMs);
    EXPECT_FLOAT_EQ(10023.0f, camera.sincePress);
    camera.Update(kStepMs);
    EXPECT_FLOAT_EQ(10023.0f, camera.sincePress);
}

// Only presses, moves and releases of the first two fingers count, and no
// event is consumed.
TEST_F(Freelook, TracksTheFirstTwoFingersAndConsumesNothing)
{
    EXPECT_FALSE(camera.OnEvent(qx::PointerPressEvent(5, 6, 2)));
    EXPECT_FALSE(camera.OnEvent(qx::PointerMoveEvent(5, 6, 3)));
    EXPECT_FALSE(camera.touchDown);
    EXPECT_FALSE(camera.secondTouchDown);
    // An event that carries a pointer id but no position is ignored.
    EXPECT_FALSE(camera.OnEvent(qx::Event(qx::kPointerPressEventId)));
    EXPECT_FALSE(camera.OnEvent(qx::PointerCancelEvent(5, 6, 0)));
    EXPECT_FALSE(camera.touchDown);

    EXPECT_FALSE(camera.OnEvent(qx::PointerPressEvent(5, 6, 0)));
    EXPECT_TRUE(camera.touchDown);
    EXPECT_FLOAT_EQ(5.0f, camera.touchAnchor.x);
    EXPECT_FLOAT_EQ(0.0f, camera.sincePress);
    EXPECT_FALSE(camera.OnEvent(qx::PointerPressEvent(50, 60, 1)));
    EXPECT_TRUE(camera.secondTouchDown);
    EXPECT_FALSE(camera.OnEvent(qx::PointerMoveEvent(7, 8, 0)));
    EXPECT_FALSE(camera.OnEvent(qx::PointerMoveEvent(70, 80, 1)));
    EXPECT_FLOAT_EQ(7.0f, camera.touchPosition.x);
    EXPECT_FLOAT_EQ(80.0f, camera.secondTouchPosition.y);
    // The anchor moves only in the input step.
    EXPECT_FLOAT_EQ(5.0f, camera.touchAnchor.x);
    EXPECT_FALSE(camera.OnEvent(qx::PointerReleaseEvent(9, 10, 1)));
    EXPECT_FALSE(camera.secondTouchDown);
    EXPECT_FLOAT_EQ(9.0f, camera.secondTouchPosition.x);
    EXPECT_FALSE(camera.OnEvent(qx::PointerReleaseEvent(11, 12, 0)));
    EXPECT_FALSE(camera.touchDown);
    EXPECT_FLOAT_EQ(12.0f, camera.touchPosition.y);
}

// Without a car, or with a car knocked to NaN, the camera keeps its pose.
TEST(FreelookCarTest, KeepsItsPoseWithoutAFiniteCar)
{
    FreelookCameraController carless;
    carless.position = Vector3(1, 2, 3);
    carless.Update(kStepMs);
    EXPECT_FLOAT_EQ(1.0f, carless.position.getX());
    EXPECT_FLOAT_EQ(33.0f, carless.sincePress);

    const boost::shared_ptr<qx::componentsold::Actor> car = MakeCar(Vector3(0, 0, 0));
    FreelookCameraController camera;
    camera.SetCarActor(car);
    camera.Update(kStepMs);
    const Vector3 kept = camera.position;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    camera.carTransform->SetLocalPosition(Vector3(nan, 0, 0));
    camera.Update(kStepMs);
    EXPECT_FLOAT_EQ(kept.getX(), camera.position.getX());
    EXPECT_FLOAT_EQ(kept.getZ(), camera.position.getZ());
    EXPECT_TRUE(std::isfinite(camera.rotation.getW()));
}

// The camera does not own the car: once the menu drops it, the camera lets
// go and keeps its last pose instead of reading a freed transform.
TEST(FreelookCarTest, LetsGoOfACarThatHasGone)
{
    FreelookCameraController camera;
    boost::shared_ptr<qx::componentsold::Actor> car = MakeCar(Vector3(0, 0, 0));
    camera.SetCarActor(car);
    camera.Update(kStepMs);
    const Vector3 kept = camera.position;
    car.reset();
    camera.Update(kStepMs);
    EXPECT_FALSE(camera.carTransform);
    EXPECT_FLOAT_EQ(kept.getX(), camera.position.getX());
    EXPECT_FLOAT_EQ(kept.getZ(), camera.position.getZ());
    camera.InitiliseFreelook(Vector3(3, 1, 0));
    EXPECT_FLOAT_EQ(4.0f, camera.distance);
}

// The look points are safe to ask for without a car, and while the car's
// actor has gone but the camera has not yet noticed.
TEST(FreelookCarTest, TheLookPointsNeedNoCar)
{
    FreelookCameraController camera;
    camera.eyeOffset = Vector3(1, 2, 3);
    EXPECT_FLOAT_EQ(0.0f, camera.GetLookAtPoint().getX());
    EXPECT_FLOAT_EQ(3.0f, camera.GetLookFromPoint().getZ());
    boost::shared_ptr<qx::componentsold::Actor> car = MakeCar(Vector3(5, 0, 0));
    camera.SetCarActor(car);
    EXPECT_FLOAT_EQ(5.0f, camera.GetLookAtPoint().getX());
    EXPECT_FLOAT_EQ(6.0f, camera.GetLookFromPoint().getX());
    car.reset();
    EXPECT_FLOAT_EQ(0.0f, camera.GetLookAtPoint().getX());
    EXPECT_FLOAT_EQ(1.0f, camera.GetLookFromPoint().getX());
}

// The main menu opens free look from its animated camera: the manager
// fades across in a second, hands the free-look camera the touches and
// ends on its pose.
TEST(FreelookUnderTheManagerTest, OpensFromTheMenuCameraAndFollowsTheTouches)
{
    const boost::shared_ptr<qx::componentsold::Actor> car = MakeCar(Vector3(0, 0, 0));
    CameraControllerManager manager;
    const auto menu = boost::make_shared<Anim3dCameraController>();
    menu->SetTransform(Vectormath::Aos::Matrix4::translation(Vector3(0, 1.5f, 6)),
                       Vectormath::Aos::Matrix4::identity(), Vectormath::Aos::Matrix4::identity());
    manager.SnapTo(menu);
    manager.UpdateControllers(kStepMs);
    manager.UpdateCompositeCamera(kStepMs);

    const auto freelook = boost::make_shared<FreelookCameraController>();
    freelook->SetCarActor(car);
    freelook->sincePress = 1000.0f;
    freelook->InitiliseFreelook(menu->position);
    manager.CrossFadeTo(freelook, 1.0f, false);

    EXPECT_FALSE(manager.OnEvent(qx::PointerPressEvent(100, 100, 0)));
    EXPECT_TRUE(freelook->touchDown);
    for (int t = 0; t < 1200; t += kStepMs) {
        manager.UpdateControllers(kStepMs);
        manager.UpdateCompositeCamera(kStepMs);
    }
    EXPECT_FALSE(manager.OnEvent(qx::PointerMoveEvent(110, 100, 0)));
    manager.UpdateControllers(kStepMs);
    manager.UpdateCompositeCamera(kStepMs);
    EXPECT_NEAR(24.0f * 10.0f / 33.0f, freelook->targetYawRate, 1e-3f);

    ASSERT_EQ(1u, manager.GetStates().size());
    const Vector3 composite = manager.GetCompositeTransform().GetLocalPosition();
    EXPECT_NEAR(freelook->position.getX(), composite.getX(), 1e-4f);
    EXPECT_NEAR(freelook->position.getY(), composite.getY(), 1e-4f);
    EXPECT_NEAR(freelook->position.getZ(), composite.getZ(), 1e-4f);
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
