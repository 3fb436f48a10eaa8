#include "qx/NextPowerOfTwo.h"

namespace qx {

unsigned int NextPowerOfTwo(unsigned int value)
{
    // Smear the highest set bit of value - 1 into every bit below it, then
    // step up to the next power. Unsigned arithmetic wraps by definition,
    // which is what turns 0 and values above 2^31 into 0.
    value -= 1u;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    return value + 1u;
}

}  // namespace qx
