#include "qx/serialization/Checksum.h"

#include <cstring>

namespace qx {
namespace serialization {
namespace binary {

void Checksum::Add(const void* bytes, int length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t h = m_Value;
    int i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Sections are megabytes: eight bytes are read at a time (one access
    // for the memory checkers, where each byte would be one) and taken
    // from the lowest, the first in memory, up.
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        for (int k = 0; k < 8; ++k, word >>= 8)
            h = (h * kPrime) ^ static_cast<uint8_t>(word);
    }
#endif
    for (; i < length; ++i)
        h = (h * kPrime) ^ p[i];
    m_Value = h;
}

}  // namespace binary
}  // namespace serialization
}  // namespace qx
