/*
 * Tests the assist that brakes for a bend ahead, on a car that has really been driven there. The
 * fixture runs the car at full throttle until a bend comes within reach, and each test then builds
 * its own assist from the car and its track position. The cornering factor is pushed to extremes,
 * so the outcome does not depend on the exact bend or speed. Time enters only through the step
 * given to Update, which lets the tests work out the brake's rise exactly.
 */
#include "zarn/car/control/BrakeAssistController.h"

#include <gtest/gtest.h>

#include "DriveHarness.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace cartest {
namespace {

using zarn::car::BrakeAssistController;
using zarn::car::SteeringAssistController;
using zarn::track::TrackPositionComponent;

// The box car on the oval, driven until a bend lies within the assist's
// look-ahead.
class BrakeAssistFixture : public ::testing::Test {
protected:
    // A failed ASSERT here keeps gtest from running the test body, so the tests may use m_Position
    // without checking it. Reaching a bend returns early; only 20 simulated seconds without one
    // arrive at FAIL.
    void SetUp() override
    {
        ASSERT_TRUE(m_Drive.Load(m_Dir));
        m_Position = On<TrackPositionComponent>(m_Drive.CarActor());
        ASSERT_TRUE(m_Position);
        m_Position->track = m_Drive.Track().get();
        for (int i = 0; i < 20 * kStepsPerSecond; ++i) {
            m_Drive.Run({{kStepSeconds, Inputs().Throttle(1.0f)}});
            // The track position is refreshed by hand after each step, since BendAhead reads its
            // path and coordinate.
            m_Position->UpdateFromTransformComponent();
            if (m_Position->currentPath && BendAhead())
                return;
        }
        FAIL() << "no bend ahead";
    }

    // Looks half a second ahead at the current speed: at 20 the point lies 10 further along the
    // path. A corner radius of 0 stands for a straight. The caller must check currentPath first,
    // as it is dereferenced here.
    bool BendAhead()
    {
        const zarn::track::TrackSplineCoordinate& here = m_Position->pathCoordinate;
        const float ahead = m_Drive.Car().GetForwardSpeed() * 0.5f;
        return m_Position->currentPath->GetSplinePointInfo({here.distance + ahead, here.offset}).cornerRadius != 0.0f;
    }

    BrakeAssistController MakeAssist()
    {
        return BrakeAssistController(On<zarn::car::RaycastCarComponent>(m_Drive.CarActor()), m_Position,
                                     SteeringAssistController::kAlongSpline);
    }

    qx::testsupport::TempDir m_Dir;
    DriveHarness m_Drive;
    cs::component_ptr<TrackPositionComponent> m_Position;
};

TEST_F(BrakeAssistFixture, BrakesAheadOfATightBendAndReleasesAtOnce)
{
    BrakeAssistController assist = MakeAssist();
    // Until an update finds a bend, the maximum speed stays at -1.
    EXPECT_EQ(-1.0f, assist.GetMaxSpeed());
    // A bend no car could take: brake.
    assist.SetCorneringFactor(1e-6f);
    assist.Update(qx::Timestep(33));
    EXPECT_GT(assist.GetMaxSpeed(), 0.0f);
    EXPECT_EQ(1.0f, assist.GetTargetBrake());
    // The first update sets only the target; the brake itself starts to rise in the next one.
    EXPECT_EQ(0.0f, assist.GetCurrentBrake());
    // The brake rises at 2 per second.
    assist.Update(qx::Timestep(100));
    EXPECT_NEAR(0.2f, assist.GetCurrentBrake(), 1e-5f);
    assist.Update(qx::Timestep(1000));
    // A full second would add 2.0 to the 0.2 already reached, so the brake is capped at 1.
    EXPECT_EQ(1.0f, assist.GetCurrentBrake());
    // A bend any car could take: the brake goes at once, not eased down.
    assist.SetCorneringFactor(1e6f);
    assist.Update(qx::Timestep(33));
    EXPECT_EQ(0.0f, assist.GetCurrentBrake());
    EXPECT_EQ(0.0f, assist.GetTargetBrake());
}

TEST_F(BrakeAssistFixture, NoBrakeUnderNitroOrOverdrive)
{
    for (const bool nitro : {true, false}) {
        SCOPED_TRACE(nitro ? "nitro" : "overdrive");
        BrakeAssistController assist = MakeAssist();
        assist.SetCorneringFactor(1e-6f);
        // Two updates are needed to get a brake above 0, without which the zero after the boost
        // would prove nothing.
        assist.Update(qx::Timestep(33));
        assist.Update(qx::Timestep(100));
        ASSERT_GT(assist.GetCurrentBrake(), 0.0f);
        const cs::component_ptr<zarn::car::EngineComponent> engine = m_Drive.Car().GetEngine();
        if (nitro)
            engine->SetNitroActive(true);
        else
            engine->SetOverdriveActive(true);
        assist.Update(qx::Timestep(33));
        EXPECT_EQ(0.0f, assist.GetCurrentBrake());
        EXPECT_EQ(0.0f, assist.GetTargetBrake());
        // The engine outlives this pass while the assist does not, so both boosts are cleared to
        // let the overdrive pass begin without nitro.
        engine->SetNitroActive(false);
        engine->SetOverdriveActive(false);
    }
}

TEST_F(BrakeAssistFixture, PredictedSpeedFallsWithDragAndRolling)
{
    const BrakeAssistController assist = MakeAssist();
    EXPECT_LT(assist.PredictSpeed(20.0f), 20.0f);
    EXPECT_GT(assist.PredictSpeed(20.0f), 19.0f);
    // Part of the loss remains at standstill, and the prediction is not clamped at 0.
    EXPECT_LT(assist.PredictSpeed(0.0f), 0.0f);
}

TEST(BrakeAssistControllerTest, WithoutCarOrPathNothingBrakes)
{
    BrakeAssistController assist(BrakeAssistController::CarPtr(), BrakeAssistController::TrackPositionPtr(),
                                 SteeringAssistController::kAgainstSpline);
    assist.Update(qx::Timestep(33));
    EXPECT_EQ(0.0f, assist.GetCurrentBrake());
    EXPECT_EQ(-1.0f, assist.GetMaxSpeed());
    // With no car to take drag from, the speed comes back unchanged.
    EXPECT_EQ(20.0f, assist.PredictSpeed(20.0f));
}

}  // namespace
}  // namespace cartest
