/*
 * Turns a segment's elapsed time into a value: GetValue makes a fraction of elapsed and duration,
 * GetEasedFraction bends and clamps it, and the virtual Interp blends from and to by it.
 * SetTargetValue starts the next segment from wherever GetValue stands. Nothing here advances
 * elapsed; the owner does.
 */
#include "general/animation/Interpolator.h"

#include <cmath>

#include "qx/log/Guard.h"

namespace {

qx::log::LogBuffer g_Warn("animation/Interpolator/warn", &qx::log::warn, true, false);

constexpr double kPi = 3.141592653589793;

// The cosine's argument of both pulses: 2t in float, widened, times pi in
// double, rounded back to float.
float PulseAngle(float t)
{
    return static_cast<float>(static_cast<double>(2.0f * t) * kPi);
}

}  // namespace

float GetEasedFraction(InterpolationType type, float t)
{
    float e;
    switch (type) {
    case kSmoothstep:
        e = (3.0f - 2.0f * t) * t * t;
        break;
    case kQuadraticIn:
        e = t * t;
        break;
    case kCubicIn:
        e = t * t * t;
        break;
    case kQuadraticOut:
        e = 1.0f - (1.0f - t) * (1.0f - t);
        break;
    case kCubicOut:
        e = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        break;
    case kCosinePulse:
    case kRepeatingCosinePulse:
        // At t 0.25 the angle is pi/2 and the fraction 0.5; at t 1.5 it is 3 pi and the fraction
        // 0, as at t 0.5.
        e = (std::cos(PulseAngle(t)) + 1.0f) * 0.5f;
        break;
    case kLinear:
    default:
        e = t;
        break;
    }
    if (e < 0.0f)
        return 0.0f;
    if (e > 1.0f)
        return 1.0f;
    return e;
}

template <class T>
T InterpolatorBase<T>::GetValue() const
{
    // Tests equality, not "at or past", so a repeating pulse can run on beyond its duration. Other
    // types must be held there: quadratic out at t 2 would give 0, the start value again. The zero
    // test also prevents a division by zero.
    if (elapsed == duration || duration == 0)
        return to;
    const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
    return Interp(GetEasedFraction(type, t));
}

template <class T>
T Interpolator<T>::Interp(float t) const
{
    return this->from + t * (this->to - this->from);
}

template <class T>
void Interpolator<T>::SetTargetValue(const T& value, int newDuration, InterpolationType newType)
{
    QX_FAIL_NOT_FINITE(g_Warn, value);
    QX_FAIL_COND(newDuration < 0, g_Warn, newDuration << " ms");
    if (value == this->to)
        return;
    // Must come before the writes below, since GetValue reads the old segment's fields. Halfway
    // through a linear 0 to 1, the new segment starts at 0.5.
    this->from = this->GetValue();
    this->to = value;
    this->elapsed = 0;
    this->duration = newDuration;
    this->type = newType;
}

template <>
qx::Color Interpolator<qx::Color>::Interp(float t) const
{
    return qx::Color::Interpolate(this->from, this->to, t);
}

template <>
void Interpolator<qx::Color>::SetTargetValue(const qx::Color& value, int newDuration, InterpolationType newType)
{
    QX_FAIL_COND(newDuration < 0, g_Warn, newDuration << " ms");
    if (value.GetARGB() == this->to.GetARGB())
        return;
    this->from = this->GetValue();
    this->to = value;
    this->elapsed = 0;
    this->duration = newDuration;
    this->type = newType;
}

// The template bodies live only in this file, so another value type needs its own instantiations
// here.
template class InterpolatorBase<float>;
template class Interpolator<float>;
template class InterpolatorBase<qx::Color>;
template class Interpolator<qx::Color>;
