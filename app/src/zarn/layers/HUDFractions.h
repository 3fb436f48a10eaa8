#pragma once
// Fractions as the HUD's gadget buttons and health bars use them: kept to
// 0..1 before they become colour bytes, so that a value out of range (a
// charge past full, a health past its maximum, a NaN) never wraps round.

#include <algorithm>
#include <cstdint>

namespace zarn {
namespace layers {

// 0..1; a NaN gives 0.
inline float ClampFraction(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return std::min(1.0f, value);
}

// The fraction kept to 0..1 as a byte, truncated.
inline uint8_t FractionToByte(float fraction)
{
    return static_cast<uint8_t>(ClampFraction(fraction) * 255.0f);
}

}  // namespace layers
}  // namespace zarn
