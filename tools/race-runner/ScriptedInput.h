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
    // The same towards the line the handbrake turn starts from, out to one
    // side (ScriptedInput::kTurnLineOffset), and the car's offset from the
    // centre line.
    float steeringToTurnLine = 0.0f;
    float offset = 0.0f;
    // How far the track turns over the stretch ahead (degrees, the
    // steering sign).
    float bendAhead = 0.0f;
    // The car's heading and its direction of travel about the vertical,
    // degrees.
    float headingDegrees = 0.0f;
    float travelDegrees = 0.0f;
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
    // The handbrake turn. The car slows to kTurnCruiseSpeed (m/s) on a line
    // kTurnLineOffset metres out from the centre (the track's offset sign)
    // and starts the turn at kHandbrakeTurnSpeed or more where the road
    // bends kTurnBendDegrees or more the way the car turns (full lock,
    // positive): the road curving along leaves the car room to come round.
    static constexpr float kTurnCruiseSpeed = 10.0f;
    static constexpr float kHandbrakeTurnSpeed = 9.0f;
    static constexpr float kTurnLineOffset = 4.5f;
    static constexpr float kTurnLineTolerance = 1.0f;
    static constexpr float kTurnBendDegrees = 10.0f;
    // The turn is measured from the direction the car last travelled at
    // kTurnArmingSpeed forwards or more, and counts once the car has come a
    // third of a turn round from there with the handbrake held from a
    // quarter turn on. The car is thrown round on the throttle, kept below
    // that speed (kTurnRollSpeed) so that the direction stays put, and the
    // handbrake is pulled just before the quarter turn: pulled earlier it
    // stops the car turning. A turn that has not counted within
    // kHandbrakeTurnFrames is let go and tried again at the next bend.
    static constexpr float kTurnArmingSpeed = 8.3334f;
    static constexpr float kTurnRollSpeed = 8.2f;
    static constexpr float kHandbrakeFromDegrees = 88.0f;
    static constexpr int kHandbrakeTurnFrames = 150;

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

    int InternalSteer(float degrees, qx::IEventListener& controller);

    bool m_Tutorial = false;
    int32_t m_SubState = 0;
    bool m_Throttle = false;
    bool m_Brake = false;
    bool m_Handbrake = false;
    bool m_Nitro = false;
    float m_Steering = 0.0f;
    bool m_SteeringSent = false;
    Turn m_Turn = Turn::kNone;
    int m_TurnFrames = 0;
    float m_TurnReference = 0.0f;
    // Frames since the sub-state's test began; -1 before it has.
    int m_TestFrames = -1;
};

}  // namespace racerunner
