// The sample box car driven round the sample oval by the player's
// controller from driving events alone, as the input layers post them:
// start accelerating (1001) once, then a steering event (1020) every step,
// its angle taken from the steering assist's turn towards the centre line.

#include <gtest/gtest.h>

#include <cmath>

#include "DriveHarness.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/control/SteeringAssistController.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace cartest {
namespace {

TEST(PlayerCarLapTest, ALapOfTheOvalFromDrivingEvents)
{
    qx::testsupport::TempDir dir;
    DriveHarness drive;
    ASSERT_TRUE(drive.Load(dir));
    const cs::component_ptr<zarn::track::TrackPositionComponent> position =
        On<zarn::track::TrackPositionComponent>(drive.CarActor());
    ASSERT_TRUE(position);
    position->track = drive.Track().get();
    position->UpdateFromTransformComponent();
    ASSERT_TRUE(position->currentPath);

    zarn::car::PlayerCarController controller;
    controller.SetVehicle(drive.CarActor());
    controller.SetTrackComponent(drive.Track());
    controller.SetActive(true);
    zarn::car::SteeringAssistController steering(On<zarn::car::RaycastCarComponent>(drive.CarActor()), position,
                                                 zarn::car::SteeringAssistController::kAlongSpline);
    controller.OnEvent(zarn::car::StartAcceleratingEvent());
    const float tyreAngle = drive.Car().GetMaxTyreForceSteeringAngle();
    ASSERT_GT(tyreAngle, 0.0f);

    const float start = position->GetMainPathDistance();
    float travelled = 0.0f;
    float previous = start;
    int topGear = 0;
    float worstInside = 1e9f;
    const cs::component_ptr<zarn::car::EngineComponent> engine = drive.Car().GetEngine();
    ASSERT_TRUE(engine);
    bool lapped = false;
    for (int step = 0; step < 120 * kStepsPerSecond && !lapped; ++step) {
        drive.StepWith(
            [&] {
                position->UpdateFromTransformComponent();
                // The assist's limit is the tyres' best angle: a player
                // tilting fully there.
                const float share = steering.SteerTowardsCenterLine(kStepSeconds) / tyreAngle;
                const float angle = share * zarn::car::PlayerCarController::kMaxSteeringDegrees;
                controller.OnEvent(zarn::car::SteeringEvent(angle));
                controller.Update(qx::Timestep(33));
            },
            1);
        position->UpdateFromTransformComponent();
        const Vectormath::Aos::Vector3 at = drive.Body().GetWorldTransform().getTranslation();
        ASSERT_FALSE(std::isnan(at.getX()) || std::isnan(at.getY()) || std::isnan(at.getZ())) << "step " << step;
        const zarn::track::TrackSplinePointInfo& info = position->pointInfo;
        const float distance = position->GetMainPathDistance();
        const float offset = position->pathCoordinate.offset;
        worstInside = std::fmin(worstInside, std::fmin(offset - (info.minimumTrackWidth + 0.75f),
                                                       (info.maximumTrackWidth - 0.75f) - offset));
        // The main path distance wraps at the start line.
        if (distance - previous < -50.0f)
            lapped = true;
        else
            travelled += distance - previous;
        previous = distance;
        topGear = std::max(topGear, engine->GetCurrentGear());
        // The engine idles up to its range within the first second.
        if (step > kStepsPerSecond) {
            EXPECT_GE(engine->GetRpm(), 900.0f) << "step " << step;
            EXPECT_LE(engine->GetRpm(), 7000.0f) << "step " << step;
        }
    }
    EXPECT_TRUE(lapped);
    EXPECT_GT(travelled, 200.0f);
    EXPECT_GE(worstInside, 0.0f);
    EXPECT_GE(topGear, 3);
}

}  // namespace
}  // namespace cartest
