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

    // time: the time constant in milliseconds; start: the value the filter
    // rests at until the target changes.
    SignalFilter(int kind, float time, float start);
    ~SignalFilter();

    void SetTargetValue(float value) { m_TargetValue = value; }
    float GetTargetValue() const { return m_TargetValue; }

    // Runs one step for every whole 30 ms accumulated; keeps the remainder.
    void Update(int milliseconds);
    float GetFilteredValue() const;
    // Target, outputs and every remembered input and output become value.
    void SetSteadyState(float value);

    int GetKind() const { return m_Kind; }
    // b[0] weighs the newest input.
    const std::vector<float>& GetFeedforward() const { return m_Feedforward; }
    const std::vector<float>& GetFeedback() const { return m_Feedback; }

private:
    void InternalStep();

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
