#include "general/math/SignalFilter.h"

#include <cmath>
#include <cstdint>

#include "qx/log/Guard.h"

namespace {

qx::log::LogBuffer g_Warn("math/SignalFilter/warn", &qx::log::warn, true, false);

constexpr float kStepMillisecondsFloat = static_cast<float>(SignalFilter::kStepMilliseconds);
// 1/30 as the interpolation between steps has always used it.
constexpr float kInverseStep = 0.033333335f;
// The share of a step change left after one time constant.
constexpr float kRemainingAfterTimeConstant = 0.1f;
constexpr int kShortestWindow = 4;

}  // namespace

SignalFilter::SignalFilter(int kind, float time, float start) : m_Kind(kind)
{
    if (!qx::IsFinite(time) || time < 0.0f) {
        QX_LOG(g_Warn) << "SignalFilter: refused time constant " << time << " ms; read as 0\n";
        time = 0.0f;
    }
    if (!qx::IsFinite(start)) {
        QX_LOG(g_Warn) << "SignalFilter: refused start value " << start << "; read as 0\n";
        start = 0.0f;
    }
    // The share of the distance to the target that one step leaves, so
    // that 90 % of a step change is covered after `time`; 0 for time 0.
    const float e = std::exp(std::log(kRemainingAfterTimeConstant) * kStepMillisecondsFloat / time);
    switch (kind) {
    case kLowPass:
        m_Feedforward = {1.0f - e};
        m_Feedback = {-e};
        break;
    case kHighPass:
        m_Feedforward = {e, -e};
        m_Feedback = {-e};
        break;
    case kSmoothstepAverage:
        InternalSmoothstepWindow(time);
        break;
    default:
        QX_LOG(g_Warn) << "SignalFilter: refused kind " << kind << "; the filter follows its target at once\n";
        m_Feedforward = {1.0f};
        break;
    }
    m_FeedforwardCount = static_cast<int>(m_Feedforward.size());
    m_FeedbackCount = static_cast<int>(m_Feedback.size());
    m_Inputs.assign(m_Feedforward.size(), start);
    m_Outputs.assign(m_Feedback.size(), start);
    m_PreviousOutput = start;
    m_CurrentOutput = start;
    m_TargetValue = start;
}

SignalFilter::~SignalFilter() {}

void SignalFilter::InternalSmoothstepWindow(float time)
{
    // Whole steps in the time constant; the window rises and falls with a
    // smoothstep, so it needs an even length of at least four to have two
    // weights above zero.
    const float steps = std::floor(time / kStepMillisecondsFloat);
    int count = steps < static_cast<float>(kMaxWindowSteps) ? static_cast<int>(steps) : kMaxWindowSteps;
    if (steps > static_cast<float>(kMaxWindowSteps))
        QX_LOG(g_Warn) << "SignalFilter: a window of " << time << " ms is cut to " << kMaxWindowSteps << " steps\n";
    if (count <= 2)
        count = kShortestWindow;
    if (count % 2 != 0)
        ++count;

    m_Feedforward.assign(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count / 2; ++i) {
        const float d = (2.0f / static_cast<float>(count)) * static_cast<float>(i);
        const float w = 3.0f * d * d - 2.0f * d * d * d;
        m_Feedforward[static_cast<size_t>(i)] = w;
        m_Feedforward[static_cast<size_t>(count - 1 - i)] = w;
    }
    float sum = 0.0f;
    for (float b : m_Feedforward)
        sum += b;
    for (float& b : m_Feedforward)
        b /= sum;
}

void SignalFilter::SetTargetValue(float value)
{
    QX_FAIL_NOT_FINITE(g_Warn, value);
    m_TargetValue = value;
}

void SignalFilter::Update(int milliseconds)
{
    QX_FAIL_COND(milliseconds < 0, g_Warn, milliseconds << " ms");
    // Summed wide: a long pause must not overflow the pending time.
    int64_t pending = static_cast<int64_t>(m_PendingTime) + milliseconds;
    for (; pending >= kStepMilliseconds; pending -= kStepMilliseconds)
        InternalStep();
    m_PendingTime = static_cast<int>(pending);
}

void SignalFilter::InternalStep()
{
    m_PreviousOutput = m_CurrentOutput;

    const int nb = m_FeedforwardCount;
    m_Inputs[static_cast<size_t>(m_InputIndex)] = m_TargetValue;
    float output = 0.0f;
    // b[0] weighs the newest input; the ring runs downward, so older inputs
    // lie at higher positions.
    for (int i = 0; i < nb; ++i)
        output += m_Feedforward[static_cast<size_t>(i)] * m_Inputs[static_cast<size_t>((m_InputIndex + i) % nb)];
    m_InputIndex = m_InputIndex == 0 ? nb - 1 : m_InputIndex - 1;

    const int na = m_FeedbackCount;
    if (na > 0) {
        for (int i = 0; i < na; ++i)
            output -= m_Feedback[static_cast<size_t>(i)] * m_Outputs[static_cast<size_t>((m_OutputIndex + i) % na)];
        m_Outputs[static_cast<size_t>(m_OutputIndex)] = output;
        m_OutputIndex = m_OutputIndex == 0 ? na - 1 : m_OutputIndex - 1;
    }

    m_CurrentOutput = output;
}

float SignalFilter::GetFilteredValue() const
{
    return m_PreviousOutput +
           (m_CurrentOutput - m_PreviousOutput) * static_cast<float>(m_PendingTime) * kInverseStep;
}

void SignalFilter::SetSteadyState(float value)
{
    QX_FAIL_NOT_FINITE(g_Warn, value);
    m_TargetValue = value;
    m_PreviousOutput = value;
    m_CurrentOutput = value;
    m_Inputs.assign(m_Inputs.size(), value);
    m_Outputs.assign(m_Outputs.size(), value);
}
