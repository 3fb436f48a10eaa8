#pragma once
// Colour checks on pixels of drawn frames, packed 0xRRGGBBAA as
// qx::MemoryFrameSink::Frame::PixelAt gives them.

#include <cstdint>
#include <cstdlib>

namespace zarntest {

// The channel at the shift: 24 red, 16 green, 8 blue, 0 alpha.
inline int Channel(uint32_t rgba, int shift)
{
    return static_cast<int>((rgba >> shift) & 0xFFu);
}

// Red, green and blue each within the tolerance; alpha is not compared.
inline bool Near(uint32_t expected, uint32_t got, int tolerance)
{
    for (int shift = 8; shift < 32; shift += 8) {
        if (std::abs(Channel(expected, shift) - Channel(got, shift)) > tolerance)
            return false;
    }
    return true;
}

}  // namespace zarntest
