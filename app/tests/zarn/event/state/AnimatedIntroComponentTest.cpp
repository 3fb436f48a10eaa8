/*
 * Follows an animated intro from activation to the end of its clip and checks how the camera and
 * the racer return to play. The fixture registers three in-game cameras and sets a player before a
 * test activates the state, so the intro has a view to hand back to. With the chase view the
 * hand-over is a fade that begins before the clip ends; with the bonnet view it is a snap at the
 * end. The exit tests load the intro from a record and read the racer's velocity after the clip.
 */
#include "zarn/event/state/AnimatedIntroComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "CutsceneRig.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/TrackPositionCameraController.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/rendering/CutscenePlayer.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using cinematictest::CutsceneRig;
using Vectormath::Aos::Vector3;

// An intro with the three in-game views of the player's car.
class Intro : public ::testing::Test {
protected:
    Intro() : intro(rig.chase.rig.Add(new AnimatedIntroComponent()))
    {
        intro->SetAnimationName(L"intro");
        intro->SetCutscenePlayer(rig.Player());
        // Separate controllers, although of one type, so that the pointer comparisons in the tests
        // can tell the views apart. The loop runs over addresses because it assigns the fixture's
        // own fields.
        for (boost::shared_ptr<cameras::CameraController>* view : {&bumper, &bonnet, &chase})
            *view = boost::make_shared<cameras::TrackPositionCameraController>();
        Cameras().SetInGameCameras(bumper, bonnet, chase);
    }

    cameras::CameraControllerManager& Cameras() { return *rig.chase.recorder.cameras; }
    CinematicStateComponent& State() { return *rig.chase.rig.state; }
    boost::shared_ptr<cameras::CameraController> Active() { return Cameras().GetActiveState()->GetController(); }

    CutsceneRig rig;
    AnimatedIntroComponent* intro;
    boost::shared_ptr<cameras::CameraController> bumper;
    boost::shared_ptr<cameras::CameraController> bonnet;
    boost::shared_ptr<cameras::CameraController> chase;
};

TEST_F(Intro, WithTheChaseCameraItCrossFadesBackShortlyBeforeTheEnd)
{
    intro->SetNextCameraFade(true, 1.0f);
    State().Activate();
    const boost::shared_ptr<cameras::CameraController> cutsceneCamera = Active();
    ASSERT_NE(chase, cutsceneCamera);
    // 100 ms steps: after the 30th, 1.0 s of the clip is left.
    for (int i = 0; i < 29; ++i)
        State().FixedUpdate(qx::Timestep(100));
    EXPECT_EQ(cutsceneCamera, Active()) << "1.1 s left";
    State().FixedUpdate(qx::Timestep(100));
    EXPECT_EQ(chase, Active());
    // Either sign shows that the change is still under way; a snap would put the weight at 1.0 at
    // once.
    EXPECT_TRUE(Cameras().IsBlending() || Cameras().GetActiveState()->GetWeight() < 1.0f);
    const int fadeMilliseconds = Cameras().GetActiveState()->weight.duration;
    // The fade has to fit in the 1.0 s that is left, so it is expected slightly shorter, between
    // 940 and 950 ms.
    EXPECT_LE(fadeMilliseconds, 950);
    EXPECT_GE(fadeMilliseconds, 940);
    while (!intro->IsFinished())
        State().FixedUpdate(qx::Timestep(100));
    EXPECT_EQ(chase, Active()) << "no second hand-over at the end";
}

TEST_F(Intro, WithAnotherInGameViewItSnapsBackAtTheEnd)
{
    // The view is chosen before activation; the tests that choose none expect the chase camera
    // back.
    Cameras().SwitchInGameCamera(cameras::kCameraTypeBonnet);
    intro->SetNextCameraFade(true, 1.0f);
    State().Activate();
    const boost::shared_ptr<cameras::CameraController> cutsceneCamera = Active();
    // 40 steps of 100 ms reach 4.0 s without passing the clip's end, well after the 3.0 s at which
    // the chase view would have begun to fade.
    for (int i = 0; i < 40; ++i)
        State().FixedUpdate(qx::Timestep(100));
    EXPECT_EQ(cutsceneCamera, Active()) << "still playing: no fade for the bonnet view";
    while (!intro->IsFinished())
        State().FixedUpdate(qx::Timestep(100));
    EXPECT_EQ(bonnet, Active());
    EXPECT_EQ(1.0f, Cameras().GetActiveState()->GetWeight()) << "a snap";
}

TEST_F(Intro, ACutsceneMadeWithoutAPlayerEndsOnItsFirstStepAndHandsTheCameraBack)
{
    intro->SetCutscenePlayer(boost::shared_ptr<rendering::CutscenePlayer>());
    State().Activate();
    EXPECT_EQ(0.0f, State().GetCinematicDuration());
    State().FixedUpdate(qx::Timestep(33));
    EXPECT_TRUE(intro->IsFinished());
    EXPECT_EQ(chase, Active());
}

// The racer comes out of the clip at the exit speed when one is set, and
// with the player's own speed (none here: it only stops following) when not.
struct ExitCase {
    const char* name;
    // In km/h; 0 leaves the key out of the record instead of storing a zero.
    float exitKph;
    // In m/s, expected both from the component and from the car after the clip: 36 km/h gives 10.
    float speed;
};

class IntroExit : public Intro, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(IntroExit, TheAnimatedCarLeavesAtTheExitSpeed)
{
    const ExitCase& c = GetParam();
    qx::serialization::Database db;
    qx::serialization::Object record = db.CreateObject();
    record.Set<qx::String>(L"ModelFilename", L"/t/cut.m3g");
    record.Set<qx::String>(L"AnimationFilename", L"/t/cut.bin");
    record.Set<qx::String>(L"LookAt", L"Look_at");
    record.Set<qx::String>(L"LookFrom", L"Look_from");
    record.Set<qx::String>(L"AnimationName", L"intro");
    // The exit speed is read off the racer, so the racer has to be one of the clip's cars; the
    // locator makes it one.
    record.Set<qx::String>(L"RacerLocator", L"car_a");
    if (c.exitKph > 0.0f)
        record.Set<float>(L"ExitSpeed", c.exitKph);
    cinematictest::NoLookup lookup;
    intro->LoadData(lookup, record);
    ASSERT_TRUE(intro->GetCutscenePlayer());
    EXPECT_NEAR(c.speed, intro->GetExitSpeed(), 1e-3f);
    State().Activate();
    while (!intro->IsFinished())
        State().FixedUpdate(qx::Timestep(100));
    const Vector3 velocity = rig.chase.racer->GetRigidBody()->GetLinearVelocity();
    // The length checks the speed alone and leaves the direction open.
    EXPECT_NEAR(c.speed, Vectormath::Aos::length(velocity), 1e-2f);
}

const ExitCase kExitCases[] = {
    {"Absent", 0.0f, 0.0f},
    {"ThirtySixKph", 36.0f, 10.0f},
};

INSTANTIATE_TEST_SUITE_P(Speeds, IntroExit, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
