/*
 * Converts ints by shifting, so the byte layout is the same on every machine.
 */
#include "microedition/nio/BigEndianByteOrder.h"

#include <cstdint>

namespace nio {

void BigEndianByteOrder::PutInt(signed char* dst, int value) const
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        dst[i] = static_cast<signed char>((v >> (8 * (3 - i))) & 0xFFu);
}

int BigEndianByteOrder::GetInt(signed char const* src) const
{
    uint32_t v = 0;
    // Without the unsigned char cast, a negative byte would sign-extend over the higher bytes.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(src[i])) << (8 * (3 - i));
    return static_cast<int>(v);
}

}  // namespace nio
