#pragma once
// The widget kit's log channel and the small conversions its layouts share.
// Internal to the kit.

#include <cmath>
#include <cstdint>
#include <limits>

#include "qx/log/LogBuffer.h"

namespace qx::ui {

// "ui/warn": widget input refused where it enters.
extern log::LogBuffer warn;

// A float position or size to int, truncated toward zero as every layout
// step is. Values past the int range (only a hostile size gets there) stop
// at its ends instead of overflowing; NaN gives 0.
inline int TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// An int64 result of int arithmetic kept to the int range.
inline int SaturateToInt(int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace qx::ui
