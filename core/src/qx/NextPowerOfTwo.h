#pragma once

namespace qx {

// The smallest power of two equal to or above the value, for texture sizes.
// 0 gives 0, and values above 2^31 give 0: the result does not fit.
unsigned int NextPowerOfTwo(unsigned int value);

}  // namespace qx
