#pragma once
// One float animated through a list of keyframes, each moving the value to
// a target over a time in milliseconds with an easing: the pulse of a
// tapped button, the items of the radial menu flying in and out, parts of
// the career and store screens sliding and fading. A screen builds a track
// once, plays it, advances it with each frame's step, reads GetValue and
// asks IsFinished.
//
//     KeyframeTrack grow(1.0f);
//     grow.AddKeyframe(100, 1.2f, kQuadraticOut);
//     grow.AddKeyframe(250, 1.0f, kQuadraticIn);
//     grow.Play();
//     ...
//     grow.OnUpdate(step);
//     float scale = grow.GetValue();
//
// Time in a keyframe past its end is not carried into the next one, and a
// step moves on by at most one keyframe: the screens' timings were set on
// that pace.
//
// Game thread only (screen updates).

#include <vector>

#include "general/animation/Interpolator.h"
#include "qx/Timestep.h"

struct Keyframe {
    // Milliseconds from the previous keyframe's time.
    int duration;
    float value;
    InterpolationType type;
};

class KeyframeTrack {
public:
    KeyframeTrack();
    explicit KeyframeTrack(const float& start);

    // A keyframe reaching value at time (ms from the track's start).
    // Keyframes are added in increasing time; a negative time, one before
    // the last keyframe's, or a value that is not finite is refused with a
    // log line and the track is unchanged.
    void AddKeyframe(int time, const float& value, InterpolationType type);

    // Rewinds (as Reset) and plays. A track without keyframes has nothing
    // to play: refused with a log line.
    void Play();
    // Back to the start value with the first keyframe current; a playing
    // track plays again from its start and a stopped one stays stopped.
    // Refused with a log line for a track without keyframes.
    void Reset();
    // Makes keyframe index current and starts its tween; refused with a log
    // line for an index outside the keyframes.
    void SetCurrentKeyframe(int index);
    // Advances a playing track by the step's whole milliseconds; a negative
    // step is refused with a log line.
    void OnUpdate(const qx::Timestep& step);
    // The last keyframe's time has been exceeded; false without keyframes.
    bool IsFinished() const;

    // The track played backwards from its last target to its start value,
    // each keyframe's time and easing (mirrored) leading back to the target
    // before it, with a hold at the start when the track is shorter than
    // total (ms), so that reversed tracks of different lengths all end
    // after total. The reverse is rewound and not playing; this track is
    // not changed. A total that is not finite or is negative is refused
    // with a log line and no hold is added; a track without keyframes
    // gives an empty track at the same start value.
    KeyframeTrack Reverse(float total) const;

    // The current value; read after OnUpdate.
    float GetValue() const { return interpolator.GetValue(); }

    // The track's length in ms (the largest keyframe time).
    int GetEndTime() const { return endTime; }
    // Milliseconds spent in the current keyframe.
    int GetKeyframeTime() const { return keyframeTime; }
    float GetStartValue() const { return startValue; }
    bool IsPlaying() const { return playing; }
    // -1 until the track is first rewound.
    int GetCurrentKeyframe() const { return currentKeyframe; }
    const std::vector<Keyframe>& GetKeyframes() const { return keyframes; }
    const Interpolator<float>& GetInterpolator() const { return interpolator; }

private:
    int endTime = 0;
    int keyframeTime = 0;
    float startValue = 0.0f;
    Interpolator<float> interpolator;
    bool playing = false;
    std::vector<Keyframe> keyframes;
    int currentKeyframe = -1;
};
