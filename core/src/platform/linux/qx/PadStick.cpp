/*
 * Turns a raw stick axis into a signed share: FromAxis scales the integer, then Share cuts out the
 * dead zone and bends the rest.
 */
#include "platform/linux/qx/PadStick.h"

#include <algorithm>
#include <cmath>

namespace qx {

bool PadStick::IsValid(const Settings& settings)
{
    return std::isfinite(settings.deadZone) && settings.deadZone >= 0.0 && settings.deadZone <= kMaxDeadZone &&
           std::isfinite(settings.curve) && settings.curve >= kMinCurve && settings.curve <= kMaxCurve;
}

double PadStick::Share(double value, const Settings& settings)
{
    if (!std::isfinite(value) || !IsValid(settings))
        return 0.0;
    const double travel = std::min(std::fabs(value), 1.0);
    if (travel <= settings.deadZone)
        return 0.0;
    // With the defaults, a travel of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, bent to about 0.33.
    // IsValid caps the dead zone at 0.9, so the divisor cannot reach 0.
    const double share = std::pow((travel - settings.deadZone) / (1.0 - settings.deadZone), settings.curve);
    return std::copysign(std::min(share, 1.0), value);
}

double PadStick::FromAxis(int value)
{
    // -32768 / 32767 falls just below -1, hence the clamp.
    return std::clamp(static_cast<double>(value) / 32767.0, -1.0, 1.0);
}

}  // namespace qx
