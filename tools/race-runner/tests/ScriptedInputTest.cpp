/*
 * Feeds the scripted tutorial driver hand-made views of the tutorial and checks the events it
 * posts to the car. A test sets up a TutorialView for one sub-state, calls Post once per simulated
 * frame and reads what RecordingController heard. The script remembers between calls what it holds
 * and how far a manoeuvre has come, so the order of the calls matters and a test keeps one input
 * object throughout. The recorder is cleared wherever only the newest events should count.
 */
#include "ScriptedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/IEventListener.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/event/state/TutorialStateComponent.h"

namespace racerunner {
namespace {

using Tutorial = zarn::event::state::TutorialStateComponent;
namespace car = zarn::car;

// What the player's car controller is told, in order, with the steering
// events' angle.
class RecordingController : public qx::IEventListener {
public:
    struct Told {
        int32_t id;
        float value;
    };
    // Copies the id and the angle instead of keeping the event, which may not outlive the call.
    // Events other than steering are stored with 0, so check the id before trusting a value.
    bool OnEvent(const qx::Event& event) override
    {
        const car::SteeringEvent* steering = dynamic_cast<const car::SteeringEvent*>(&event);
        heard.push_back(Told{event.GetEventId(), steering ? steering->GetValue() : 0.0f});
        return true;
    }
    bool Heard(int32_t id) const
    {
        for (const Told& h : heard)
            if (h.id == id)
                return true;
        return false;
    }
    std::vector<Told> heard;
};

// A car on a straight at cruising speed, the prompt shown.
TutorialView OnTheStraight(int32_t subState)
{
    // Fields not set here keep the view's defaults; the nitro test relies on nitroEnabled starting
    // out false.
    TutorialView view;
    view.subState = subState;
    view.forwardSpeed = 20.0f;
    return view;
}

TEST(ScriptedInputTest, NoInputPostsNothing)
{
    ScriptedInput none;
    RecordingController controller;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Post(OnTheStraight(Tutorial::kAccelerate), controller), 0);
    EXPECT_TRUE(controller.heard.empty());
}

TEST(ScriptedInputTest, ThePedalWaitsForThePromptToStopAnimating)
{
    ScriptedInput input = ScriptedInput::TutorialInput();
    RecordingController controller;
    TutorialView view = OnTheStraight(Tutorial::kAccelerate);
    view.promptAnimating = true;
    input.Post(view, controller);
    EXPECT_FALSE(controller.Heard(car::StartAcceleratingEvent::kEventId));
    view.promptAnimating = false;
    input.Post(view, controller);
    EXPECT_TRUE(controller.Heard(car::StartAcceleratingEvent::kEventId));
    // Held, not pressed again every frame.
    const size_t before = controller.heard.size();
    // An unchanged view must add no event of any kind, so the whole count is compared and not just
    // the pedal's.
    input.Post(view, controller);
    EXPECT_EQ(controller.heard.size(), before);
}

TEST(ScriptedInputTest, SteersPastTheThresholdBothWaysOnAStraightThenBackOnLine)
{
    ScriptedInput input = ScriptedInput::TutorialInput();
    RecordingController controller;
    TutorialView view = OnTheStraight(Tutorial::kSteer);
    // In a bend the test waits: the car follows the road.
    view.steeringToTrack = 10.0f;
    input.Post(view, controller);
    ASSERT_FALSE(controller.heard.empty());
    EXPECT_FLOAT_EQ(controller.heard.back().value, 10.0f);
    view.steeringToTrack = 1.0f;
    std::vector<float> steering;
    // Three spans leave time for both swings and the return to the road's own angle.
    for (int frame = 0; frame < 3 * ScriptedInput::kSteerTestFrames; ++frame) {
        controller.heard.clear();
        input.Post(view, controller);
        for (const RecordingController::Told& heard : controller.heard)
            if (heard.id == car::SteeringEvent::kEventId)
                steering.push_back(heard.value);
    }
    // Exactly three entries over all those frames: an angle is posted when it changes and then
    // held. The last, 1.0, is the view's steeringToTrack.
    EXPECT_EQ(steering, (std::vector<float>{ScriptedInput::kSteerTestDegrees, -ScriptedInput::kSteerTestDegrees, 1.0f}));
    // Ties two constants from different classes: a swing that did not exceed the tutorial's
    // threshold would not count as steering.
    EXPECT_GT(ScriptedInput::kSteerTestDegrees, Tutorial::kDefaultSteeringThreshold);
}

TEST(ScriptedInputTest, NitroFiredIsLetGoAndBrakingIsBrief)
{
    ScriptedInput input = ScriptedInput::TutorialInput();
    RecordingController controller;
    TutorialView view = OnTheStraight(Tutorial::kNitro);
    // Not yet enabled by the tutorial: nothing to fire.
    input.Post(view, controller);
    EXPECT_FALSE(controller.Heard(car::StartNitroEvent::kEventId));
    view.nitroEnabled = true;
    input.Post(view, controller);
    EXPECT_TRUE(controller.Heard(car::StartNitroEvent::kEventId));
    // Firing and letting go must not fall in the same frame; the release waits until the view
    // reports the nitro as fired.
    EXPECT_FALSE(controller.Heard(car::StopNitroEvent::kEventId));
    // A nitro held on keeps the tutorial waiting.
    view.nitroFired = true;
    input.Post(view, controller);
    EXPECT_TRUE(controller.Heard(car::StopNitroEvent::kEventId));

    controller.heard.clear();
    // A fresh view also drops the nitro flags, while the same script carries on into the next
    // step.
    view = OnTheStraight(Tutorial::kBrake);
    int braking = 0;
    // The bound makes a brake that is never released fail the test instead of looping forever.
    for (int frame = 0; frame < 3 * ScriptedInput::kBrakeFrames; ++frame) {
        input.Post(view, controller);
        for (const RecordingController::Told& heard : controller.heard)
            braking += heard.id == car::StartBrakingEvent::kEventId ? 1 : 0;
        if (controller.Heard(car::StopBrakingEvent::kEventId))
            break;
        // Cleared only after the check for the release, so that the frame that ends the loop keeps
        // its events for the expectation below.
        controller.heard.clear();
    }
    EXPECT_EQ(braking, 1);
    EXPECT_TRUE(controller.Heard(car::StopBrakingEvent::kEventId));
}

TEST(ScriptedInputTest, TheHandbrakeTurnIsThrownInABendAndPulledBeforeAQuarterTurn)
{
    ScriptedInput input = ScriptedInput::TutorialInput();
    RecordingController controller;
    TutorialView view = OnTheStraight(Tutorial::kHandbrakeTurn);
    // Out on the turn line, slowed, where the road bends the car's way.
    view.offset = ScriptedInput::kTurnLineOffset;
    // Just past both conditions for the turn: half a unit above the handbrake speed and five
    // degrees more bend than needed. Heading and travel agree, so the car has not turned yet: full
    // steering, but no handbrake.
    view.forwardSpeed = ScriptedInput::kHandbrakeTurnSpeed + 0.5f;
    view.bendAhead = ScriptedInput::kTurnBendDegrees + 5.0f;
    // The turn is measured across the wrap of the heading.
    view.headingDegrees = 170.0f;
    view.travelDegrees = 170.0f;
    input.Post(view, controller);
    ASSERT_FALSE(controller.heard.empty());
    EXPECT_FLOAT_EQ(controller.heard.back().value, ScriptedInput::kMaxSteeringDegrees);
    EXPECT_FALSE(controller.Heard(car::StartHandBrakingEvent::kEventId));

    struct Case {
        const char* name;
        float turned;
        bool handbrake;
    };
    // Below the arming speed the direction of travel stays where it was,
    // whichever way the car now slides.
    view.forwardSpeed = ScriptedInput::kTurnRollSpeed - 1.0f;
    // The script must measure from the remembered 170 degrees, not from this 0. In the first case
    // the heading is 170 + 30 = 200, wrapped to -160: that is 30 degrees from 170 but 160 from 0,
    // which would pull the handbrake far too early.
    view.travelDegrees = 0.0f;
    // The order matters, since one script runs through them all: the turn only grows, and the pull
    // comes last.
    const Case cases[] = {
        {"a third of the way round", 30.0f, false},
        {"just short of the pull", ScriptedInput::kHandbrakeFromDegrees - 1.0f, false},
        {"at the pull", ScriptedInput::kHandbrakeFromDegrees, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.heard.clear();
        // Brings the heading back into the range up to 180 degrees, as 200 becomes -160.
        view.headingDegrees = 170.0f + c.turned - (170.0f + c.turned > 180.0f ? 360.0f : 0.0f);
        input.Post(view, controller);
        EXPECT_EQ(controller.Heard(car::StartHandBrakingEvent::kEventId), c.handbrake);
    }
    // Done: let go and stop.
    controller.heard.clear();
    view.handbrakeTurnDone = true;
    input.Post(view, controller);
    EXPECT_TRUE(controller.Heard(car::StopHandBrakingEvent::kEventId));
    EXPECT_TRUE(controller.Heard(car::StartBrakingEvent::kEventId));
}

TEST(ScriptedInputTest, AfterTheTutorialEveryPedalIsLetGo)
{
    ScriptedInput input = ScriptedInput::TutorialInput();
    RecordingController controller;
    // Gets the accelerator pressed first, as there would otherwise be nothing to let go of when
    // the tutorial ends.
    input.Post(OnTheStraight(Tutorial::kBountyActions), controller);
    ASSERT_TRUE(controller.Heard(car::StartAcceleratingEvent::kEventId));
    controller.heard.clear();
    input.Post(OnTheStraight(Tutorial::kNotStarted), controller);
    EXPECT_TRUE(controller.Heard(car::StopAcceleratingEvent::kEventId));
    // Unlike the end of the handbrake turn, the end of the tutorial only releases the pedals and
    // does not brake the car.
    EXPECT_FALSE(controller.Heard(car::StartBrakingEvent::kEventId));
}

}  // namespace
}  // namespace racerunner
