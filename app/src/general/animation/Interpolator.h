#pragma once
// The game's general tween of one value from a start to a target over a
// duration in milliseconds with one of eight easings. Keyframe tracks, the
// cameras and the minimap all hold one; its owner advances `elapsed` itself
// (holding it at `duration`, except for the repeating pulse) and reads
// GetValue.
//
//     Interpolator<float> fade(0.0f);
//     fade.SetTargetValue(1.0f, 300, kQuadraticOut);
//     fade.elapsed = 150;
//     float alpha = fade.GetValue();  // 0.75
//
// Game thread only, like its owners.

#include <cstdint>

#include "qx/Color.h"

// The easing toward a target; stored data and screens use the numbers. A
// fixed 32-bit base, so that any number read from data is a valid value
// (one outside the eight eases linearly).
enum InterpolationType : int32_t {
    kLinear = 0,
    kSmoothstep = 1,
    kQuadraticIn = 2,
    kCubicIn = 3,
    kQuadraticOut = 4,
    kCubicOut = 5,
    // Both pulses stand at the target at the start and at the end and touch
    // the start value at mid-time. Their cosine takes 2t widened to double,
    // times pi in double, rounded back to float (the data was tuned on that
    // rounding).
    kCosinePulse = 6,
    // Its owner lets `elapsed` run past `duration`, so the pulse repeats.
    kRepeatingCosinePulse = 7,
};

// The eased fraction of an interpolation type at t (0 at the start, 1 at
// the end; beyond 1 only for the repeating pulse), clamped to 0..1. A type
// outside the eight eases linearly.
float GetEasedFraction(InterpolationType type, float t);

template <class T>
class InterpolatorBase {
public:
    InterpolatorBase() = default;
    explicit InterpolatorBase(const T& value) : from(value), to(value) {}
    virtual ~InterpolatorBase() = default;

    // The value between from (fraction 0) and to (fraction 1).
    virtual T Interp(float t) const = 0;
    // Starts a new segment toward value; see Interpolator.
    virtual void SetTargetValue(const T& value, int newDuration, InterpolationType newType) = 0;

    // `to` once the segment is over (or has no duration), else the eased
    // value at elapsed / duration.
    T GetValue() const;

    // Owners set and advance these directly.
    InterpolationType type = kLinear;
    int elapsed = 0;  // ms
    int duration = 0;  // ms
    T from = T();
    T to = T();
};

template <class T>
class Interpolator : public InterpolatorBase<T> {
public:
    Interpolator() = default;
    explicit Interpolator(const T& value) : InterpolatorBase<T>(value) {}

    T Interp(float t) const override;
    // A value equal to the current target leaves the segment running; any
    // other starts a new one from the value it stands at now, finished or
    // not. A value that is not finite, or a negative duration, is refused
    // with a log line and nothing changes.
    void SetTargetValue(const T& value, int newDuration, InterpolationType newType) override;
};

// A colour blends per channel (qx::Color::Interpolate); two colours are the
// same target when their 32-bit values are equal. Every colour is a valid
// target.
template <>
qx::Color Interpolator<qx::Color>::Interp(float t) const;
template <>
void Interpolator<qx::Color>::SetTargetValue(const qx::Color& value, int newDuration, InterpolationType newType);

// Defined for float and qx::Color in Interpolator.cpp.
extern template class InterpolatorBase<float>;
extern template class Interpolator<float>;
extern template class InterpolatorBase<qx::Color>;
extern template class Interpolator<qx::Color>;
