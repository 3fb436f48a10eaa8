/*
 * Drives an animated cutscene through the cinematic state that has it as a step, and checks its
 * clip, camera, cars and origin. The fixture puts the cutscene below the state; a test then gives
 * it what it needs, such as a player, a target or a start line, before it activates the state.
 * Fixed updates in milliseconds move the clip on, and the outcome is read from the player's
 * origin, the cars' positions and the rig's recorders. Two further tests leave the state out and
 * load the component straight from a database record.
 */
#include "zarn/event/state/AnimatedCutsceneComponent.h"

#include <gtest/gtest.h>

#include <string>

#include "CutsceneRig.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/rendering/CutscenePlayer.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using cinematictest::CutsceneRig;
using Vectormath::Aos::Vector3;

class Cutscene : public ::testing::Test {
protected:
    // The rig is used in this initializer, so it has to stay declared before the cutscene pointer.
    // Add hands the component to a child actor of the state, so this pointer is a plain view and
    // must not be deleted.
    Cutscene() : cutscene(rig.chase.rig.Add(new AnimatedCutsceneComponent()))
    {
        cutscene->SetAnimationName(L"intro");
    }

    CinematicStateComponent& State() { return *rig.chase.rig.state; }
    Vector3 Origin() const { return cutscene->GetCutscenePlayer()->GetOrigin().getTranslation(); }

    CutsceneRig rig;
    AnimatedCutsceneComponent* cutscene;
};

TEST_F(Cutscene, OneMadeInCodeWithoutAPlayerLastsNothingAndEndsOnItsFirstFixedStep)
{
    // These names come from the constructor. Loading a record without the keys leaves the model
    // name empty instead, as the bare component further down shows.
    EXPECT_EQ(qx::String(L"/published/models/cameras/camera_events.m3g"), cutscene->GetModelFilename());
    EXPECT_EQ(qx::String(L"Look_from"), cutscene->GetLookFromName());
    EXPECT_EQ(qx::String(L"Look_at"), cutscene->GetLookAtName());
    State().Activate();
    EXPECT_EQ(0.0f, State().GetCinematicDuration());
    State().FixedUpdate(qx::Timestep(33));
    EXPECT_TRUE(cutscene->IsFinished());
    State().FrameUpdate(qx::Timestep(33));
    EXPECT_EQ(1, rig.chase.rig.completes);
}

TEST_F(Cutscene, ActivationSwitchesTheCarsAndTakesTheCameraForTheWholeClip)
{
    cutscene->SetCutscenePlayer(rig.Player());
    ASSERT_TRUE(cutscene->GetCutscenePlayer());
    State().Activate();
    // A single call carries the states for the local car, the other drivers and the traffic.
    // 0x1991 is also what the component holds when a record has no state keys.
    ASSERT_EQ(1u, rig.chase.recorder.driverStates.size());
    EXPECT_EQ(0x1991, rig.chase.recorder.driverStates[0].local);
    EXPECT_EQ(0x1991, rig.chase.recorder.driverStates[0].others);
    EXPECT_EQ(4, rig.chase.recorder.driverStates[0].traffic);
    EXPECT_FLOAT_EQ(4.0f, State().GetCinematicDuration());
    ASSERT_TRUE(rig.chase.recorder.cameras->GetActiveState());
    EXPECT_EQ(boost::shared_ptr<cameras::CameraController>(cutscene->GetCutscenePlayer()->GetCameraController()),
              rig.chase.recorder.cameras->GetActiveState()->GetController());
    EXPECT_TRUE(cutscene->GetCutscenePlayer()->GetAnimatingCars().empty()) << "no locators, no animated cars";
    EXPECT_TRUE(rig.chase.rig.cinematic.carStates.empty());

    // 39 steps of 100 ms make 3.9 s of the 4 s clip, so it still plays. One more would reach 4.0 s
    // without passing it, so two follow and bring the total to 4.1 s.
    for (int i = 0; i < 39; ++i)
        State().FixedUpdate(qx::Timestep(100));
    EXPECT_FALSE(cutscene->IsFinished());
    // The player ends the clip on the update that runs past its end.
    for (int i = 0; i < 2; ++i)
        State().FixedUpdate(qx::Timestep(100));
    EXPECT_TRUE(cutscene->IsFinished());
}

TEST_F(Cutscene, TheRacerAtItsLocatorIsAnimatedAndReleasedOnReset)
{
    cutscene->SetCutscenePlayer(rig.Player());
    // The locator has to be named before activation, which is when the car is matched and handed
    // to the player. Without it the list stays empty, as in the test above.
    cutscene->SetRacerLocator(L"car_a");
    State().Activate();
    ASSERT_EQ(1u, cutscene->GetCutscenePlayer()->GetAnimatingCars().size());
    ASSERT_EQ(1u, rig.chase.rig.cinematic.carStates.size());
    EXPECT_EQ(rig.chase.racer.get(), rig.chase.rig.cinematic.carStates[0].car);
    EXPECT_EQ(0x1A52, rig.chase.rig.cinematic.carStates[0].mods);
    State().Reset();
    EXPECT_TRUE(cutscene->GetCutscenePlayer()->GetAnimatingCars().empty());
}

TEST_F(Cutscene, WithoutSnapTheOriginIsPlacedOnceAtTheTarget)
{
    cutscene->SetCutscenePlayer(rig.Player());
    State().SetTarget(kCinematicTargetRacer);
    cinematictest::CarPtr grid = rig.chase.path.Car(L"grid", 300.0f);
    cutscene->AddSplineOffsetCar(grid, 10.0f, 2.0f);
    State().Activate();
    EXPECT_FLOAT_EQ(100.0f, Origin().getZ()) << "at the racer";
    // Moving the racer from 100 to 250 tells a single placement from following: an origin that
    // followed would read 250 after the step.
    rig.chase.racer->SetCarPosition(Vector3(0.0f, 0.0f, 250.0f));
    State().FixedUpdate(qx::Timestep(100));
    EXPECT_FLOAT_EQ(100.0f, Origin().getZ()) << "placed once";
    EXPECT_FLOAT_EQ(300.0f, grid->GetCarPosition().getZ()) << "the spline cars stay";
}

// The origin glides along the start line's path at the spline speed and
// reaches the line as the clip ends, before it on a forward race and after
// it on a backward one.
struct GlideCase {
    const char* name;
    bool backwards;
    float start;
};

class CutsceneGlide : public Cutscene, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(CutsceneGlide, StartsFortyMetresOffTheLineAndArrivesAtIt)
{
    const GlideCase& c = GetParam();
    rig.chase.race.backwards = c.backwards;
    State().SetStartLinePosition(rig.chase.path.Line(500.0f));
    State().SetTarget(kCinematicTargetStartLine);
    cutscene->SetCutscenePlayer(rig.Player());
    cutscene->SetSplineOriginSnap(true);
    // 36 km/h is 10 m/s, which over the 4 s clip gives the 40 m between the start and the line:
    // 500 - 40 = 460 forwards, 500 + 40 = 540 backwards.
    cutscene->SetSplineSpeed(36.0f * AnimatedCutsceneComponent::kKphToMetresPerSecond);
    cinematictest::CarPtr grid = rig.chase.path.Car(L"grid", 0.0f);
    cutscene->AddSplineOffsetCar(grid, 10.0f, 2.0f);
    State().Activate();
    EXPECT_EQ(c.backwards ? -1 : 1, cutscene->GetDirectionSign());
    // A step of zero length places the origin and the cars for the current clip time without
    // moving the clip on, so the start can be read exactly.
    cutscene->UpdateCutscene(qx::Timestep(0));
    EXPECT_NEAR(c.start, Origin().getZ(), 1e-2f);
    EXPECT_EQ(0.0f, Origin().getY()) << "on the ground, which is at 0 without a track";
    // The offset is taken off the path distance in both race directions: 460 gives 450 and 540
    // gives 530.
    EXPECT_NEAR(c.start - 10.0f, grid->GetCarPosition().getZ(), 1e-2f) << "its offset behind the cutscene";
    while (!cutscene->IsFinished())
        State().FixedUpdate(qx::Timestep(100));
    cutscene->UpdateCutscene(qx::Timestep(0));
    EXPECT_NEAR(500.0f, Origin().getZ(), 1e-2f) << "at the line when the clip has ended";
}

const GlideCase kGlideCases[] = {
    {"Forwards", false, 460.0f},
    {"Backwards", true, 540.0f},
};

INSTANTIATE_TEST_SUITE_P(Race, CutsceneGlide, ::testing::ValuesIn(kGlideCases),
                         [](const ::testing::TestParamInfo<GlideCase>& param) { return std::string(param.param.name); });

TEST_F(Cutscene, GlidingWithACarTargetTheOriginFollowsTheCarOnEveryStep)
{
    State().SetStartLinePosition(rig.chase.path.Line(500.0f));
    State().SetTarget(kCinematicTargetRacer);
    cutscene->SetCutscenePlayer(rig.Player());
    cutscene->SetSplineOriginSnap(true);
    cutscene->SetSplineSpeed(10.0f);
    cinematictest::CarPtr grid = rig.chase.path.Car(L"grid", 0.0f);
    cutscene->AddSplineOffsetCar(grid, 5.0f, 0.0f);
    State().Activate();
    // The spline cars are placed for the clip time before the step is added. The first step
    // therefore still shows 500 - 40 - 5 = 455, and the second shows 0.1 s of glide at 10 m/s,
    // which is 456.
    State().FixedUpdate(qx::Timestep(100));
    EXPECT_FLOAT_EQ(100.0f, Origin().getZ()) << "at the racer";
    EXPECT_NEAR(500.0f - 40.0f - 5.0f, grid->GetCarPosition().getZ(), 1e-2f) << "on the start line's path";
    rig.chase.racer->SetCarPosition(Vector3(0.0f, 0.0f, 150.0f));
    State().FixedUpdate(qx::Timestep(100));
    EXPECT_FLOAT_EQ(150.0f, Origin().getZ());
    EXPECT_NEAR(500.0f - 39.0f - 5.0f, grid->GetCarPosition().getZ(), 1e-2f) << "gliding at 10 m/s";
}

TEST_F(Cutscene, SnapWithoutSpeedPlacesTheOriginOnceAtTheTargetCarsTrackPosition)
{
    // The rig's cop stands at 120 and its racer at 100, so the expected z also proves which car
    // was the target.
    State().SetTarget(kCinematicTargetCop);
    cutscene->SetCutscenePlayer(rig.Player());
    cutscene->SetSplineOriginSnap(true);
    State().Activate();
    EXPECT_FLOAT_EQ(120.0f, Origin().getZ());
    // Facing down the path: the origin's z axis is the track's forward.
    EXPECT_NEAR(1.0f, cutscene->GetCutscenePlayer()->GetOrigin().getCol(2).getZ(), 1e-6f);
}

TEST(AnimatedCutsceneComponentTest, StatesFromDataAndSevenKeepsThePreviousOne)
{
    struct Case {
        const char* name;
        bool present;
        int32_t value;
        RaceComponent::DriverStateMod expected;
    };
    // A new component starts at 0x1991, so 7 keeping the previous value shows as 0x1991. The same
    // number comes out for an absent key, 0 and -1.
    const Case cases[] = {
        {"absent", false, 0, 0x1991}, {"0", true, 0, 0x1991}, {"1", true, 1, 0x1994}, {"2", true, 2, 0},
        {"3", true, 3, 0x2002},       {"7", true, 7, 0x1991}, {"-1", true, -1, 0x1991},
    };
    for (const Case& c : cases) {
        qx::serialization::Database db;
        qx::serialization::Object record = db.CreateObject();
        if (c.present) {
            record.Set<int32_t>(L"PlayerState", c.value);
            record.Set<int32_t>(L"NPCState", c.value);
        }
        AnimatedCutsceneComponent cutscene;
        // Resolves no references and throws when asked for assets, so loading has to manage with
        // the record alone.
        cinematictest::NoLookup lookup;
        cutscene.LoadData(lookup, record);
        EXPECT_EQ(c.expected, cutscene.GetPlayerState()) << c.name;
        EXPECT_EQ(c.expected, cutscene.GetNPCState()) << c.name;
    }
}

TEST(AnimatedCutsceneComponentTest, KeysReadFromDataMakeThePlayer)
{
    CutsceneRig rig;
    qx::serialization::Database db;
    qx::serialization::Object record = db.CreateObject();
    record.Set<qx::String>(L"ModelFilename", L"/t/cut.m3g");
    record.Set<qx::String>(L"AnimationFilename", L"/t/cut.bin");
    record.Set<qx::String>(L"LookAt", L"Look_at");
    record.Set<qx::String>(L"LookFrom", L"Look_from");
    record.Set<qx::String>(L"AnimationName", L"intro");
    // The record holds the speed in km/h and the component in m/s: 36 / 3.6 = 10. The setter used
    // in the tests above takes m/s directly.
    record.Set<float>(L"SplineSpeed", 36.0f);
    AnimatedCutsceneComponent cutscene;
    cinematictest::NoLookup lookup;
    cutscene.LoadData(lookup, record);
    EXPECT_TRUE(cutscene.GetCutscenePlayer());
    EXPECT_EQ(qx::String(L"intro"), cutscene.GetAnimationName());
    EXPECT_NEAR(10.0f, cutscene.GetSplineSpeed(), 1e-3f);

    AnimatedCutsceneComponent bare;
    bare.LoadData(lookup, db.CreateObject());
    EXPECT_TRUE(bare.GetModelFilename().empty());
    EXPECT_TRUE(bare.GetAnimationName().empty());
    EXPECT_FALSE(bare.GetCutscenePlayer()) << "no model file, no player";
}

TEST(AnimatedCutsceneComponentTest, TheStateFindsTheCutsceneOnItsOwnActor)
{
    cinematictest::StateRig rig;
    EXPECT_FALSE(rig.state->FindCutsceneComponent());
    AnimatedCutsceneComponent* cutscene = new AnimatedCutsceneComponent();
    // Here the cutscene goes on the state's own actor, unlike in the fixture, where Add puts it on
    // a child.
    rig.actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(cutscene));
    EXPECT_EQ(cutscene, rig.state->FindCutsceneComponent().get());
    cutscene->AddSplineOffsetCar(CinematicStateComponent::DriverPtr(), 0.0f, 0.0f);
    EXPECT_TRUE(cutscene->GetSplineCars().empty()) << "no car is refused";
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
