#include "general/animation/KeyframeTrack.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "qx/log/Guard.h"

namespace {

qx::log::LogBuffer g_Warn("animation/KeyframeTrack/warn", &qx::log::warn, true, false);

// Time sums are taken wide and pinned, so that a long run of large steps
// cannot wrap a counter round to a negative time.
int SaturatingAdd(int a, int b)
{
    const int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// The easing that retraces a segment backwards: played from its target
// back to its start, e'(s) = 1 - e(1 - s). The pulses have no mirror among
// the types and go back linearly.
InterpolationType Mirrored(InterpolationType type)
{
    switch (type) {
    case kQuadraticIn:
        return kQuadraticOut;
    case kQuadraticOut:
        return kQuadraticIn;
    case kCubicIn:
        return kCubicOut;
    case kCubicOut:
        return kCubicIn;
    case kSmoothstep:
        return kSmoothstep;
    default:
        return kLinear;
    }
}

}  // namespace

KeyframeTrack::KeyframeTrack() {}

KeyframeTrack::KeyframeTrack(const float& start) : startValue(start), interpolator(start)
{
    if (!qx::IsFinite(start)) {
        QX_LOG(g_Warn) << "KeyframeTrack: refused start value " << start << "; read as 0\n";
        startValue = 0.0f;
        interpolator = Interpolator<float>(0.0f);
    }
}

void KeyframeTrack::AddKeyframe(int time, const float& value, InterpolationType type)
{
    QX_FAIL_NOT_FINITE(g_Warn, value);
    QX_FAIL_COND(time < 0, g_Warn, "time " << time << " ms");
    QX_FAIL_COND(time < endTime, g_Warn, "time " << time << " ms before the last keyframe's " << endTime << " ms");
    keyframes.push_back(Keyframe{time - endTime, value, type});
    endTime = time;
}

void KeyframeTrack::Play()
{
    QX_FAIL_COND(keyframes.empty(), g_Warn, "a track without keyframes");
    Reset();
    playing = true;
}

void KeyframeTrack::Reset()
{
    QX_FAIL_COND(keyframes.empty(), g_Warn, "a track without keyframes");
    keyframeTime = 0;
    interpolator.from = startValue;
    interpolator.to = startValue;
    interpolator.elapsed = 0;
    interpolator.duration = 0;
    SetCurrentKeyframe(0);
}

void KeyframeTrack::SetCurrentKeyframe(int index)
{
    QX_FAIL_COND(index < 0 || index >= static_cast<int>(keyframes.size()), g_Warn,
                 "keyframe " << index << " of " << keyframes.size());
    currentKeyframe = index;
    const Keyframe& keyframe = keyframes[static_cast<size_t>(index)];
    interpolator.SetTargetValue(keyframe.value, keyframe.duration, keyframe.type);
    keyframeTime = 0;
}

void KeyframeTrack::OnUpdate(const qx::Timestep& step)
{
    const int d = step.GetMilliseconds();
    QX_FAIL_COND(d < 0, g_Warn, d << " ms");
    if (!playing)
        return;

    keyframeTime = SaturatingAdd(keyframeTime, d);
    if (keyframeTime > keyframes[static_cast<size_t>(currentKeyframe)].duration) {
        if (currentKeyframe + 1 < static_cast<int>(keyframes.size())) {
            keyframeTime = 0;
            SetCurrentKeyframe(currentKeyframe + 1);
        } else {
            playing = false;
        }
    }

    interpolator.elapsed = SaturatingAdd(interpolator.elapsed, d);
    if (interpolator.elapsed > interpolator.duration && interpolator.type != kRepeatingCosinePulse)
        interpolator.elapsed = interpolator.duration;
}

bool KeyframeTrack::IsFinished() const
{
    if (keyframes.empty() || currentKeyframe != static_cast<int>(keyframes.size()) - 1)
        return false;
    return keyframeTime > keyframes.back().duration;
}

KeyframeTrack KeyframeTrack::Reverse(float total) const
{
    QX_FAIL_COND_V(keyframes.empty(), g_Warn, KeyframeTrack(startValue), "a track without keyframes");

    // Keyframe times never run backwards, so the durations sum to endTime.
    const int sum = endTime;
    // -1: no hold. A total just above the sum still adds one, of 0 ms.
    int hold = -1;
    if (!qx::IsFinite(total) || total < 0.0f) {
        QX_LOG(g_Warn) << "Reverse: refused total " << total << " ms; no hold added\n";
    } else if (total > static_cast<float>(sum)) {
        const double whole = std::floor(static_cast<double>(total) - sum);
        if (whole > static_cast<double>(INT_MAX - sum))
            QX_LOG(g_Warn) << "Reverse: refused total " << total << " ms past the longest track; no hold added\n";
        else
            hold = static_cast<int>(whole);
    }

    KeyframeTrack reversed(keyframes.back().value);
    if (hold >= 0)
        reversed.AddKeyframe(hold, keyframes.back().value, kLinear);
    // Each segment runs backwards over its own time toward the target
    // before it, the first one's back to the start value.
    for (size_t i = keyframes.size(); i-- > 0;) {
        const Keyframe& k = keyframes[i];
        const float target = i > 0 ? keyframes[i - 1].value : startValue;
        reversed.AddKeyframe(reversed.endTime + k.duration, target, Mirrored(k.type));
    }
    reversed.Reset();
    return reversed;
}
