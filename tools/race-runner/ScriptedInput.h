#pragma once
// Input for a headless race that a player would give. Every race but the
// tutorial is driven by the AI and gets none; the tutorial waits for the
// player at its prompts, so its run gets the answers (TutorialInput): the
// driving input events the input layer would hand the player's car
// controller, posted before each frame's update.
//
// The answers follow the tutorial's sub-state rather than the clock: each
// sub-state is answered once its prompt has stopped animating (input while
// it animates does not count), so that a prompt taking a frame longer, or a
// car a metre slower, does not leave the tutorial waiting. Between prompts
// the car is kept on the road, steering for a point on the track ahead.
// The same views give the same events: the run stays deterministic.

#include <cstdint>

namespace qx {
class IEventListener;
}  // namespace qx

namespace racerunner {

// What the script reads of the race before a frame.
struct TutorialView {
    // The tutorial state's sub-state (TutorialStateComponent::SubState); 0
    // while the tutorial state is not the current race state.
    int32_t subState = 0;
    bool promptAnimating = false;
    bool nitroEnabled = false;
    bool nitroFired = false;
    bool handbrakeTurnDone = false;
    // Forwards, metres a second.
    float forwardSpeed = 0.0f;
    // The steering (degrees, the steering event's sign) that points the car
    // at the track ahead.
    float steeringToTrack = 0.0f;
    // The same towards the line the handbrake turn starts from, to one side
    // of the road (kTurnLineOffset), and the car's offset from the centre.
    float steeringToTurnLine = 0.0f;
    float offset = 0.0f;
    // How far the track turns over the stretch ahead (degrees, the
    // steering sign).
    float bendAhead = 0.0f;
    // The car's heading about the vertical, degrees.
    float headingDegrees = 0.0f;
};

class ScriptedInput {
public:
    // Steering beyond the tutorial's threshold of 8 either way, held this
    // many frames each way.
    static constexpr float kSteerTestDegrees = 12.0f;
    static constexpr int kSteerTestFrames = 4;
    static constexpr int kBrakeFrames = 6;
    // Tests that throw the car off its line wait for a straight: the track
    // ahead within this many degrees of the heading.
    static constexpr float kStraightDegrees = 4.0f;
    // The car is held to about this speed (m/s), braking above it, so that
    // it keeps to the road through the bends.
    static constexpr float kCruiseSpeed = 24.0f;
    // Steering never goes beyond what the controller turns the wheels to.
    static constexpr float kMaxSteeringDegrees = 30.0f;
    // The handbrake turn is tried at this speed or more (m/s), steering
    // full lock with the handbrake held, for at most this many frames.
    static constexpr float kHandbrakeTurnSpeed = 15.0f;
    // Slower still for the turn, so that the car comes round before it
    // slides across the road.
    static constexpr float kTurnCruiseSpeed = 24.0f;
    // The turn starts this far from the centre (metres, the track's offset
    // sign), on the outside of a bend, and turns with the bend: the road
    // curving the same way leaves the car room to come round.
    static constexpr float kTurnBendDegrees = 10.0f;
    static constexpr float kTurnLineOffset = 4.5f;
    static constexpr float kTurnLineTolerance = 1.0f;
    static constexpr int kHandbrakeTurnFrames = 75;
    // The turn is thrown on the throttle and the handbrake pulled once the
    // car has come this far round (the handbrake turn counts from a quarter
    // turn on).
    static constexpr float kHandbrakeFromDegrees = 70.0f;

    // No input at all.
    ScriptedInput() = default;
    // The tutorial's answers to its prompts.
    static ScriptedInput TutorialInput();

    bool IsEmpty() const { return !m_Tutorial; }
    // Posts this frame's input to the player's car controller; the number
    // of events posted.
    int Post(const TutorialView& view, qx::IEventListener& controller);

private:
    enum class Turn { kNone, kTurning, kDone };

    int InternalSetThrottle(bool on, qx::IEventListener& controller);
    int InternalSetBrake(bool on, qx::IEventListener& controller);
    int InternalSetHandbrake(bool on, qx::IEventListener& controller);
    int InternalSetNitro(bool on, qx::IEventListener& controller);
    int InternalSteer(float degrees, qx::IEventListener& controller);

    bool m_Tutorial = false;
    int32_t m_SubState = 0;
    // Frames of the current sub-state since its prompt stopped animating.
    int m_AnsweringFrames = 0;
    bool m_Throttle = false;
    bool m_Brake = false;
    bool m_Handbrake = false;
    bool m_Nitro = false;
    float m_Steering = 0.0f;
    bool m_SteeringSent = false;
    Turn m_Turn = Turn::kNone;
    int m_TurnFrames = 0;
    float m_TurnStartHeading = 0.0f;
    // Frames since the sub-state's test began; -1 before it has.
    int m_TestFrames = -1;
};

}  // namespace racerunner
