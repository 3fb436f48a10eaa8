#include "ScriptedInput.h"

#include <algorithm>
#include <cmath>

#include "qx/IEventListener.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/event/state/TutorialStateComponent.h"

namespace racerunner {

namespace {

using Tutorial = zarn::event::state::TutorialStateComponent;

template <class Event>
int Send(qx::IEventListener& controller, float value = 0.0f)
{
    controller.OnEvent(Event(value));
    return 1;
}

// A pedal or button pressed or let go: the event only when it changes.
template <class Press, class Release>
int Hold(bool on, bool& held, qx::IEventListener& controller)
{
    if (on == held)
        return 0;
    held = on;
    return on ? Send<Press>(controller) : Send<Release>(controller);
}

float ClampSteering(float degrees)
{
    return std::max(-ScriptedInput::kMaxSteeringDegrees, std::min(ScriptedInput::kMaxSteeringDegrees, degrees));
}

}  // namespace

ScriptedInput ScriptedInput::TutorialInput()
{
    ScriptedInput input;
    input.m_Tutorial = true;
    return input;
}

int ScriptedInput::InternalSteer(float degrees, qx::IEventListener& controller)
{
    // The tilt sensor reports every frame; only a change is worth an event.
    const float steering = ClampSteering(degrees);
    if (m_SteeringSent && steering == m_Steering)
        return 0;
    m_Steering = steering;
    m_SteeringSent = true;
    return Send<zarn::car::SteeringEvent>(controller, steering);
}

int ScriptedInput::Post(const TutorialView& view, qx::IEventListener& controller)
{
    if (!m_Tutorial)
        return 0;
    if (view.subState != m_SubState) {
        m_SubState = view.subState;
        m_TestFrames = -1;
    }
    const bool answering = !view.promptAnimating;
    const bool straight = std::fabs(view.steeringToTrack) < kStraightDegrees;
    // A test starts once the prompt has stopped animating, on a straight,
    // and then runs its course.
    if (m_TestFrames < 0 && answering && straight)
        m_TestFrames = 0;
    const int frame = m_TestFrames;
    if (m_TestFrames >= 0)
        ++m_TestFrames;

    int posted = 0;
    float steering = view.steeringToTrack;
    const bool tooFast = view.forwardSpeed > kCruiseSpeed;
    bool throttle = !tooFast;
    bool brake = tooFast;
    bool handbrake = false;
    bool nitro = false;
    switch (view.subState) {
    case Tutorial::kAccelerate:
        // The pedal while the prompt animates would not count: it waits.
        throttle = answering;
        break;
    case Tutorial::kSteer:
        // Past the threshold one way, then the other, then back on line.
        if (frame >= 0 && frame < kSteerTestFrames)
            steering = kSteerTestDegrees;
        else if (frame >= 0 && frame < 2 * kSteerTestFrames)
            steering = -kSteerTestDegrees;
        break;
    case Tutorial::kBrake:
        if (answering && frame >= 0 && frame < kBrakeFrames) {
            throttle = false;
            brake = true;
        }
        break;
    case Tutorial::kNitro:
        // Fired, then let go: a nitro held on keeps the tutorial waiting.
        nitro = answering && view.nitroEnabled && !view.nitroFired;
        break;
    case Tutorial::kBountyActions:
        break;
    case Tutorial::kHandbrakeTurn:
        if (view.handbrakeTurnDone) {
            m_Turn = Turn::kDone;
        } else if (m_Turn == Turn::kNone) {
            steering = view.steeringToTurnLine;
            throttle = view.forwardSpeed <= kTurnCruiseSpeed;
            brake = !throttle;
            const bool onLine = view.offset > kTurnLineOffset - kTurnLineTolerance && view.bendAhead > kTurnBendDegrees;
            if (answering && onLine && view.forwardSpeed >= kHandbrakeTurnSpeed) {
                m_Turn = Turn::kTurning;
                m_TurnFrames = 0;
                m_TurnReference = view.travelDegrees;
            }
        }
        if (m_Turn == Turn::kTurning) {
            // Full lock, thrown round on the throttle, the handbrake just
            // before the quarter turn; let go and tried again at the next
            // bend when it has not counted in time.
            if (++m_TurnFrames > kHandbrakeTurnFrames) {
                m_Turn = Turn::kNone;
            } else {
                if (view.forwardSpeed >= kTurnArmingSpeed)
                    m_TurnReference = view.travelDegrees;
                const float turned = std::fabs(std::remainder(view.headingDegrees - m_TurnReference, 360.0f));
                handbrake = turned >= kHandbrakeFromDegrees;
                brake = !handbrake && view.forwardSpeed > kTurnRollSpeed;
                throttle = !handbrake && !brake;
                steering = kMaxSteeringDegrees;
            }
        } else if (m_Turn == Turn::kDone) {
            throttle = false;
            brake = true;
            steering = 0.0f;
        }
        break;
    case Tutorial::kComplete:
        throttle = false;
        brake = true;
        steering = 0.0f;
        break;
    default:
        // Before the tutorial and after it the car is the race's: every
        // pedal let go.
        throttle = false;
        steering = 0.0f;
        m_Turn = Turn::kNone;
        break;
    }
    namespace car = zarn::car;
    posted += Hold<car::StartNitroEvent, car::StopNitroEvent>(nitro, m_Nitro, controller);
    posted += Hold<car::StartHandBrakingEvent, car::StopHandBrakingEvent>(handbrake, m_Handbrake, controller);
    posted += Hold<car::StartBrakingEvent, car::StopBrakingEvent>(brake, m_Brake, controller);
    posted += Hold<car::StartAcceleratingEvent, car::StopAcceleratingEvent>(throttle, m_Throttle, controller);
    posted += InternalSteer(steering, controller);
    return posted;
}

}  // namespace racerunner
