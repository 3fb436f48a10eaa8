/*
 * Turns distances into speed corrections in two independent ways. For racers, the difficulty
 * blends pairs of tuning values into limits, and a ramp between those limits gives a factor whose
 * sign depends on whether the target is ahead or behind. For police cars, the distance and the
 * target's speed first give a wanted speed, and its difference from the car's own speed then sets
 * the pedals.
 */
#include "zarn/car/ai/RubberBanding.h"

#include <cmath>

#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace car {

namespace {

// A difficulty outside 0 to 1 extrapolates: easy 2 and hard 6 give 4 at 0.5 and 8 at 1.5.
float Blend(float easy, float hard, float difficulty)
{
    return easy + difficulty * (hard - easy);
}

float Clamp01(float k)
{
    return k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
}

}  // namespace

float RampBetween(float value, float lo, float hi)
{
    const float span = hi - lo;
    // Equal ends (or ends tuned the wrong way round) make a step at hi.
    if (!(span > 0.0f))
        return value < hi ? 0.0f : 1.0f;
    return Clamp01((value - lo) / span);
}

RubberBandingController::RubberBandingController()
{
    SetDifficulty(0.0f);
}

// The blended limits are stored, so a later change to the tuning values has no effect until this
// is called again.
void RubberBandingController::SetDifficulty(float difficulty)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    m_Difficulty = difficulty;
    m_RelaxSpeedMin = Blend(tweaks.m_AIRubberbandingEasyRelaxSpeedMin, tweaks.m_AIRubberbandingHardRelaxSpeedMin, difficulty);
    m_RelaxSpeedMax = Blend(tweaks.m_AIRubberbandingEasyRelaxSpeedMax, tweaks.m_AIRubberbandingHardRelaxSpeedMax, difficulty);
    m_RelaxDistanceMin = Blend(tweaks.m_AIRubberbandingEasyRelaxDistMin, tweaks.m_AIRubberbandingHardRelaxDistMin, difficulty);
    m_RelaxDistanceMax = Blend(tweaks.m_AIRubberbandingEasyRelaxDistMax, tweaks.m_AIRubberbandingHardRelaxDistMax, difficulty);
    m_PanicSpeedMin = Blend(tweaks.m_AIRubberbandingEasyPanicSpeedMin, tweaks.m_AIRubberbandingHardPanicSpeedMin, difficulty);
    m_PanicSpeedMax = Blend(tweaks.m_AIRubberbandingEasyPanicSpeedMax, tweaks.m_AIRubberbandingHardPanicSpeedMax, difficulty);
    m_PanicDistanceMin = Blend(tweaks.m_AIRubberbandingEasyPanicDistMin, tweaks.m_AIRubberbandingHardPanicDistMin, difficulty);
    m_PanicDistanceMax = Blend(tweaks.m_AIRubberbandingEasyPanicDistMax, tweaks.m_AIRubberbandingHardPanicDistMax, difficulty);
}

float RubberBandingController::GetSpeedFactor(float distance) const
{
    // A NaN distance (a car with a broken position) changes nothing.
    if (std::isnan(distance))
        return 0.0f;
    const float a = std::fabs(distance);
    // Dead zone for a target close ahead. At its edge the factor jumps to m_PanicSpeedMin instead
    // of growing from 0.
    if (distance >= 0.0f && a < m_PanicDistanceMin)
        return 0.0f;
    if (distance > 0.0f) {
        const float k = RampBetween(a, m_PanicDistanceMin, m_PanicDistanceMax);
        return m_PanicSpeedMin + k * (m_PanicSpeedMax - m_PanicSpeedMin);
    }
    if (a < m_RelaxDistanceMin)
        return 0.0f;
    const float k = RampBetween(a, m_RelaxDistanceMin, m_RelaxDistanceMax);
    // With relax speeds 0.1 to 0.3 and distances 20 to 60, a target 40 m behind gives k 0.5 and a
    // factor of -0.2.
    return -(m_RelaxSpeedMin + k * (m_RelaxSpeedMax - m_RelaxSpeedMin));
}

CopAIRubberBanding::CopAIRubberBanding()
    : m_NearDistance(kNearDistanceMetres),
      m_FarAheadSpeedDrop(kFarAheadSpeedDropMetresPerSecond),
      m_AheadRamp(kAheadRampMetresPerSecond),
      m_FarBehindSpeedGain(kFarBehindSpeedGainMetresPerSecond),
      m_BehindRamp(kBehindRampMetresPerSecond),
      m_ThrottleCeiling(kThrottleCeiling)
{
}

void CopAIRubberBanding::CalculateInputs(float distance, float targetSpeed, bool targetBoosting, float ownSpeed,
                                         float& throttle, float& brake) const
{
    // The throttle available above full: a ceiling of 2 leaves 1.
    float boost = m_ThrottleCeiling - 1.0f;
    if (targetBoosting)
        boost *= debug::Tweaks::GetInstance()->m_AICopRubberBandingBoostingScale;

    const float a = std::fabs(distance);
    float wanted;
    // 0: no ramp, full pedal either way.
    float ramp = 0.0f;
    if (a >= m_NearDistance && distance <= 0.0f) {
        wanted = targetSpeed + m_FarBehindSpeedGain;
    } else if (a >= m_NearDistance) {
        // For a target at 30 m/s, 10 m ahead wants 25 through the ramp below, 20 to 300 m ahead
        // wants 20, and farther wants 0.
        wanted = distance > kStopAheadMetres ? 0.0f : targetSpeed - m_FarAheadSpeedDrop;
    } else {
        const float f = a / m_NearDistance;
        if (distance >= 0.0f) {
            ramp = m_AheadRamp;
            wanted = targetSpeed - f * ramp;
        } else {
            ramp = m_BehindRamp;
            wanted = targetSpeed + f * ramp;
        }
    }

    if (wanted < ownSpeed) {
        // 5 m/s too fast on a ramp of 10 gives half brake; outside the near distance the ramp is 0
        // and the brake is full.
        brake = ramp > 0.0f ? Clamp01((ownSpeed - wanted) / ramp) : 1.0f;
        throttle = 0.0f;
        return;
    }
    // Throttle never drops below 1 on this path, even at exactly the wanted speed; 5 m/s short on
    // a ramp of 10 with boost 1 gives 1.5.
    const float pedal = ramp > 0.0f ? Clamp01((wanted - ownSpeed) / ramp) : 1.0f;
    throttle = 1.0f + pedal * boost;
    brake = 0.0f;
}

}  // namespace car
}  // namespace zarn
