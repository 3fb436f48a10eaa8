#pragma once
// Smooths a value toward a target at a fixed 30 ms step: a one-pole low-pass
// (kind 1), a one-pole high-pass (kind 2) or a smoothstep-weighted moving
// average (kind 0). The time constant is the time after which 90 % of a step
// change of the target is covered. Between steps the filtered value moves
// linearly from the step before the last to the last, so a caller that
// updates with its frame time sees no stairs.
//
//     SignalFilter weight(SignalFilter::kLowPass, 300.0f, 0.0f);
//     weight.SetTargetValue(1.0f);
//     weight.Update(frameMilliseconds);
//     float w = weight.GetFilteredValue();

#include <vector>

class SignalFilter {
public:
    enum Kind {
        kSmoothstepAverage = 0,
        kLowPass = 1,
        kHighPass = 2,
    };
    static constexpr int kStepMilliseconds = 30;

    // A smoothstep window longer than this many steps (one minute) is cut
    // to it: the window is one float per step, kept twice.
    static constexpr int kMaxWindowSteps = 2000;

    // time: the time constant in milliseconds; start: the value the filter
    // rests at until the target changes. A negative or non-finite time, or
    // a non-finite start, is refused with a log line and read as 0; a kind
    // other than the three is refused likewise and the filter then follows
    // its target at once.
    SignalFilter(int kind, float time, float start);
    ~SignalFilter();

    // A NaN or an infinity would stay in the filter's memory for good: it
    // is refused with a log line and the target is kept.
    void SetTargetValue(float value);
    float GetTargetValue() const { return m_TargetValue; }

    // Runs one step for every whole 30 ms accumulated; keeps the remainder.
    // A negative time is refused with a log line.
    void Update(int milliseconds);
    float GetFilteredValue() const;
    // Target, outputs and every remembered input and output become value
    // (refused, as SetTargetValue, when it is not finite).
    void SetSteadyState(float value);

    int GetKind() const { return m_Kind; }
    // b[0] weighs the newest input.
    const std::vector<float>& GetFeedforward() const { return m_Feedforward; }
    const std::vector<float>& GetFeedback() const { return m_Feedback; }

private:
    void InternalStep();
    void InternalSmoothstepWindow(float time);

    int m_Kind;
    std::vector<float> m_Feedback;
    std::vector<float> m_Feedforward;
    std::vector<float> m_Inputs;
    std::vector<float> m_Outputs;
    int m_FeedforwardCount = 0;
    int m_FeedbackCount = 0;
    int m_InputIndex = 0;
    int m_OutputIndex = 0;
    float m_PreviousOutput = 0.0f;
    float m_CurrentOutput = 0.0f;
    int m_PendingTime = 0;
    float m_TargetValue = 0.0f;
};
