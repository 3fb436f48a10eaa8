#include "zarn/cameras/ShowroomCameraController.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "OrbitCameraTestSupport.h"
#include "zarn/cameras/FadeQuadLayer.h"

namespace zarn {
namespace cameras {
namespace {

using testing::MakeCar;
using testing::Move;
using testing::Press;
using testing::Release;
using Vectormath::Aos::Vector3;
using State = ShowroomCameraController::State;

constexpr int kStepMs = 33;

class PlainLayer : public qx::Layer {
public:
    explicit PlainLayer(const char* name) : Layer(name) {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
};

// The showroom as its loader and layer set it up: a car at the origin and
// the showroom layer on a stack between two others.
struct Showroom : ::testing::Test {
    Showroom()
        : below(boost::make_shared<PlainLayer>("below")), showroomLayer(boost::make_shared<PlainLayer>("showroom")),
          above(boost::make_shared<PlainLayer>("above")), car(MakeCar(Vector3(0, 0, 0)))
    {
        stack.Push(below);
        stack.Push(showroomLayer);
        stack.Push(above);
        camera.SetCarActor(car);
        camera.SetShowroomLayer(*showroomLayer);
    }
    void Run(int milliseconds, int stepMs = kStepMs)
    {
        for (int t = 0; t < milliseconds; t += stepMs)
            camera.Update(stepMs);
    }
    // Updates until the state changes; the states seen, the first included.
    std::vector<int> RunProgramme(int milliseconds)
    {
        std::vector<int> seen{camera.state};
        for (int t = 0; t < milliseconds; t += kStepMs) {
            camera.Update(kStepMs);
            if (camera.state != seen.back()) {
                seen.push_back(camera.state);
                // Every switch of the programme happens behind black.
                EXPECT_FLOAT_EQ(255.0f, camera.fadeLayer->GetAlpha()) << "entering " << camera.state;
            }
        }
        return seen;
    }
    float Alpha() const { return camera.fadeLayer->GetAlpha(); }

    qx::LayerStack stack;
    boost::shared_ptr<PlainLayer> below;
    boost::shared_ptr<PlainLayer> showroomLayer;
    boost::shared_ptr<PlainLayer> above;
    boost::shared_ptr<qx::componentsold::Actor> car;
    ShowroomCameraController camera;
};

TEST(ShowroomConstructionTest, StartsInTheFirstShotBehindBlack)
{
    ShowroomCameraController camera;
    EXPECT_EQ(ShowroomCameraController::SHOT_2, camera.state);
    EXPECT_FLOAT_EQ(45.0f, camera.fovy);
    EXPECT_EQ(1, camera.fadePhase);
    EXPECT_FLOAT_EQ(0.5f, camera.fade);
    EXPECT_FLOAT_EQ(4.8f, camera.distance);
    EXPECT_FLOAT_EQ(15.0f, camera.pitch);
    EXPECT_FALSE(camera.fadeLayer);
    EXPECT_FLOAT_EQ(6.0f, camera.GetMaxZoom());
    EXPECT_FLOAT_EQ(70.0f, camera.GetMaxPitch());
    EXPECT_FALSE(camera.AllowInput());
}

// The quad goes directly above the showroom layer and starts black, then
// brightens over half a second.
TEST_F(Showroom, TheFadeQuadSitsAboveTheShowroomLayerAndBrightens)
{
    ASSERT_TRUE(camera.fadeLayer);
    const qx::LayerStack::LayerVector& layers = stack.GetLayers();
    ASSERT_EQ(4u, layers.size());
    EXPECT_EQ(showroomLayer, layers[1]);
    EXPECT_EQ(camera.fadeLayer, layers[2]);
    EXPECT_EQ(above, layers[3]);
    EXPECT_FLOAT_EQ(255.0f, Alpha());
    EXPECT_EQ(64, camera.fadeLayer->GetBlending());

    Run(250, 25);
    EXPECT_NEAR(127.5f, Alpha(), 0.01f);
    Run(250, 25);
    EXPECT_FLOAT_EQ(0.0f, Alpha());
    EXPECT_EQ(2, camera.fadePhase);
    EXPECT_FLOAT_EQ(0.0f, camera.fade);
}

TEST_F(Showroom, ALayerOnNoStackIsRefused)
{
    ShowroomCameraController fresh;
    PlainLayer loose("loose");
    fresh.SetShowroomLayer(loose);
    EXPECT_FALSE(fresh.fadeLayer);
    // The camera keeps the quad it had.
    const boost::shared_ptr<FadeQuadLayer> had = camera.fadeLayer;
    camera.SetShowroomLayer(loose);
    EXPECT_EQ(had, camera.fadeLayer);
}

// A quad left behind on the stack would keep its darkness for good.
TEST_F(Showroom, ANewQuadTakesThePlaceOfTheOldOne)
{
    const boost::shared_ptr<FadeQuadLayer> first = camera.fadeLayer;
    camera.SetShowroomLayer(*above);
    EXPECT_NE(first, camera.fadeLayer);
    EXPECT_FALSE(stack.Contains(first));
    EXPECT_EQ(nullptr, first->GetLayerStack());
    ASSERT_EQ(4u, stack.GetLayers().size());
    EXPECT_EQ(camera.fadeLayer, stack.GetLayers()[3]);
}

// Shot 2 drifts from yaw -120 and pitch 10 and ends at 5.5 seconds, when
// the fade to the next shot starts.
TEST_F(Showroom, TheFirstShotRunsFiveAndAHalfSeconds)
{
    camera.Update(1);
    EXPECT_NEAR(-120.0f, camera.yaw, 0.01f);
    EXPECT_NEAR(10.0f, camera.pitch, 0.01f);
    EXPECT_NEAR(7.2f * 0.7f, camera.distance, 0.01f);
    while (camera.fadePhase != 0 && camera.stateTime < 10.0f)
        camera.Update(100);
    EXPECT_FLOAT_EQ(5.5f, camera.stateTime);
    EXPECT_EQ(ShowroomCameraController::SHOT_4, camera.pendingState);
    EXPECT_NEAR(-101.67f, camera.yaw, 0.01f);
    EXPECT_NEAR(8.17f, camera.pitch, 0.01f);
    EXPECT_NEAR(7.2f * (0.7f - 0.1f * 5.5f / 6.0f), camera.distance, 1e-4f);
    EXPECT_FLOAT_EQ(camera.pitch, camera.targetPitch);
    EXPECT_FLOAT_EQ(camera.distance, camera.targetDistance);
}

// Shots 2, 4, 3 and 5, the orbit, and after 15 seconds of orbit the first
// shot again, each entered behind black.
TEST_F(Showroom, TheProgrammeRunsTheShotsThenTheOrbit)
{
    const std::vector<int> seen = RunProgramme(45000);
    EXPECT_EQ((std::vector<int>{2, 4, 3, 5, 1, 2}), seen);
}

// Each shot opens on its table's values at u = 0; the orbit opens 0.8 of
// the maximum zoom out at pitch 15 and has turned one step.
TEST_F(Showroom, EachStateOpensOnItsOwnPose)
{
    const struct {
        State state;
        float pitch;
        float yaw;
        float distance;
    } expected[] = {
        {ShowroomCameraController::SHOT_4, 19.0f, 100.0f, 7.2f * 0.65f},
        {ShowroomCameraController::SHOT_3, 0.5f, -140.0f, 7.2f * 0.7f},
        {ShowroomCameraController::SHOT_5, 15.0f, 60.0f, 7.2f * 0.7f},
        {ShowroomCameraController::ORBIT, 15.0f, 0.0075f * kStepMs, 4.8f},
    };
    for (const auto& e : expected) {
        while (camera.state != e.state && camera.stateTime < 30.0f)
            camera.Update(kStepMs);
        ASSERT_EQ(e.state, camera.state);
        EXPECT_NEAR(e.pitch, camera.pitch, 1e-4f) << "state " << e.state;
        EXPECT_NEAR(e.yaw, camera.yaw, 1e-3f) << "state " << e.state;
        EXPECT_NEAR(e.distance, camera.distance, 1e-4f) << "state " << e.state;
    }
}

// The same touches on the same clock give the same pictures.
TEST_F(Showroom, RunsRepeatFrameForFrame)
{
    const boost::shared_ptr<qx::componentsold::Actor> otherCar = MakeCar(Vector3(0, 0, 0));
    ShowroomCameraController other;
    other.SetCarActor(otherCar);
    other.SetShowroomLayer(*above);
    for (int frame = 0; frame < 1500; ++frame) {
        if (frame == 700 || frame == 705) {
            Press(camera, 100 + frame, 100);
            Press(other, 100 + frame, 100);
        }
        if (frame == 720) {
            Move(camera, 160, 80);
            Move(other, 160, 80);
        }
        camera.Update(kStepMs);
        other.Update(kStepMs);
        ASSERT_EQ(camera.state, other.state) << frame;
        ASSERT_EQ(camera.position.getX(), other.position.getX()) << frame;
        ASSERT_EQ(camera.position.getY(), other.position.getY()) << frame;
        ASSERT_EQ(camera.rotation.getW(), other.rotation.getW()) << frame;
        ASSERT_EQ(Alpha(), other.fadeLayer->GetAlpha()) << frame;
    }
}

TEST_F(Showroom, TheShotsUseANarrowerViewThanTheOrbit)
{
    const struct {
        State state;
        float fovy;
    } cases[] = {
        {ShowroomCameraController::FREE_LOOK, 55.0f}, {ShowroomCameraController::ORBIT, 55.0f},
        {ShowroomCameraController::SHOT_2, 45.0f},    {ShowroomCameraController::SHOT_3, 45.0f},
        {ShowroomCameraController::SHOT_4, 45.0f},    {ShowroomCameraController::SHOT_5, 45.0f},
    };
    for (const auto& c : cases) {
        camera.TransitionToState(c.state, false);
        EXPECT_EQ(c.state, camera.state);
        EXPECT_FLOAT_EQ(c.fovy, camera.fovy) << "state " << c.state;
        EXPECT_FLOAT_EQ(0.0f, camera.stateTime) << "state " << c.state;
    }
}

// The orbit eases the pitch to 15 and the distance to 0.8 of the maximum
// zoom while it turns, then fades to the first shot after 15 seconds.
TEST_F(Showroom, TheOrbitSettlesAndTurns)
{
    camera.TransitionToState(ShowroomCameraController::ORBIT, false);
    Run(600);
    camera.pitch = 30.0f;
    camera.distance = 6.0f;
    const float yaw = camera.yaw;
    camera.Update(kStepMs);
    EXPECT_NEAR(30.0f - 15.0f * 0.033f, camera.pitch, 1e-4f);
    EXPECT_NEAR(6.0f - 0.0002f * 33.0f, camera.distance, 1e-5f);
    EXPECT_FLOAT_EQ(camera.distance, camera.targetDistance);
    EXPECT_NEAR(yaw + 0.0075f * 33.0f, camera.yaw, 1e-4f);
    Run(10000);
    EXPECT_NEAR(15.0f, camera.pitch, 1e-3f);
    EXPECT_GE(camera.pitch, 15.0f);
    EXPECT_FLOAT_EQ(4.8f, camera.distance);
    EXPECT_EQ(ShowroomCameraController::ORBIT, camera.state);
    EXPECT_NE(0, camera.fadePhase);
    Run(4500);
    EXPECT_EQ(0, camera.fadePhase);
    EXPECT_EQ(ShowroomCameraController::SHOT_2, camera.pendingState);
    Run(600);
    EXPECT_EQ(ShowroomCameraController::SHOT_2, camera.state);
}

// A touch during the orbit gives free look at once; 3 seconds after the
// last press or move the orbit resumes, without a fade either way.
TEST_F(Showroom, ATouchDuringTheOrbitGivesFreeLookAtOnce)
{
    camera.TransitionToState(ShowroomCameraController::ORBIT, false);
    Run(600);
    ASSERT_EQ(2, camera.fadePhase);
    camera.yaw = 33.0f;
    camera.distance = camera.targetDistance = 4.0f;
    Press(camera, 100, 100);
    EXPECT_EQ(ShowroomCameraController::FREE_LOOK, camera.state);
    EXPECT_FLOAT_EQ(3.0f, camera.inputTimer);
    EXPECT_FLOAT_EQ(33.0f, camera.yaw);
    EXPECT_FLOAT_EQ(4.0f, camera.distance);
    EXPECT_FLOAT_EQ(55.0f, camera.fovy);
    EXPECT_TRUE(camera.AllowInput());
    for (int second = 0; second < 5; ++second) {
        Run(1000);
        Move(camera, 100 + second, 100);
        EXPECT_EQ(ShowroomCameraController::FREE_LOOK, camera.state) << second;
    }
    Release(camera, 105, 100);
    Run(2900);
    EXPECT_EQ(ShowroomCameraController::FREE_LOOK, camera.state);
    Run(200);
    EXPECT_EQ(ShowroomCameraController::ORBIT, camera.state);
    EXPECT_FLOAT_EQ(0.0f, Alpha());
}

// A touch during a set shot darkens the view first and enters free look
// behind black, 0.8 of the maximum zoom out, at yaw 0 and pitch 15.
TEST_F(Showroom, ATouchDuringAShotFadesIntoFreeLook)
{
    Run(1000);
    ASSERT_EQ(ShowroomCameraController::SHOT_2, camera.state);
    EXPECT_FALSE(camera.OnEvent(qx::PointerPressEvent(100, 100, 0)));
    EXPECT_EQ(ShowroomCameraController::SHOT_2, camera.state);
    EXPECT_EQ(0, camera.fadePhase);
    EXPECT_EQ(ShowroomCameraController::FREE_LOOK, camera.pendingState);
    while (camera.state == ShowroomCameraController::SHOT_2 && camera.stateTime < 3.0f) {
        camera.Update(kStepMs);
        if (camera.state == ShowroomCameraController::SHOT_2) {
            EXPECT_LT(Alpha(), 255.0f);
        }
    }
    EXPECT_EQ(ShowroomCameraController::FREE_LOOK, camera.state);
    EXPECT_FLOAT_EQ(255.0f, Alpha());
    EXPECT_FLOAT_EQ(4.8f, camera.distance);
    EXPECT_FLOAT_EQ(4.8f, camera.targetDistance);
    EXPECT_FLOAT_EQ(0.0f, camera.yaw);
    EXPECT_FLOAT_EQ(15.0f, camera.pitch);
    EXPECT_FLOAT_EQ(55.0f, camera.fovy);
    // Then it brightens again.
    Run(600);
    EXPECT_FLOAT_EQ(0.0f, Alpha());
}

// The orbit's fade toward the first shot gives way to a touch: free look
// at once, brightening from the present darkness.
TEST_F(Showroom, ATouchDuringTheOrbitsFadeBrightensAtOnce)
{
    camera.TransitionToState(ShowroomCameraController::ORBIT, false);
    Run(15200);
    ASSERT_EQ(0, camera.fadePhase);
    const float darkness = Alpha();
    ASSERT_GT(darkness, 0.0f);
    ASSERT_LT(darkness, 255.0f);
    Press(camera, 10, 10);
    EXPECT_EQ(ShowroomCameraController::FREE_LOOK, camera.state);
    EXPECT_EQ(1, camera.fadePhase);
    EXPECT_FLOAT_EQ(darkness / 510.0f, camera.fade);
    camera.Update(kStepMs);
    EXPECT_LT(Alpha(), darkness);
    EXPECT_EQ(ShowroomCameraController::FREE_LOOK, camera.state);
}

TEST_F(Showroom, OnlyPressesAndMovesAskForFreeLook)
{
    Run(1000);
    EXPECT_FALSE(camera.OnEvent(qx::PointerReleaseEvent(1, 1, 0)));
    EXPECT_FALSE(camera.OnEvent(qx::Event(qx::kLayerInsertEventId)));
    EXPECT_EQ(2, camera.fadePhase);
    EXPECT_FLOAT_EQ(0.0f, camera.inputTimer);
    // Any finger counts.
    EXPECT_FALSE(camera.OnEvent(qx::PointerMoveEvent(1, 1, 3)));
    EXPECT_EQ(0, camera.fadePhase);
    EXPECT_FLOAT_EQ(3.0f, camera.inputTimer);
}

// The shots look past the car and drift as they run.
TEST_F(Showroom, EachShotLooksAtItsOwnPointNearTheCar)
{
    camera.carTransform->SetLocalPosition(Vector3(1, 2, 3));
    const struct {
        const char* name;
        State state;
        Vector3 expected;
    } cases[] = {
        {"free look", ShowroomCameraController::FREE_LOOK, Vector3(1, 2, 3)},
        {"orbit", ShowroomCameraController::ORBIT, Vector3(1, 2, 3)},
        {"shot 2", ShowroomCameraController::SHOT_2, Vector3(1.4f, 2, 3)},
        {"shot 4", ShowroomCameraController::SHOT_4, Vector3(2, 2, 3.4f)},
        {"shot 3", ShowroomCameraController::SHOT_3, Vector3(1, 2.1f, 2.5f)},
        {"shot 5", ShowroomCameraController::SHOT_5, Vector3(1.25f, 2.5f, 3)},
    };
    for (const auto& c : cases) {
        camera.state = c.state;
        camera.stateTime = 3.0f;
        const Vector3 at = camera.GetLookAtPoint();
        EXPECT_NEAR(c.expected.getX(), at.getX(), 1e-5f) << c.name;
        EXPECT_NEAR(c.expected.getY(), at.getY(), 1e-5f) << c.name;
        EXPECT_NEAR(c.expected.getZ(), at.getZ(), 1e-5f) << c.name;
    }
}

// The camera comes closer as it looks down more steeply, never nearer than
// the minimum zoom.
TEST_F(Showroom, TheEyeComesCloserWhenLookingDown)
{
    const struct {
        float distance;
        float pitch;
        float expected;
    } cases[] = {
        {5.0f, 10.0f, 5.0f},
        {5.0f, 21.0f, 5.0f},
        {5.0f, 49.0f, 5.0f - 3.2f * 0.4f},
        {5.0f, 70.0f, 3.0f},
        {3.5f, 40.0f, 3.0f},
    };
    for (const auto& c : cases) {
        camera.distance = c.distance;
        camera.pitch = c.pitch;
        EXPECT_NEAR(c.expected, camera.GetLookFromDistance(), 1e-5f) << c.distance << " at " << c.pitch;
    }
}

// The set shots roll the view by about 10 degrees about its axis; the orbit
// and free look keep the horizon level.
TEST_F(Showroom, TheShotsRollTheView)
{
    Run(1000);
    ASSERT_EQ(ShowroomCameraController::SHOT_2, camera.state);
    const Vector3 view = testing::ViewDirection(camera);
    const Vector3 toTarget = Vectormath::Aos::normalize(camera.GetLookAtPoint() - camera.position);
    EXPECT_NEAR(1.0f, Vectormath::Aos::dot(toTarget, view), 1e-4f);
    // The angle between the camera's x axis and the level one.
    const Vector3 level = Vectormath::Aos::normalize(Vectormath::Aos::cross(view, Vector3(0, 1, 0)));
    const float cosine = Vectormath::Aos::dot(level, testing::CameraAxis(camera, Vector3(1, 0, 0)));
    EXPECT_NEAR(2.0f * 0.087f, std::acos(std::fabs(cosine)), 1e-3f);

    camera.TransitionToState(ShowroomCameraController::ORBIT, false);
    camera.Update(kStepMs);
    EXPECT_NEAR(0.0f, testing::CameraAxis(camera, Vector3(1, 0, 0)).getY(), 1e-4f);
}

// Without a car the programme still runs, and the kept pose is not rolled
// again every frame.
TEST_F(Showroom, WithoutACarTheProgrammeRunsAndThePoseStays)
{
    camera.SetCarActor(boost::shared_ptr<qx::componentsold::Actor>());
    camera.position = Vector3(1, 2, 3);
    const std::vector<int> seen = RunProgramme(20000);
    EXPECT_EQ((std::vector<int>{2, 4, 3, 5}), seen);
    EXPECT_FLOAT_EQ(1.0f, camera.position.getX());
    EXPECT_FLOAT_EQ(1.0f, camera.rotation.getW());
}

// Until the showroom layer gives it a quad the camera runs free look only.
TEST(ShowroomWithoutQuadTest, RunsFreeLookOnly)
{
    const boost::shared_ptr<qx::componentsold::Actor> car = MakeCar(Vector3(0, 0, 0));
    ShowroomCameraController camera;
    camera.SetCarActor(car);
    for (int i = 0; i < 300; ++i)
        camera.Update(kStepMs);
    EXPECT_EQ(ShowroomCameraController::SHOT_2, camera.state);
    EXPECT_FLOAT_EQ(0.0f, camera.stateTime);
    EXPECT_TRUE(std::isfinite(camera.position.getX()));
    // A touch needs the fade, which reads a missing quad as clear.
    Press(camera, 10, 10);
    EXPECT_EQ(0, camera.fadePhase);
    EXPECT_FLOAT_EQ(0.0f, camera.fade);
}

TEST_F(Showroom, RefusesAStateOutsideTheProgramme)
{
    const int bad[] = {-1, 6, 1000};
    for (int value : bad) {
        camera.TransitionToState(static_cast<State>(value), false);
        EXPECT_EQ(ShowroomCameraController::SHOT_2, camera.state) << value;
    }
}

}  // namespace
}  // namespace cameras
}  // namespace zarn
