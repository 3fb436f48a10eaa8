#include "zarn/car/ai/InterceptorCopAIController.h"

#include <cmath>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "AIRig.h"
#include "zarn/car/ai/CopAIActions.h"
#include "zarn/track/PathComponent.h"

namespace cartest {
namespace {

using zarn::car::CopAIActionManager;
using zarn::car::InterceptorCopAIController;
using zarn::car::SteeringAssistController;

// The police controller with its rubber-banding target given by the test
// (the rig's race names the player through the running game) and its hooks
// within reach.
class ProbeCop : public InterceptorCopAIController {
public:
    using InterceptorCopAIController::InterceptorCopAIController;
    using InterceptorCopAIController::OnUpdateRubberBanding;
    using InterceptorCopAIController::ShouldUseNitro;

    boost::shared_ptr<zarn::car::Driver> GetRubberBandingTarget() const override { return bandingTarget; }

    boost::shared_ptr<zarn::car::Driver> bandingTarget;
};

// The box car under a police controller on the oval, and the chased
// player's car placed relative to it along the first straight.
class InterceptorCopAIControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Load(m_Dir)); }

    // The player ahead along the spline by the distance, facing along it
    // or against it; the police car placed at the rig's start.
    boost::shared_ptr<ProbeCop> Chase(float playerAhead, bool playerFacesAlong,
                                      SteeringAssistController::TrackDirection direction)
    {
        const float distance = m_Rig.Position()->pathCoordinate.distance;
        m_Rig.AddRace(RoadPose(m_Rig.Position()->currentPath->GetSplinePointInfo({distance + playerAhead, 0.0f}),
                               !playerFacesAlong));
        auto cop = boost::make_shared<ProbeCop>(boost::shared_ptr<zarn::traffic::TrafficManager>(), direction);
        cop->SetPowerUpManager(m_Rig.gadgets);
        cop->SetVehicle(m_Rig.Drive().CarActor());
        cop->SetTrackComponent(m_Rig.Drive().Track());
        cop->SetActive(true);
        cop->SetTarget(m_Rig.player);
        cop->bandingTarget = m_Rig.player;
        m_Rig.PlaceAt(distance, 0.0f);
        return cop;
    }

    qx::testsupport::TempDir m_Dir;
    AIRig m_Rig;
};

TEST_F(InterceptorCopAIControllerTest, DifficultySetsTheManoeuvreWeightsAndValues)
{
    auto cop = Chase(20.0f, true, SteeringAssistController::kAlongSpline);
    cop->SetDifficulty(0.5f);
    const float expected[] = {1.25f, 5.5f, 7.5f, 9.0f, 7.5f, 3.0f};
    for (int id = 0; id < 6; ++id)
        EXPECT_FLOAT_EQ(cop->GetActionManager().GetActionWeight(id), expected[id]) << "id " << id;
    cop->SetDifficulty(1.0f);
    auto* roadblock = dynamic_cast<zarn::car::RoadblockCopAIAction*>(
        cop->GetActionManager().GetAction(CopAIActionManager::Roadblock));
    ASSERT_NE(roadblock, nullptr);
    EXPECT_FLOAT_EQ(roadblock->GetDistanceBehind(), 15.0f);
    EXPECT_EQ(cop->GetActionManager().GetCurrentActionID(), CopAIActionManager::Pursue)
        << "pursues from its vehicle on";
    EXPECT_TRUE(cop->GetIgnoreRacers());
}

TEST_F(InterceptorCopAIControllerTest, DistanceToTargetIsPositiveWhenThePoliceCarIsAhead)
{
    auto cop = Chase(20.0f, true, SteeringAssistController::kAlongSpline);
    EXPECT_NEAR(cop->CalculateSignedDistanceToTarget(), -20.0f, 0.5f);
    auto backwards = Chase(20.0f, true, SteeringAssistController::kAgainstSpline);
    EXPECT_NEAR(backwards->CalculateSignedDistanceToTarget(), 20.0f, 0.5f);
}

TEST_F(InterceptorCopAIControllerTest, FacingTheRacerHeadOnFarFromItsPlaceBrakesFully)
{
    // The race runs against the spline; the racer drives with it, and the
    // police car, 30 m behind it along the spline, faces it head-on.
    auto cop = Chase(30.0f, false, SteeringAssistController::kAgainstSpline);
    cop->Update(qx::Timestep(AIRig::kStepMilliseconds));
    ASSERT_NEAR(cop->GetDistanceToTarget(), 30.0f, 0.5f);
    ASSERT_FALSE(cop->IsTargetFacingSameWay());
    cop->OnUpdateRubberBanding(qx::Timestep(AIRig::kStepMilliseconds));
    EXPECT_FLOAT_EQ(cop->GetThrottle().target, 0.0f);
    EXPECT_FLOAT_EQ(cop->GetBrake().target, 1.0f);

    // Facing the same way it bands its speed instead.
    auto same = Chase(30.0f, true, SteeringAssistController::kAlongSpline);
    same->Update(qx::Timestep(AIRig::kStepMilliseconds));
    same->OnUpdateRubberBanding(qx::Timestep(AIRig::kStepMilliseconds));
    EXPECT_GT(same->GetThrottle().target, 1.0f) << "far behind: more than full throttle";
    EXPECT_FLOAT_EQ(same->GetBrake().target, 0.0f);
}

TEST_F(InterceptorCopAIControllerTest, StuckRecoveryNeverEngages)
{
    auto cop = Chase(20.0f, true, SteeringAssistController::kAlongSpline);
    for (int k = 0; k < 120; ++k) {
        m_Rig.HoldForwardSpeed(0.3f);
        cop->Update(qx::Timestep(AIRig::kStepMilliseconds));
        ASSERT_FALSE(cop->IsReversing()) << "step " << k;
        ASSERT_FLOAT_EQ(cop->GetStuckTimer(), 0.0f) << "step " << k;
    }
}

TEST_F(InterceptorCopAIControllerTest, PassingOffsetTakesTheTargetsOtherSideUnlessThatLeavesTheTrack)
{
    auto cop = Chase(3.0f, true, SteeringAssistController::kAlongSpline);
    const float targetOffset = m_Rig.player->GetTrackPositionComponent()->GetSplineOffset();
    m_Rig.PlaceAt(m_Rig.Position()->pathCoordinate.distance, targetOffset + 2.0f);
    cop->Update(qx::Timestep(AIRig::kStepMilliseconds));
    ASSERT_NEAR(cop->GetDistanceToTarget(), -3.0f, 0.5f);
    float offset = 0.0f;
    ASSERT_TRUE(cop->CalculatePassingLateralOffset(offset, -8.5f));
    const zarn::track::TrackSplinePointInfo& point = m_Rig.Position()->pointInfo;
    // Left of the target (delta < 0): the line 4 m past it, or 4 m this
    // side when that would leave the track.
    const float candidate = targetOffset + 4.0f;
    const float expected = std::fabs(candidate) > std::fabs(point.maximumTrackWidth) ? targetOffset - 4.0f : candidate;
    EXPECT_FLOAT_EQ(offset, expected);

    m_Rig.PlaceAt(m_Rig.Position()->pathCoordinate.distance, targetOffset + 4.5f);
    cop->Update(qx::Timestep(AIRig::kStepMilliseconds));
    EXPECT_FALSE(cop->CalculatePassingLateralOffset(offset, -8.5f)) << "more than 4 m to the side already";
}

TEST_F(InterceptorCopAIControllerTest, NitroOnlyWhileTheTargetIsMoreThanFiveMetresAheadTheSameWay)
{
    const struct {
        const char* name;
        float ahead;
        bool facesAlong;
        bool nitro;
    } cases[] = {
        {"20 m ahead", 20.0f, true, true},
        {"4 m ahead", 4.0f, true, false},
        {"20 m ahead, facing the police car", 20.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cop = Chase(c.ahead, c.facesAlong, SteeringAssistController::kAlongSpline);
        EXPECT_EQ(cop->ShouldUseNitro(), c.nitro);
    }
}

}  // namespace
}  // namespace cartest
