/*
 * Turns the device's roll and pitch into a camera tilt in radians and moves a fade weight toward
 * its target. Each update filters the roll, blends it with the previous tilt and scales the result
 * by how upright the device is, so both filteredRoll and tilt carry over into the next update.
 */
#include "zarn/cameras/HorizonTilt.h"

#include <algorithm>
#include <cmath>

#include "qx/log/Guard.h"
#include "zarn/cameras/IDeviceTilt.h"

namespace zarn {
namespace cameras {

namespace {

qx::log::LogBuffer g_Warn("Cameras/HorizonTilt/warn", &qx::log::warn, true, false);

constexpr double kPi = 3.14159265358979323846;
// After one second this share of the old filtered roll remains.
constexpr double kRollRemainingPerSecond = 0.0001;
constexpr double kRollShare = 0.3;
// 70 % of the previous tilt in degrees: 0.7 in single precision times
// 180 / pi.
constexpr double kPreviousTiltShareDegrees = 40.10704497613871;
constexpr double kUprightPitchDegrees = 90.0;

}  // namespace

HorizonTilt::HorizonTilt() : tilt(0.0f), filteredRoll(0.0f), weight(0.0f), targetWeight(0.0f), weightRate(0.0f) {}

void HorizonTilt::SetTargetWeight(float target, float rate)
{
    QX_FAIL_NOT_FINITE(g_Warn, target, rate);
    QX_FAIL_COND(rate < 0.0f, g_Warn, rate << " per second");
    targetWeight = target;
    weightRate = rate;
}

void HorizonTilt::Update(qx::Timestep step)
{
    QX_FAIL_COND(step.GetMilliseconds() < 0, g_Warn, step.GetMilliseconds() << " ms");
    const float dt = step.GetSeconds();
    const float change = weightRate * dt;
    if (weight < targetWeight)
        weight = std::min(weight + change, targetWeight);
    else if (weight > targetWeight)
        weight = std::max(weight - change, targetWeight);

    const float roll = m_Device ? m_Device->GetRoll() : 0.0f;
    const float pitch = m_Device ? m_Device->GetPitch() : 0.0f;
    QX_FAIL_NOT_FINITE(g_Warn, roll, pitch);

    // The share taken depends on the step, so a held roll is approached at the same pace at any
    // frame rate: at 1/60 s about 14 % of the gap goes.
    filteredRoll += (roll - filteredRoll) * static_cast<float>(1.0 - std::pow(kRollRemainingPerSecond, dt));
    double c = kRollShare * filteredRoll + kPreviousTiltShareDegrees * tilt;
    while (c > 180.0)
        c -= 360.0 * std::max(c / 360.0, 1.0);
    while (c < -180.0)
        c += 360.0 * std::max(-c / 360.0, 1.0);
    double e = pitch / kUprightPitchDegrees;
    // Past upright the factor falls again: 120 degrees gives 1.33, then 0.67. It also scales the
    // tilt fed back, so a held roll of 20 degrees settles at 20 upright but at about 4.6 with
    // pitch 45.
    if (e > 1.0)
        e = 2.0 - e;
    tilt = static_cast<float>(c * kPi / 180.0 * e);
}

}  // namespace cameras
}  // namespace zarn
