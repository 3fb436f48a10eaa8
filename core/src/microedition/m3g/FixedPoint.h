#pragma once
// 16.16 fixed-point values of the compositing state, kept as they were
// tuned: floats are scaled by 65536 and truncated toward zero.

#include <cmath>
#include <cstdint>
#include <limits>

namespace m3g {

constexpr float kFixedOne = 65536.0f;

// The 16.16 value of a float. NaN gives 0 and values beyond the 32-bit range
// are held at its ends, where a plain conversion would be undefined.
inline int32_t FloatToFixed(float value)
{
    if (std::isnan(value))
        return 0;
    const double scaled = static_cast<double>(value) * kFixedOne;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

inline float FixedToFloat(int32_t fixed)
{
    return static_cast<float>(fixed) * (1.0f / kFixedOne);
}

}  // namespace m3g
