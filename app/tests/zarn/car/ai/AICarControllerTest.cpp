/*
 * Drives the AI car controller step by step on the sample oval and checks what it writes to the
 * vehicle's inputs, the steering and brake assists, the gadgets and the car's damage state. Most
 * tests load a rig, make a controller, place the car, then force its forward speed before an
 * update, since the controller's decisions depend on speed and place. Some call one stage, such as
 * rubber banding or avoidance, directly to keep the others out of the result. Tests of
 * construction, random draws and forks use a controller without a car. Debug options and tweaks
 * are shared by the whole process, so tests that change them put them back.
 */
#include "zarn/car/ai/AICarController.h"

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "../../track/SimulationHostDouble.h"
#include "AIRig.h"
#include "PowerUpDoubles.h"
#include "qx/componentsold/Scene.h"
#include "qx/debug/LineGraphics.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/ai/RacerBroadphase.h"
#include "zarn/car/control/BrakeAssistController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/physics/CollisionEventDispatcher.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace cartest {
namespace {

using zarn::car::AICarController;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// The rig's fixed step in seconds, for comparing with timers that count seconds: 33 ms is 0.033 s.
constexpr float kSeconds = AIRig::kStepMilliseconds * 0.001f;

// Loads a fresh rig for each test, so speed, inputs and recorded gadget calls do not carry over.
class AICarControllerFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Rig.Load(m_Dir)); }

    qx::testsupport::TempDir m_Dir;
    AIRig m_Rig;
};

TEST(AICarController, HalfDifficultyWaitsUpToNineteenAndAHalfSecondsForNitro)
{
    // Made without a car or traffic manager, which is enough for values that depend on difficulty
    // alone.
    const AICarController controller(boost::shared_ptr<zarn::traffic::TrafficManager>(),
                                     zarn::car::SteeringAssistController::kAlongSpline, false);
    EXPECT_FLOAT_EQ(0.5f, controller.GetDifficulty());
    EXPECT_FLOAT_EQ(19.5f, controller.GetMaxNitroWaitTime());
    // The rubber banding holds a difficulty of its own, which has to start equal to the
    // controller's.
    EXPECT_FLOAT_EQ(0.5f, controller.GetRubberBanding().GetDifficulty());
    EXPECT_FALSE(controller.GetIgnoreTraffic());
    EXPECT_TRUE(controller.GetIgnoreRacers());
    EXPECT_TRUE(controller.GetStuckDetection());
}

TEST(AICarController, ANonFiniteDifficultyIsRefused)
{
    AICarController controller(boost::shared_ptr<zarn::traffic::TrafficManager>(),
                               zarn::car::SteeringAssistController::kAlongSpline, false);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // The value is dropped, not clamped: the old difficulty stays, and so does the nitro wait
        // derived from it. A NaN let through would spread into every timer drawn later.
        controller.SetDifficulty(bad);
        EXPECT_FLOAT_EQ(0.5f, controller.GetDifficulty());
        EXPECT_FLOAT_EQ(19.5f, controller.GetMaxNitroWaitTime());
    }
}

TEST(AICarController, TheRaceStartsTheDecisionDrawsAgain)
{
    AICarController controller(boost::shared_ptr<zarn::traffic::TrafficManager>(),
                               zarn::car::SteeringAssistController::kAlongSpline, false);
    std::vector<float> first;
    std::vector<float> second;
    for (std::vector<float>* draws : {&first, &second}) {
        // A controller without a car draws the draws of no race.
        zarn::car::GetNoRaceAIDecisionRandom().ReseedDecisions(1234u);
        // Nitro and gadget waits are drawn alternately from one generator, so nitro waits land at
        // even indexes and gadget waits at odd ones. A change in how many numbers a draw uses
        // would shift the values after it.
        for (int i = 0; i < 8; ++i) {
            draws->push_back(controller.GetTimeUntilNitro());
            draws->push_back(controller.GetTimeUntilPowerup());
        }
    }
    EXPECT_EQ(first, second);
    for (size_t i = 0; i < first.size(); i += 2) {
        // A wait is drawn between half the longest wait and the whole of it: 19.5 s gives 9.75 to
        // 19.5 s, and 10 s gives 5 to 10 s.
        EXPECT_GE(first[i], 9.75f);
        EXPECT_LE(first[i], 19.5f);
        EXPECT_GE(first[i + 1], 5.0f);
        EXPECT_LE(first[i + 1], 10.0f);
    }
}

// A seed source that hands out the same seed at every race start.
class FixedSeeds : public zarn::event::IRaceSeedSource {
public:
    // With a constant seed, equal draws after two starts show that a start seeds the generator
    // afresh and does not let it run on.
    uint32_t NextSeed() override { return 4242u; }
};

TEST(AICarController, EveryRaceStartGivesASeededRaceTheSameDraws)
{
    // The seeds are the context of the race's scene.
    const boost::shared_ptr<FixedSeeds> seeds = boost::make_shared<FixedSeeds>();
    const boost::shared_ptr<qx::componentsold::Scene> scene = boost::make_shared<qx::componentsold::Scene>();
    // The context is in place before the race's actor joins the scene and before the race first
    // starts, which is when a seed is wanted.
    scene->SetContext(seeds);
    racetest::RaceRig rig(1);
    scene->AddRootActor(rig.actor);
    AICarController controller(boost::shared_ptr<zarn::traffic::TrafficManager>(),
                               zarn::car::SteeringAssistController::kAlongSpline, false);
    std::vector<float> first;
    std::vector<float> second;
    for (std::vector<float>* draws : {&first, &second}) {
        // The second start comes after four draws have moved the generator on, so the lists match
        // only if the start itself resets it.
        rig.race->StartRace();
        for (int i = 0; i < 4; ++i)
            draws->push_back(controller.GetTimeUntilNitro());
    }
    // The rig was made after the scene and is destroyed first, so its actor is taken out of the
    // scene while both still exist.
    scene->RemoveRootActor(rig.actor);
    EXPECT_EQ(first, second);
}

TEST(AICarController, DriftFactorFallsFromFourteenToThirtyMetresPerSecond)
{
    // Between the limits the factor is (30 - speed) / 16: at 22 m/s that is 8 / 16 = 0.5. Outside
    // them it is clamped, as 5 m/s would give about 1.56 and 40 m/s a negative value.
    const struct {
        float speed;
        float drift;
    } cases[] = {{5.0f, 1.0f}, {14.0f, 1.0f}, {22.0f, 0.5f}, {30.0f, 0.0f}, {40.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.drift, AICarController::DriftFactorForSpeed(c.speed)) << c.speed << " m/s";
}

TEST_F(AICarControllerFixture, TheVehicleGetsTheAIGripAndItsOwnBackWhenSwitchedOff)
{
    // Read before the controller is made, because making it already replaces both values on the
    // vehicle.
    const float grip = m_Rig.Drive().Car().GetGripFactor();
    const float roll = m_Rig.Drive().Car().GetRollDamping();
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    EXPECT_FLOAT_EQ(0.03f, m_Rig.Drive().Car().GetGripFactor());
    EXPECT_FLOAT_EQ(0.8f, m_Rig.Drive().Car().GetRollDamping());
    ASSERT_TRUE(controller->GetSteeringAssist());
    ASSERT_TRUE(controller->GetBrakeAssist());
    EXPECT_GE(controller->GetNitroTimer(), 9.75f);
    EXPECT_LE(controller->GetNitroTimer(), 19.5f);
    // Switching off hands the vehicle back: the values saved when the controller took over are
    // written again, not some fixed default.
    controller->SetActive(false);
    EXPECT_FLOAT_EQ(grip, m_Rig.Drive().Car().GetGripFactor());
    EXPECT_FLOAT_EQ(roll, m_Rig.Drive().Car().GetRollDamping());
}

TEST_F(AICarControllerFixture, TheFirstGadgetWaitIsWithinTheDescriptionsLongestWait)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    zarn::event::OpponentsComponent::OpponentDescription description;
    description.Difficulty = 0.5f;
    // The shortest wait does not bound the draw. The lower limit checked below is half the longest
    // wait, 4 s, not these 2 s.
    description.PowerupTimerMin = 2.0f;
    description.PowerupTimerMax = 8.0f;
    // Setting the description draws nothing yet; the wait is drawn by the update that follows.
    controller->SetOpponentDescription(description);
    m_Rig.Update(*controller);
    // Drawn on the first update as u x 8 s, u in [0.5, 1], then one step
    // taken off.
    EXPECT_GE(controller->GetPowerupTimer(), 4.0f - kSeconds);
    EXPECT_LE(controller->GetPowerupTimer(), 8.0f - kSeconds);
}

// One way of being slow: the forward speed in m/s that is held, the gadgets reported as active,
// and whether the car should end up reversing.
struct StuckCase {
    const char* name;
    float speed;
    bool nitro;
    bool overdrive;
    bool reverses;
};

// Lets the test framework print a case by its name instead of dumping its bytes, which would
// include a pointer.
std::ostream& operator<<(std::ostream& out, const StuckCase& c)
{
    return out << c.name;
}

class StuckTable : public AICarControllerFixture, public ::testing::WithParamInterface<StuckCase> {};

// 61 steps of 33 ms are 2.013 s: past the stuck time of 2 s.
TEST_P(StuckTable, ReversesOutAfterTwoSecondsBelowTheStuckSpeed)
{
    const StuckCase& c = GetParam();
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    // Far above the case speeds, so the car is slow against what it is allowed, not because the
    // brake assist holds it down.
    controller->GetBrakeAssist()->SetMaxSpeed(30.0f);
    // The flags belong to the gadget double: the controller is told that these gadgets are
    // running, though none was activated.
    m_Rig.gadgets->active[zarn::powerups::Nitro] = c.nitro;
    m_Rig.gadgets->active[zarn::powerups::Overdrive] = c.overdrive;
    // 60 steps are 1.98 s, just short of the stuck time, so the car must not be reversing yet. The
    // speed is forced again before each update so that no step sees the car pull away.
    for (int i = 0; i < 60; ++i) {
        m_Rig.HoldForwardSpeed(c.speed);
        m_Rig.Update(*controller);
    }
    EXPECT_FALSE(controller->IsReversing());
    m_Rig.HoldForwardSpeed(c.speed);
    m_Rig.Update(*controller);
    if (c.nitro) {
        // Nitro goes off first; the car reverses on the next step.
        EXPECT_FALSE(controller->IsReversing());
        // The double records a call as a verb and the gadget's number; nitro is 3. With nitro on,
        // the step that finds the car stuck is spent on this call, and reversing begins one step
        // later.
        EXPECT_EQ("deactivate 3", m_Rig.gadgets->calls.back());
        m_Rig.HoldForwardSpeed(c.speed);
        m_Rig.Update(*controller);
    }
    EXPECT_EQ(c.reverses, controller->IsReversing());
    // For the cases that must not recover, another 30 steps, about a second, show that recovery is
    // withheld and not merely late.
    if (!c.reverses) {
        m_Rig.HoldForwardSpeed(c.speed);
        m_Rig.Update(*controller, 30);
        EXPECT_FALSE(controller->IsReversing());
        EXPECT_EQ(0.0f, m_Rig.Input(AICarController::kInputReverse));
        return;
    }
    EXPECT_EQ(1.0f, controller->GetReverse().target);
    // The input is already full on in the step that starts the recovery; it is not ramped up over
    // later steps.
    EXPECT_EQ(1.0f, m_Rig.Input(AICarController::kInputReverse));
    // One second of reversing: 30 steps are 0.99 s, the 31st ends it.
    for (int i = 0; i < 30; ++i) {
        // The car now moves backwards at the case's speed. The end of the reversing is a matter of
        // time, not of having got clear.
        m_Rig.HoldForwardSpeed(-c.speed);
        m_Rig.Update(*controller);
    }
    EXPECT_TRUE(controller->IsReversing());
    m_Rig.HoldForwardSpeed(-c.speed);
    m_Rig.Update(*controller);
    EXPECT_FALSE(controller->IsReversing());
    // The target drops to zero in the same step, so the reverse input does not stay requested
    // after the recovery.
    EXPECT_EQ(0.0f, controller->GetReverse().target);
}

// Overdrive alone is enough to hold the recovery back at the same 0.3 m/s that otherwise triggers
// it. The 1.5 m/s case lies above the stuck speed and so never starts.
INSTANTIATE_TEST_SUITE_P(Cases, StuckTable,
                         ::testing::Values(StuckCase{"Crawling", 0.3f, false, false, true},
                                           StuckCase{"Standing", 0.0f, false, false, true},
                                           StuckCase{"NitroOn", 0.3f, true, false, true},
                                           StuckCase{"OverdriveOn", 0.3f, false, true, false},
                                           StuckCase{"Moving", 1.5f, false, false, false}),
                         [](const ::testing::TestParamInfo<StuckCase>& param) { return std::string(param.param.name); });

TEST_F(AICarControllerFixture, StuckRecoveryNeverEngagesWithDetectionOff)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    controller->GetBrakeAssist()->SetMaxSpeed(30.0f);
    controller->SetStuckDetection(false);
    // 120 steps are 3.96 s, almost twice the stuck time, at a speed that would count as stuck.
    for (int i = 0; i < 120; ++i) {
        m_Rig.HoldForwardSpeed(0.3f);
        m_Rig.Update(*controller);
    }
    EXPECT_FALSE(controller->IsReversing());
    // The timer does not run in the background either. If it did, switching detection on again
    // could reverse the car at once.
    EXPECT_EQ(0.0f, controller->GetStuckTimer());
}

TEST_F(AICarControllerFixture, SteeringIsWrittenOnlyAboveHalfAMetrePerSecond)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    m_Rig.PlaceAt(m_Rig.Position()->pathCoordinate.distance, 0.0f);
    // The car sits on the centre line and is asked to go 3 m to the side, so the assist has a real
    // angle to steer and the absence of a write means something.
    controller->GetSteeringAssist()->SetTargetLateralOffset(3.0f);
    // A marker value: if it is still there after the update, the controller did not write the
    // steering input.
    m_Rig.SetInput(AICarController::kInputSteering, 7.0f);
    m_Rig.HoldForwardSpeed(0.4f);
    m_Rig.Update(*controller);
    EXPECT_EQ(7.0f, m_Rig.Input(AICarController::kInputSteering));

    m_Rig.HoldForwardSpeed(10.0f);
    m_Rig.Update(*controller);
    const float written = m_Rig.Input(AICarController::kInputSteering);
    EXPECT_NE(7.0f, written);
    // Within the limit blended from pi/4 towards the tyres' best angle.
    const float tyre = m_Rig.Drive().Car().GetMaxTyreForceSteeringAngle();
    // At 10 m/s the blend weight is 10 * 0.01 = 0.1, so the limit is nine tenths of pi/4 plus a
    // tenth of the tyres' best angle. It is in radians, while the input is in degrees, hence the
    // conversion below.
    const float limit = std::fabs(0.7853982f + 10.0f * 0.01f * (tyre - 0.7853982f));
    EXPECT_LE(std::fabs(written), limit * AICarController::kRadiansToDegrees + 1e-3f);
}

// Takes the shared debug line batch's segments as the race layer's
// renderer would, keeping their colours.
struct DebugLineSink {
    void RenderLineBatch(const qx::debug::LineGraphics& batch)
    {
        // Two vertices make a segment, so stepping by two takes the colour of its first end and
        // gives one entry per segment.
        for (int v = 0; v < batch.GetCount(); v += 2) {
            const uint8_t* c = batch.GetColours() + v * qx::debug::LineGraphics::kColourBytes;
            colours.push_back(qx::Color(c[0], c[1], c[2], c[3]));
        }
    }
    std::vector<qx::Color> colours;
    int references = 0;
};
// Found by boost::intrusive_ptr through the sink's own namespace, so both functions have to stay
// beside the type.
void intrusive_ptr_add_ref(DebugLineSink* sink)
{
    ++sink->references;
}
// Counts down and deletes nothing: the sink lives on the test's stack.
void intrusive_ptr_release(DebugLineSink* sink)
{
    --sink->references;
}

TEST_F(AICarControllerFixture, TheSteeringAssistDrawsItsAimOnlyWhileTheOptionIsOn)
{
    // The option sits in a shared singleton. A destructor puts it back even when a fatal assertion
    // leaves the test early.
    struct Restore {
        ~Restore() { zarn::debug::DebugOptions::GetInstance()->DrawSteeringAssist = false; }
    } restore;
    qx::debug::LineGraphics* lines = qx::debug::LineGraphics::GetLineGraphics(16);
    ASSERT_NE(lines, nullptr);
    DebugLineSink sink;
    // Made after the sink and so destroyed before it, which keeps the final release from touching
    // a dead object.
    const boost::intrusive_ptr<DebugLineSink> renderer(&sink);
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    m_Rig.PlaceAt(m_Rig.Position()->pathCoordinate.distance, 0.0f);
    controller->GetSteeringAssist()->SetTargetLateralOffset(3.0f);
    m_Rig.HoldForwardSpeed(10.0f);
    for (const bool draw : {false, true}) {
        SCOPED_TRACE(draw ? "on" : "off");
        // The batch is shared, so lines left by earlier drawing are flushed out and then cleared
        // from the sink. What arrives after the update was drawn by that update alone.
        lines->Flush(renderer);
        sink.colours.clear();
        zarn::debug::DebugOptions::GetInstance()->DrawSteeringAssist = draw;
        m_Rig.Update(*controller);
        lines->Flush(renderer);
        if (!draw) {
            EXPECT_TRUE(sink.colours.empty());
            continue;
        }
        // The centre line's three, then the arrow's shaft and head strokes
        // as far as the batch holds them.
        ASSERT_GE(sink.colours.size(), 4u);
        // The order of drawing is part of the check: red, green and blue for the centre line, then
        // magenta for the first stroke of the arrow.
        EXPECT_EQ(sink.colours[0], qx::Color(255, 0, 0, 255));
        EXPECT_EQ(sink.colours[1], qx::Color(0, 255, 0, 255));
        EXPECT_EQ(sink.colours[2], qx::Color(0, 0, 255, 255));
        EXPECT_EQ(sink.colours[3], qx::Color(255, 0, 255, 255));
    }
}

TEST_F(AICarControllerFixture, DriftFactorIsHalfAtTwentyTwoMetresPerSecond)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    // Throttle fully down and a speed limit far above 22 m/s put the controller in the
    // accelerating state in which this drift value is expected.
    controller->SetAccelerationPosition(1.0f);
    controller->GetBrakeAssist()->SetMaxSpeed(60.0f);
    m_Rig.HoldForwardSpeed(22.0f);
    m_Rig.Update(*controller);
    // These two are preconditions. If the car braked or coasted, the drift value below would say
    // nothing about the speed rule.
    ASSERT_GT(m_Rig.Input(AICarController::kInputThrottle), 0.0f);
    ASSERT_EQ(0.0f, m_Rig.Input(AICarController::kInputBrake));
    // (30 - 22) / (30 - 14) = 0.5, the same rule as the static function, here seen in the
    // vehicle's input.
    EXPECT_FLOAT_EQ(0.5f, m_Rig.Input(AICarController::kInputDrift));
}

TEST_F(AICarControllerFixture, APullOverNearTheEdgeStopsAtOnce)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    const float distance = m_Rig.Position()->pathCoordinate.distance;
    // A reference into the car's position component, whose contents may change when the car is
    // moved. The edge is therefore computed before PlaceAt.
    const zarn::track::TrackSplinePointInfo& info = m_Rig.Position()->pointInfo;
    const float edge = std::max(info.maximumRoadWidth, info.maximumTrackWidth);
    // 1.5 m from the edge counts as near; the next test starts more than 2 m away and has to drive
    // on.
    m_Rig.PlaceAt(distance, edge - 1.5f);
    // Confirms the placement first, so that a failure below points at the controller and not at
    // the rig.
    ASSERT_NEAR(edge - 1.5f, m_Rig.Position()->pathCoordinate.offset, 0.05f);
    controller->SetPullOverRequested(true);
    m_Rig.HoldForwardSpeed(10.0f);
    m_Rig.Update(*controller);
    EXPECT_TRUE(controller->IsPulledOver());
    EXPECT_EQ(0.0f, controller->GetThrottle().target);
    EXPECT_EQ(1.0f, controller->GetBrake().target);
    EXPECT_EQ(0.0f, controller->GetReverse().target);
    // Held until a reset.
    m_Rig.Update(*controller, 5);
    EXPECT_TRUE(controller->IsPulledOver());
    // Reset clears the request along with the pulled-over state. With the request left standing,
    // the car would pull over again on its next update.
    controller->Reset();
    EXPECT_FALSE(controller->IsPulledOver());
    EXPECT_FALSE(controller->IsPullOverRequested());
}

TEST_F(AICarControllerFixture, APullOverFarFromTheEdgeHeadsForIt)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    m_Rig.PlaceAt(m_Rig.Position()->pathCoordinate.distance, 0.5f);
    controller->SetPullOverRequested(true);
    m_Rig.HoldForwardSpeed(10.0f);
    m_Rig.Update(*controller);
    // The widths where the controller saw the car.
    const zarn::track::TrackSplinePointInfo& info = m_Rig.Position()->pointInfo;
    const float edge = std::max(info.maximumRoadWidth, info.maximumTrackWidth);
    // A precondition: with less than 2 m to go the car could count as already there.
    ASSERT_GT(edge - m_Rig.Position()->pathCoordinate.offset, 2.0f);
    EXPECT_FALSE(controller->IsPulledOver());
    // The car keeps driving while it moves over, at full throttle but under a speed limit of 40
    // set in the brake assist, instead of stopping in the lane.
    EXPECT_EQ(1.0f, controller->GetThrottle().target);
    EXPECT_FLOAT_EQ(40.0f, controller->GetBrakeAssist()->GetMaxSpeed());
    // The edge, as far as the steering assist lets a target lie off the
    // road.
    const float target = controller->GetSteeringAssist()->GetTargetLateralOffset();
    // The steering target moves at least 2 m towards the edge, and never beyond it.
    EXPECT_GT(target, m_Rig.Position()->pathCoordinate.offset + 2.0f);
    EXPECT_LE(target, edge);
}

TEST_F(AICarControllerFixture, AStoppedCarIsHeldEvenWhenInactive)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    // Stopping is a state of its own, apart from being active: it writes no throttle, full brake
    // and full handbrake.
    controller->SetStopped(true);
    m_Rig.Update(*controller);
    EXPECT_EQ(0.0f, m_Rig.Input(AICarController::kInputThrottle));
    EXPECT_EQ(1.0f, m_Rig.Input(AICarController::kInputBrake));
    EXPECT_EQ(1.0f, m_Rig.Input(AICarController::kInputHandbrake));
    // An inactive controller normally leaves the car alone. A stopped one must go on writing the
    // brakes, or the car would roll away.
    controller->SetActive(false);
    m_Rig.Update(*controller);
    EXPECT_EQ(1.0f, m_Rig.Input(AICarController::kInputBrake));
    EXPECT_EQ(1.0f, m_Rig.Input(AICarController::kInputHandbrake));
}

// A car facing against the road turns its direction of travel round once;
// facing that way it is then heading along its travel and stays so.
TEST_F(AICarControllerFixture, AUTurnFlipsTheDirectionOfTravelOnce)
{
    boost::shared_ptr<ProbeAIController> controller =
        m_Rig.MakeController(zarn::car::SteeringAssistController::kAlongSpline, true);
    // The last argument places the car facing against the path.
    m_Rig.PlaceAt(m_Rig.Position()->pathCoordinate.distance, 0.0f, true);
    m_Rig.HoldForwardSpeed(10.0f);
    // Refreshes the position from the turned transform, so the controller's first update already
    // sees the car facing backwards.
    m_Rig.Position()->UpdateFromTransformComponent();
    m_Rig.Update(*controller);
    EXPECT_EQ(zarn::car::SteeringAssistController::kAgainstSpline, controller->GetDirection());
    // The steering assist keeps a direction too. If only one of the two flipped, the car would be
    // steered towards the wrong end of the road.
    EXPECT_EQ(zarn::car::SteeringAssistController::kAgainstSpline, controller->GetSteeringAssist()->GetDirection());
    m_Rig.HoldForwardSpeed(10.0f);
    // Three more updates guard against flipping back and forth: measured against the new
    // direction, the car is no longer facing the wrong way.
    m_Rig.Update(*controller, 3);
    EXPECT_EQ(zarn::car::SteeringAssistController::kAgainstSpline, controller->GetDirection());
}

TEST_F(AICarControllerFixture, WithoutUTurnsTheDirectionOfTravelStays)
{
    // Made without the flag the previous test passes, so U-turns are not allowed and the same
    // placement leaves the direction as it was.
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    m_Rig.PlaceAt(m_Rig.Position()->pathCoordinate.distance, 0.0f, true);
    m_Rig.HoldForwardSpeed(10.0f);
    m_Rig.Update(*controller);
    EXPECT_EQ(zarn::car::SteeringAssistController::kAlongSpline, controller->GetDirection());
}

// The AI substitute drives plainly: full throttle, no brake, no gadgets.
TEST_F(AICarControllerFixture, TheSubstituteDrivesPlainly)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    controller->SetSubstitute(true);
    // A longest wait of zero, followed by the Reset that draws the timers again, would let nitro
    // fire at once in a normal AI car. No gadget calls then means the substitute holds them back.
    controller->SetMaxNitroWaitTime(0.0f);
    controller->Reset();
    // At 25 m/s against a limit of 1 m/s the brake assist has every reason to brake, which makes
    // the zero brake input below meaningful.
    controller->GetBrakeAssist()->SetMaxSpeed(1.0f);
    for (int i = 0; i < 10; ++i) {
        m_Rig.HoldForwardSpeed(25.0f);
        m_Rig.Update(*controller);
    }
    EXPECT_FLOAT_EQ(1.0f, m_Rig.Input(AICarController::kInputThrottle));
    EXPECT_EQ(0.0f, m_Rig.Input(AICarController::kInputBrake));
    EXPECT_TRUE(m_Rig.gadgets->calls.empty());
}

// The debug option makes every AI car drive plainly along the track: full
// throttle, and no nitro or gadget timing (the nitro would fire at once
// here otherwise); the brake assist still brakes for the corners.
TEST_F(AICarControllerFixture, TheFollowTrackOnlyOptionDrivesEveryCarPlainly)
{
    struct Restore {
        ~Restore() { zarn::debug::DebugOptions::GetInstance()->AIFollowTrackOnly = false; }
    } restore;
    // The pass with the option off is the control: the same setup has to produce gadget calls
    // there, or their absence in the other pass would prove nothing.
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "following the track only" : "racing");
        zarn::debug::DebugOptions::GetInstance()->AIFollowTrackOnly = plain;
        // The gadget double is shared by both passes, so calls recorded in the first would fail
        // the second.
        m_Rig.gadgets->calls.clear();
        boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
        controller->SetMaxNitroWaitTime(0.0f);
        controller->Reset();
        for (int i = 0; i < 10; ++i) {
            m_Rig.HoldForwardSpeed(25.0f);
            m_Rig.Update(*controller);
        }
        if (plain) {
            EXPECT_FLOAT_EQ(1.0f, controller->GetThrottle().target);
            EXPECT_TRUE(m_Rig.gadgets->calls.empty());
        } else {
            EXPECT_FALSE(m_Rig.gadgets->calls.empty());
        }
    }
}

TEST_F(AICarControllerFixture, NitroFiresOnceItsTimerRunsOutAboveTheMinimumSpeed)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    // The new longest wait takes effect at the Reset below, which draws the timer again; the wait
    // drawn when the controller was made could be up to 19.5 s.
    controller->SetMaxNitroWaitTime(0.1f);
    controller->Reset();
    ASSERT_LE(controller->GetNitroTimer(), 0.1f);
    // 55 km/h is 15.3 m/s: below it the timer runs out and nothing fires.
    for (int i = 0; i < 5; ++i) {
        m_Rig.HoldForwardSpeed(10.0f);
        m_Rig.Update(*controller);
    }
    EXPECT_TRUE(m_Rig.gadgets->calls.empty());
    // The expired timer is kept, not restarted, so nitro fires on the first update above the
    // minimum speed. The size check on the next lines also rules out a second call in that step.
    m_Rig.HoldForwardSpeed(20.0f);
    m_Rig.Update(*controller);
    ASSERT_EQ(1u, m_Rig.gadgets->calls.size());
    EXPECT_EQ("activate 3", m_Rig.gadgets->calls[0]);
}

TEST_F(AICarControllerFixture, WithoutARubberBandingTargetTheThrottleTargetStays)
{
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    controller->SetAccelerationPosition(0.7f);
    // Makes the probe supply the rubber banding target itself, here none, so the call below has
    // nothing to aim at and must leave the 0.7 alone.
    controller->overrideTarget = true;
    controller->OnUpdateRubberBanding(qx::Timestep(33));
    EXPECT_FLOAT_EQ(0.7f, controller->GetThrottle().target);
    // No race at all: the same.
    controller->overrideTarget = false;
    controller->OnUpdateRubberBanding(qx::Timestep(33));
    EXPECT_FLOAT_EQ(0.7f, controller->GetThrottle().target);
}

TEST_F(AICarControllerFixture, RubberBandingSpeedsUpBehindThePlayer)
{
    // The player 37.5 m further along the oval's first straight.
    const float distance = m_Rig.Position()->pathCoordinate.distance;
    const zarn::track::TrackSplinePointInfo ahead =
        m_Rig.Position()->currentPath->GetSplinePointInfo({distance + 37.5f, 0.0f});
    Vector3 p = ahead.position;
    p.setY(p.getY() + 0.6f);
    // A quarter turn about the vertical lines the player's car up with the straight; the height
    // added above lifts it 0.6 m off the road point.
    m_Rig.AddRace(Matrix4(Quat::rotationY(-1.5707963f), p));
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    controller->SetDifficulty(0.0f);
    // The AI car goes back to the distance from which the player's lead was measured.
    m_Rig.PlaceAt(distance, 0.0f);
    controller->OnUpdateRubberBanding(qx::Timestep(33));
    // The target may exceed full throttle: 1.02 is how a car 37.5 m behind catches up, even at the
    // lowest difficulty.
    EXPECT_NEAR(1.02f, controller->GetThrottle().target, 1e-3f);
    // Catching up also uses the fast rate of change, so the throttle moves quickly towards the new
    // target.
    EXPECT_EQ(AICarController::kFastRatePerSecond, controller->GetThrottle().rate);
}

TEST_F(AICarControllerFixture, LeavesTheVehiclesEventsWhenDestroyed)
{
    // The car body's events component.
    const cs::component_ptr<general::components::EventsComponent> events =
        m_Rig.Drive().CarActor()->FindComponent<general::components::EventsComponent>();
    ASSERT_TRUE(events);
    // The car may have listeners of its own, so the counts are compared with this one and not with
    // zero.
    const size_t before = events->GetListeners().size();
    {
        // The inner block ends the controller's life while the vehicle and its events component
        // live on, which is the case under test.
        boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
        ASSERT_EQ(before + 1, events->GetListeners().size());
        // The component holds a plain pointer to the controller, so the destructor has to take it
        // out of the list.
        EXPECT_EQ(controller.get(), events->GetListeners().back());
        zarn::physics::OnCollisionEnterEvent enter;
        EXPECT_TRUE(controller->OnEvent(enter));
    }
    // A collision after the controller is gone reaches no freed listener.
    EXPECT_EQ(before, events->GetListeners().size());
    zarn::physics::OnCollisionEnterEvent enter;
    events->OnEvent(enter);
}

TEST_F(AICarControllerFixture, ACarAheadAtTheSamePlaceIsPredictedAsAFractionOfTheMotion)
{
    // The player's car 10 m ahead in the same lane, standing; this car at
    // 10 m/s meets it within the 2 s look-ahead.
    const float distance = m_Rig.Position()->pathCoordinate.distance;
    const zarn::track::TrackSplinePointInfo ahead =
        m_Rig.Position()->currentPath->GetSplinePointInfo({distance + 10.0f, 0.0f});
    Vector3 p = ahead.position;
    p.setY(p.getY() + 0.6f);
    m_Rig.AddRace(Matrix4(Quat::rotationY(-1.5707963f), p));
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    m_Rig.PlaceAt(distance, 0.0f);
    m_Rig.HoldForwardSpeed(10.0f);

    // The largest float stands for no hit so far. The query keeps the nearest hit, so a smaller
    // starting value could hide a real one.
    AICarController::CollisionInfo info{std::numeric_limits<float>::max(), 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(controller->GetNearestRacerCollisionForOffset(0.0f, info));
    // Kept as the swept test gives it: a share of the 20 m of motion (the
    // boxes touch after 10 - 4.65 = 5.35 m), not seconds.
    EXPECT_NEAR(5.35f / 20.0f, info.time, 0.02f);
    // The width reported is that of the car ahead, which the avoidance needs to know how far aside
    // to go.
    EXPECT_FLOAT_EQ(zarn::car::CAR_SIZE.getX(), info.width);
    // Far to the side: nothing.
    AICarController::CollisionInfo aside{std::numeric_limits<float>::max(), 0.0f, 0.0f, 0.0f};
    // At 5 m to the side the swept box passes clear. The query returns false and leaves the time
    // it was given, so one record can be carried through several queries.
    EXPECT_FALSE(controller->GetNearestRacerCollisionForOffset(5.0f, aside));
    EXPECT_EQ(std::numeric_limits<float>::max(), aside.time);

    // The broadphase gives the same answer.
    boost::shared_ptr<zarn::car::RacerBroadphase> broadphase = boost::make_shared<zarn::car::RacerBroadphase>();
    // The AI car itself is in the list as well, so the query has to leave out its own driver or it
    // would hit itself at once.
    zarn::car::RacerList drivers{m_Rig.player, m_Rig.self};
    broadphase->Build(drivers, zarn::debug::Tweaks::GetInstance()->m_AICollisionLookAheadTime);
    controller->SetRacerBroadphase(broadphase);
    AICarController::CollisionInfo again{std::numeric_limits<float>::max(), 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(controller->GetNearestRacerCollisionForOffset(0.0f, again));
    // Compared exactly: the broadphase may cut down the candidates, but the hit itself must come
    // out of the same calculation.
    EXPECT_EQ(info.time, again.time);
    EXPECT_EQ(info.offset, again.offset);
}

// The look-ahead time is in seconds and the player's lead in metres along the path; the last field
// says whether the steering target should leave the car's own line.
struct AvoidanceCase {
    const char* name;
    float lookAhead;
    float playerAhead;
    bool expectMoved;
};

std::ostream& operator<<(std::ostream& out, const AvoidanceCase& c)
{
    return out << c.name;
}

class AvoidanceTable : public AICarControllerFixture, public ::testing::WithParamInterface<AvoidanceCase> {};

// The racer query's time is a share of the motion, compared with the
// look-ahead time in seconds as tuned: with 2 s every hit blends the target
// part way round the car ahead. A look-ahead tuned to 0.2 s (the time below
// which the target goes fully round) makes a step instead of a division by
// zero.
TEST_P(AvoidanceTable, SteersRoundACarAheadByTheTimeRule)
{
    const AvoidanceCase& c = GetParam();
    // The tweak is global and goes back to its old value when this object leaves scope, so the
    // cases do not affect one another.
    ScopedTweak<float> lookAhead(zarn::debug::Tweaks::GetInstance()->m_AICollisionLookAheadTime, c.lookAhead);
    const float distance = m_Rig.Position()->pathCoordinate.distance;
    const zarn::track::TrackSplinePointInfo ahead =
        m_Rig.Position()->currentPath->GetSplinePointInfo({distance + c.playerAhead, 0.0f});
    Vector3 p = ahead.position;
    p.setY(p.getY() + 0.6f);
    m_Rig.AddRace(Matrix4(Quat::rotationY(-1.5707963f), p));
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    // Racers are ignored by default, so the avoidance has to be told to look at them. Traffic is
    // left out to keep the player's car the single obstacle.
    controller->SetIgnoreRacers(false);
    controller->SetIgnoreTraffic(true);
    m_Rig.PlaceAt(distance, 0.0f);
    m_Rig.HoldForwardSpeed(10.0f);
    controller->GetSteeringAssist()->SetTargetLateralOffset(0.0f);
    // Called directly, without a full update, so that no other stage can move the lateral target.
    controller->OnUpdateCarAvoidance(qx::Timestep(33));
    const float target = controller->GetSteeringAssist()->GetTargetLateralOffset();
    // With a look-ahead equal to the 0.2 s limit the blend's range is zero, and dividing by it
    // would give a result that is not finite.
    EXPECT_TRUE(std::isfinite(target));
    // The size of the shift is checked, not its side, since either way round the car ahead will
    // do.
    if (c.expectMoved)
        EXPECT_GT(std::fabs(target - m_Rig.Position()->pathCoordinate.offset), 0.1f);
    else
        EXPECT_NEAR(m_Rig.Position()->pathCoordinate.offset, target, 1e-4f);
}

// At 10 m/s the first case sweeps 20 m and touches after 5.35 m, a share of about 0.27, so the
// target moves part way. The second sweeps 2 m and touches after 4.85 - 4.65 = 0.2 m, a share of
// 0.1, below the limit. In the third the car is 200 m away, far beyond the sweep.
INSTANTIATE_TEST_SUITE_P(Cases, AvoidanceTable,
                         ::testing::Values(AvoidanceCase{"TunedLookAhead", 2.0f, 10.0f, true},
                                           AvoidanceCase{"LookAheadAtTheFullTime", 0.2f, 4.85f, true},
                                           AvoidanceCase{"NoCarAhead", 2.0f, 200.0f, false}),
                         [](const ::testing::TestParamInfo<AvoidanceCase>& param) {
                             return std::string(param.param.name);
                         });

// One situation around the car and the damage state expected from it; the speed is in m/s.
struct DamageCase {
    const char* name;
    // Where the player is, along the path from this car; where a roadblock
    // stands, back from this car across the start line (negative: none).
    float playerAhead;
    float roadblockBehind;
    float speed;
    bool damage;
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c)
{
    return out << c.name;
}

class DamageGatingTable : public AICarControllerFixture, public ::testing::WithParamInterface<DamageCase> {};

// The car sits a metre past the start line, long clear of any incident.
TEST_P(DamageGatingTable, SwitchesDamageOffOnlyWhileNothingThreatens)
{
    const DamageCase& c = GetParam();
    // The length of a full lap, needed to express a place just before the start line as a distance
    // along the path.
    const float lap = m_Rig.Position()->currentPath->GetTotalTrackDistance();
    const float start = m_Rig.Position()->currentPath->startDistance;
    const zarn::track::TrackSplinePointInfo ahead =
        m_Rig.Position()->currentPath->GetSplinePointInfo({start + 1.0f + c.playerAhead, 0.0f});
    Vector3 p = ahead.position;
    p.setY(p.getY() + 0.6f);
    m_Rig.AddRace(Matrix4(Quat::rotationY(-1.5707963f), p));
    const cs::component_ptr<zarn::car::HealthComponent> health =
        Add<zarn::car::HealthComponent>(m_Rig.Drive().CarActor());
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    m_Rig.PlaceAt(start + 1.0f, 0.0f);
    // The block's distance wraps round the line: with 3 m behind it stands at start + lap - 2, two
    // metres before the line, while the car is one metre past it. A plain difference of distances
    // would make them almost a lap apart.
    if (c.roadblockBehind >= 0.0f)
        m_Rig.roadblocks.push_back(start + lap - (c.roadblockBehind - 1.0f));
    // Ten seconds without contact, so that a recent collision is not what keeps damage on.
    m_Rig.self->SetTimeSinceContact(10.0f);
    for (int i = 0; i < 3; ++i) {
        m_Rig.HoldForwardSpeed(c.speed);
        m_Rig.Update(*controller);
    }
    EXPECT_EQ(c.damage, health->GetAnySourceDamage());
    // Where a threat keeps damage on for a car at speed, the time since contact is also back at
    // zero. The slow case is left out of this check.
    if (c.damage && c.speed > 11.0f) {
        EXPECT_EQ(0.0f, m_Rig.self->GetTimeSinceContact());
    }
}

// The first case has no reason to keep damage on. The others change one thing each: the player's
// distance, a roadblock near or far, or the speed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamageGatingTable,
    ::testing::Values(DamageCase{"AloneAndInControl", 200.0f, -1.0f, 20.0f, false},
                      DamageCase{"PlayerClose", 3.0f, -1.0f, 20.0f, true},
                      DamageCase{"RoadblockJustBeforeTheStartLine", 200.0f, 3.0f, 20.0f, true},
                      DamageCase{"RoadblockFarBehind", 200.0f, 60.0f, 20.0f, false},
                      DamageCase{"TooSlowToBeInControl", 200.0f, -1.0f, 5.0f, true}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

// A spike strip lying on the road, as the road-object record lists it.
class StripOnTheRoad : public zarn::track::IRoadObjectGadget {
public:
    StripOnTheRoad(const Vector3& position, bool placed) : m_Position(position), m_Placed(placed) {}
    // The strip belongs to no driver.
    const void* GetDriver() const override { return nullptr; }
    // Position and facing are filled in even when the strip is not placed, so a caller must go by
    // the return value and not by the vectors.
    bool GetWorldPlacement(Vector3& position, Vector3& facing) const override
    {
        position = m_Position;
        facing = Vector3(0.0f, 0.0f, -1.0f);
        return m_Placed;
    }

private:
    Vector3 m_Position;
    bool m_Placed;
};

// The placed flag is what the strip answers when asked where it lies; without it a strip is listed
// in the record but has no usable position.
struct SpikeStripCase {
    const char* name;
    // Metres from the car along its path; negative: no strip at all.
    float ahead;
    bool placed;
    bool damage;
};

std::ostream& operator<<(std::ostream& out, const SpikeStripCase& c)
{
    return out << c.name;
}

// The game's controller, with no spike-strip service of its own: the strips
// come from the road-object record of its scene's simulation host.
class SpikeStripGatingTable : public ::testing::Test, public ::testing::WithParamInterface<SpikeStripCase> {
protected:
    void SetUp() override
    {
        // The host gets its road-object record before the rig is loaded with it, so the record is
        // there from the start of the scene.
        m_Host->roadObjects = boost::make_shared<zarn::track::SpecialObjectManager>();
        ASSERT_TRUE(m_Rig.Load(m_Dir, m_Host));
    }

    // Declared before the rig and so destroyed after it, as the rig's scene uses the host.
    boost::shared_ptr<tracktest::SimulationHostDouble> m_Host = boost::make_shared<tracktest::SimulationHostDouble>();
    qx::testsupport::TempDir m_Dir;
    AIRig m_Rig;
};

TEST_P(SpikeStripGatingTable, AStripOnTheRoadNearTheCarKeepsItsDamageOn)
{
    const SpikeStripCase& c = GetParam();
    const float start = m_Rig.Position()->currentPath->startDistance;
    // The player far ahead, out of range.
    const zarn::track::TrackSplinePointInfo far =
        m_Rig.Position()->currentPath->GetSplinePointInfo({start + 201.0f, 0.0f});
    Vector3 p = far.position;
    p.setY(p.getY() + 0.6f);
    m_Rig.AddRace(Matrix4(Quat::rotationY(-1.5707963f), p));
    const cs::component_ptr<zarn::car::HealthComponent> health =
        Add<zarn::car::HealthComponent>(m_Rig.Drive().CarActor());
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    m_Rig.PlaceAt(start + 1.0f, 0.0f);
    // The test owns the strip, while the record is handed a plain pointer to it.
    std::unique_ptr<StripOnTheRoad> strip;
    if (c.ahead >= 0.0f) {
        strip.reset(new StripOnTheRoad(
            m_Rig.Position()->currentPath->GetSplinePointInfo({start + 1.0f + c.ahead, 0.0f}).position, c.placed));
        // The record has to accept the strip, or the case would silently run as if the road were
        // empty.
        ASSERT_TRUE(m_Host->roadObjects->TriggerSpikeStrip(strip.get()));
    }
    m_Rig.self->SetTimeSinceContact(10.0f);
    for (int i = 0; i < 3; ++i) {
        // 20 m/s with no contact for ten seconds and the player 200 m off is the situation in
        // which damage goes off, so a difference can only come from the strip.
        m_Rig.HoldForwardSpeed(20.0f);
        m_Rig.Update(*controller);
    }
    EXPECT_EQ(c.damage, health->GetAnySourceDamage());
    // Taken out of the record before the strip is freed at the end of the test, so the record is
    // not left with a dead pointer.
    if (strip)
        m_Host->roadObjects->EndSpikeStrip(strip.get());
}

// The last case puts a strip at the same 3 m as the second, but it gives no placement. It has to
// be ignored, although it wrote a position before returning false.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpikeStripGatingTable,
    ::testing::Values(SpikeStripCase{"NoStrip", -1.0f, true, false},
                      SpikeStripCase{"StripJustAhead", 3.0f, true, true},
                      SpikeStripCase{"StripFarAhead", 80.0f, true, false},
                      SpikeStripCase{"StripThatCannotSayWhereItLies", 3.0f, false, false}),
    [](const ::testing::TestParamInfo<SpikeStripCase>& param) { return std::string(param.param.name); });

// The sample opponents, easy to hard, each driving with its own difficulty.
TEST_F(AICarControllerFixture, TheSampleOpponentsRunFromEasyToHard)
{
    qx::m3g::ObjectCache cache;
    const ActorPtr actor = cs::SceneDeserializer::DeserializePrefab(
        L"/published/opponents/sample_opponents.prefabs.sb", L"root", cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(actor);
    const cs::component_ptr<zarn::event::OpponentsComponent> opponents =
        actor->FindComponent<zarn::event::OpponentsComponent>();
    ASSERT_TRUE(opponents);
    ASSERT_EQ(5u, opponents->opponents.size());
    boost::shared_ptr<ProbeAIController> controller = m_Rig.MakeController();
    // Larger than any real wait, so the first opponent passes the comparison and the later ones
    // are measured against the one before.
    float previousWait = 1e9f;
    for (size_t i = 0; i < opponents->opponents.size(); ++i) {
        const zarn::event::OpponentsComponent::OpponentDescription& opponent = opponents->opponents[i];
        // Five opponents in even steps: 0, 0.25, 0.5, 0.75 and 1.
        EXPECT_FLOAT_EQ(0.25f * static_cast<float>(i), opponent.Difficulty) << i;
        EXPECT_LT(opponent.PowerupTimerMin, opponent.PowerupTimerMax) << i;
        controller->SetOpponentDescription(opponent);
        EXPECT_FLOAT_EQ(opponent.Difficulty, controller->GetDifficulty()) << i;
        // The offset is added to a scale of 1 on the car's engine. It replaces the previous
        // opponent's scale and does not build on it, or the later checks would drift.
        EXPECT_FLOAT_EQ(1.0f + opponent.SpeedScaleOffset, m_Rig.Drive().Car().GetEngine()->GetSpeedScale()) << i;
        // Strictly shorter from one opponent to the next, so a harder opponent uses nitro sooner.
        EXPECT_LT(controller->GetMaxNitroWaitTime(), previousWait) << i;
        previousWait = controller->GetMaxNitroWaitTime();
    }
}

// A fork built in code: the current node leads to a node on the main path
// and one on a branch, each with a spline of two nodes heading -Z; the
// branch ends to the side the offsets grow towards.
class ForkFixture : public ::testing::Test {
protected:
    typedef cs::component_ptr<zarn::track::PathNodeComponent> NodePtr;

    // Made on an actor of its own, which owns it for the test.
    template <class T>
    cs::component_ptr<T> Make()
    {
        // The vector keeps the owner actors alive until the test ends, and the components with
        // them.
        m_Owners.push_back(boost::make_shared<cs::Actor>(L"owner"));
        return Add<T>(m_Owners.back());
    }

    NodePtr MakeFollower(const cs::component_ptr<zarn::track::PathComponent>& path, const Vector3& end)
    {
        NodePtr node = Make<zarn::track::PathNodeComponent>();
        cs::component_ptr<zarn::track::TrackSplineComponent> spline =
            Make<zarn::track::TrackSplineComponent>();
        // Both ends get the same tangent, so a branch differs from the main path by where it ends
        // and not by how it sets off.
        for (const Vector3& at : {Vector3(0.0f, 0.0f, 0.0f), end}) {
            boost::shared_ptr<zarn::track::TrackSplineNode> splineNode(new zarn::track::TrackSplineNode());
            splineNode->position = at;
            splineNode->tangent = Vector3(0.0f, 0.0f, -1.0f);
            spline->nodes.push_back(zarn::track::LoadedSplineNode{splineNode, 0.0f});
        }
        // Set by hand and not measured from the nodes; the positions are there to tell the side.
        spline->length = 100.0f;
        node->parentPath = path;
        node->parentSpline = spline;
        m_Splines.push_back(spline);
        return node;
    }

    // The branch spans mainSpan of the main path over its own length.
    int ForkSide(float branchLength, float mainSpan, const Vector3& branchEnd)
    {
        cs::component_ptr<zarn::track::PathComponent> main =
            Make<zarn::track::PathComponent>();
        cs::component_ptr<zarn::track::PathComponent> branch =
            Make<zarn::track::PathComponent>();
        // A path 1000 m long, which the branch leaves at 100 m.
        main->startDistance = 0.0f;
        main->endDistance = 1000.0f;
        branch->startParent = main;
        branch->startDistance = 0.0f;
        branch->endDistance = branchLength;
        branch->startMainPathDistance = 100.0f;
        // What decides the fork is this span against the branch's own length: 80 m of branch for
        // 150 m of main path saves 70 m, while 200 m for the same span costs 50 m.
        branch->endMainPathDistance = 100.0f + mainSpan;
        NodePtr current = Make<zarn::track::PathNodeComponent>();
        // The main path's node goes in first and the branch's second, the order in which the
        // controller sees them.
        current->nextPathNodes.push_back(MakeFollower(main, Vector3(0.0f, 0.0f, -100.0f)));
        current->nextPathNodes.push_back(MakeFollower(branch, branchEnd));
        // No car is needed, since the side is worked out from the nodes, splines and path
        // distances alone.
        ProbeAIController controller(boost::shared_ptr<zarn::traffic::TrafficManager>(),
                                     zarn::car::SteeringAssistController::kAlongSpline, false);
        return controller.InternalForkSide(current.get());
    }

    std::vector<cs::component_ptr<zarn::track::TrackSplineComponent>> m_Splines;
    std::vector<ActorPtr> m_Owners;
};

// Heading -Z, the offsets grow towards +X.
TEST_F(ForkFixture, TakesTheShortcutAndLeavesTheLongWayRound)
{
    // Both branches end level with each other, 20 m to either side of the main path's line, so the
    // sign of x is the only difference.
    const Vector3 towardsPlus(20.0f, 0.0f, -80.0f);
    const Vector3 towardsMinus(-20.0f, 0.0f, -80.0f);
    EXPECT_EQ(1, ForkSide(80.0f, 150.0f, towardsPlus)) << "a shortcut on the plus side";
    EXPECT_EQ(-1, ForkSide(80.0f, 150.0f, towardsMinus)) << "a shortcut on the minus side";
    // The result is the side to drive on, not the side of the branch. For a detour it is therefore
    // the opposite one, which keeps the car on the main path.
    EXPECT_EQ(-1, ForkSide(200.0f, 150.0f, towardsPlus)) << "a detour on the plus side";
    EXPECT_EQ(1, ForkSide(200.0f, 150.0f, towardsMinus)) << "a detour on the minus side";
}

TEST_F(ForkFixture, NoForkWithOneFollower)
{
    NodePtr current = Make<zarn::track::PathNodeComponent>();
    cs::component_ptr<zarn::track::PathComponent> main =
        Make<zarn::track::PathComponent>();
    current->nextPathNodes.push_back(MakeFollower(main, Vector3(0.0f, 0.0f, -100.0f)));
    ProbeAIController controller(boost::shared_ptr<zarn::traffic::TrafficManager>(),
                                 zarn::car::SteeringAssistController::kAlongSpline, false);
    // Zero means there is nothing to choose: neither a single follower nor a missing node makes a
    // fork, so both may be passed in.
    EXPECT_EQ(0, controller.InternalForkSide(current.get()));
    EXPECT_EQ(0, controller.InternalForkSide(nullptr));
}

}  // namespace
}  // namespace cartest
