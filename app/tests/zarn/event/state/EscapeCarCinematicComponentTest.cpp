/*
 * Checks the step that shows the target car driving off alone. The chase rig supplies the racer,
 * the cop and recorders for what the step asks of the race, the cameras and the sound. On
 * activation the step switches the other cars and the traffic off, starts the engine fade and puts
 * a road camera on the target; on finishing it restores the engine volume.
 */
#include "zarn/event/state/EscapeCarCinematicComponent.h"

#include <gtest/gtest.h>

#include "CinematicRaceRig.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/TrackPositionCameraController.h"

namespace zarn {
namespace event {
namespace state {
namespace {

using cinematictest::ChaseRig;

class Escape : public ::testing::Test {
protected:
    // chase is declared above escape and so exists before the step is added to it. The pointer
    // does not own the step.
    Escape() : escape(chase.rig.Add(new EscapeCarCinematicComponent())) {}

    ChaseRig chase;
    EscapeCarCinematicComponent* escape;
};

TEST_F(Escape, EveryOtherCarAndTheTrafficGoOffAndTheEngineSoundsFadeOut)
{
    chase.rig.state->SetTarget(kCinematicTargetRacer);
    chase.rig.state->Activate();
    ASSERT_EQ(1u, chase.recorder.driverStates.size());
    EXPECT_EQ(0x1991, chase.recorder.driverStates[0].local);
    EXPECT_EQ(0x2002, chase.recorder.driverStates[0].others);
    EXPECT_EQ(4, chase.recorder.driverStates[0].traffic);
    EXPECT_FALSE(chase.cop->IsEnabled()) << "the cop, although not the target";
    ASSERT_EQ(1u, chase.recorder.fades.size());
    EXPECT_EQ(L"sounds/in_game/engine", chase.recorder.fades[0].category);
    EXPECT_EQ(0.0f, chase.recorder.fades[0].volume);
    EXPECT_EQ(2.0f, chase.recorder.fades[0].speed);
    // Activation only starts a fade; the direct volume call is kept for the finish.
    EXPECT_TRUE(chase.rig.cinematic.volumes.empty());
}

TEST_F(Escape, ARoadCameraFollowsTheEscapingCarFromItsOwnDistance)
{
    chase.rig.state->SetTarget(kCinematicTargetRacer);
    chase.rig.state->Activate();
    ASSERT_TRUE(chase.recorder.cameras->GetActiveState());
    const boost::shared_ptr<cameras::TrackPositionCameraController> camera =
        boost::dynamic_pointer_cast<cameras::TrackPositionCameraController>(
            chase.recorder.cameras->GetActiveState()->GetController());
    ASSERT_TRUE(camera);
    EXPECT_FLOAT_EQ(100.0f, camera->coordinate.distance);
    EXPECT_EQ(0.0f, camera->coordinate.offset);
    EXPECT_FLOAT_EQ(0.1f, camera->alongSpeed);
    EXPECT_FLOAT_EQ(0.1f, camera->lateralSpeed);
    EXPECT_FALSE(camera->avoidCars);
    EXPECT_TRUE(camera->limitFollowDistance);
    EXPECT_FLOAT_EQ(60.0f, camera->maxFollowDistance);
}

TEST_F(Escape, OneMadeInCodeFinishesAfterTwoSecondsWithTheEngineBackAtFullVolume)
{
    chase.rig.state->SetTarget(kCinematicTargetCop);
    chase.rig.state->Activate();
    EXPECT_FLOAT_EQ(2.0f, chase.rig.state->GetCinematicDuration());
    // Eight quarter seconds reach 2.0 s exactly, which is not yet past the trigger; the ninth
    // completes the state and sets the volume.
    chase.rig.Run(8, 250);
    EXPECT_EQ(0, chase.rig.completes);
    EXPECT_TRUE(chase.rig.cinematic.volumes.empty());
    chase.rig.Run(1, 250);
    EXPECT_EQ(1, chase.rig.completes);
    ASSERT_EQ(1u, chase.rig.cinematic.volumes.size());
    EXPECT_EQ(L"sounds/in_game/engine", chase.rig.cinematic.volumes[0].first);
    EXPECT_EQ(1.0f, chase.rig.cinematic.volumes[0].second);
}

TEST(EscapeCarCinematicComponentTest, WithoutACopOrATargetOnlyTheRaceIsSwitched)
{
    ChaseRig chase;
    chase.rig.state->SetCop(CinematicStateComponent::DriverPtr());
    // Own resolves to itself and so names no car. The rig still holds its cop, but the state was
    // told of none, so that car stays enabled.
    chase.rig.state->SetTarget(kCinematicTargetOwn);
    chase.rig.Add(new EscapeCarCinematicComponent());
    chase.rig.state->Activate();
    EXPECT_EQ(1u, chase.recorder.driverStates.size());
    EXPECT_TRUE(chase.cop->IsEnabled());
    EXPECT_TRUE(chase.racer->IsEnabled());
    EXPECT_FALSE(chase.recorder.cameras->GetActiveState()) << "no car to follow";
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
