#include "zarn/common/SpeedUnits.h"

namespace zarn {

const wchar_t* const SpeedUnits::kKphStringID = L"UI_KPH";
const wchar_t* const SpeedUnits::kMphStringID = L"UI_MPH";

int32_t SpeedUnits::ToWholeNumber(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t SpeedUnits::MetersPerSecToUnit(float metresPerSecond, bool kph)
{
    // One product from metres per second, not through miles per hour: the
    // two factors in a row land below whole numbers that one does not.
    const float factor = kph ? kKphPerMetrePerSecond : kMphPerMetrePerSecond;
    return ToWholeNumber(metresPerSecond * factor);
}

int32_t SpeedUnits::MphToUnit(float milesPerHour, bool kph)
{
    return ToWholeNumber(kph ? milesPerHour * kKphPerMph : milesPerHour);
}

}  // namespace zarn
