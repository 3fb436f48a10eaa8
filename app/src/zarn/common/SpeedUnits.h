#pragma once
// Speeds in the player's unit, km/h or mph, as the HUD, the race modes,
// the event descriptions and the career screens show them. The unit itself
// is the player's "UseKPH" option, which the callers read; these are the
// conversions only. Every product is taken in single precision and cut
// toward zero to a whole number; what a whole number cannot hold saturates
// and NaN (no reading) shows 0.

#include <cstdint>

namespace zarn {

struct SpeedUnits {
    static constexpr float kKphPerMetrePerSecond = 3.6f;
    static constexpr float kMphPerMetrePerSecond = 2.23693f;
    static constexpr float kKphPerMph = 1.609344f;
    // The string ids of the unit texts.
    static const wchar_t* const kKphStringID;  // "UI_KPH"
    static const wchar_t* const kMphStringID;  // "UI_MPH"

    static int32_t MetersPerSecToUnit(float metresPerSecond, bool kph);
    static int32_t MphToUnit(float milesPerHour, bool kph);
    static const wchar_t* GetUnitsStringID(bool kph) { return kph ? kKphStringID : kMphStringID; }
    // Cut toward zero, saturating; NaN gives 0.
    static int32_t ToWholeNumber(float value);
};

}  // namespace zarn
