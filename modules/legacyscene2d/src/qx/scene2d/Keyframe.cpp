#include "qx/scene2d/Keyframe.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "qx/log/Guard.h"
#include "qx/scene2d/Scene2DLog.h"

namespace qx::scene2d {

namespace {

// (float)from + f * (float)(to - from), truncated toward zero. The
// difference is taken in 64 bits, which gives the 32-bit difference wherever
// that one exists; a blend outside the range of int (an easing that
// overshoots wildly) stops at the nearest end instead of converting out of
// range, and a blend that is not a number leaves the start value.
int Blend(int from, int to, float f)
{
    const float difference = static_cast<float>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
    const float value = static_cast<float>(from) + f * difference;
    if (std::isnan(value))
        return from;
    // 2^31 is the first float above the range of int; the lower end, -2^31,
    // is exactly representable.
    constexpr float kAboveMax = 2147483648.0f;
    constexpr float kMin = -2147483648.0f;
    if (value >= kAboveMax)
        return std::numeric_limits<int>::max();
    if (value <= kMin)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

AbstractKeyframeValue::~AbstractKeyframeValue() {}

template <>
void KeyframeValue<BaseRectangle<int>>::Apply(float f)
{
    QX_FAIL_COND(!m_Target, g_Scene2DWarn);
    m_Target->x = Blend(m_From.x, m_To.x, f);
    m_Target->y = Blend(m_From.y, m_To.y, f);
    m_Target->width = Blend(m_From.width, m_To.width, f);
    m_Target->height = Blend(m_From.height, m_To.height, f);
}

template <>
void KeyframeValue<BaseRectangle<int>>::Begin()
{
    QX_FAIL_COND(!m_Target, g_Scene2DWarn);
    m_From = *m_Target;
}

Keyframe::Keyframe(const Easing& easing, float duration)
    : m_Easing(easing.empty() ? Easing(&Keyframe::Linear) : easing), m_Duration(duration), m_CurrentTime(0)
{
    // A keyframe needs a duration of zero or more; zero finishes at once.
    if (!(duration >= 0) || std::isinf(duration)) {
        QX_LOG(g_Scene2DWarn) << "Keyframe: duration " << duration << " taken as 0\n";
        m_Duration = 0;
    }
}

Keyframe::~Keyframe() {}

void Keyframe::Begin()
{
    m_CurrentTime = 0;
    for (const std::unique_ptr<AbstractKeyframeValue>& value : m_Values)
        value->Begin();
}

void Keyframe::SetCurrentTime(float t)
{
    QX_FAIL_NOT_FINITE(g_Scene2DWarn, t);
    m_CurrentTime = t;
    // A keyframe of no duration is always at its end.
    const float f = m_Easing(m_Duration > 0 ? t / m_Duration : 1.0f);
    for (const std::unique_ptr<AbstractKeyframeValue>& value : m_Values)
        value->Apply(f);
}

void Keyframe::Finish()
{
    SetCurrentTime(m_Duration);
    // A copy: the handler may set a new one, or drop the last hold on this
    // keyframe's owner.
    if (m_OnFinish) {
        const boost::function<void()> onFinish = m_OnFinish;
        onFinish();
    }
}

void Keyframe::AppendValue(std::unique_ptr<AbstractKeyframeValue> value)
{
    QX_FAIL_COND(!value, g_Scene2DWarn);
    m_Values.push_back(std::move(value));
}

float Keyframe::Linear(float t)
{
    return t;
}

}  // namespace qx::scene2d
