#pragma once
// Element copies between plain buffers.

#include <cstdint>

namespace midp {

class System {
public:
    // Copies count elements from source[sourceIndex] to
    // destination[destinationIndex], first element first; a count below 1
    // copies nothing. Buffers must be distinct and large enough.
    static void Arraycopy(const uint16_t* source, int32_t sourceIndex, uint16_t* destination,
                          int32_t destinationIndex, int32_t count);
    static void Arraycopy(const float* source, int32_t sourceIndex, float* destination,
                          int32_t destinationIndex, int32_t count);
};

}  // namespace midp
