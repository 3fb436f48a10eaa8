#include "qx/serialization/Checksum.h"

namespace qx {
namespace serialization {
namespace binary {

void Checksum::Add(const void* bytes, int length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t h = m_Value;
    for (int i = 0; i < length; ++i)
        h = (h * kPrime) ^ p[i];
    m_Value = h;
}

}  // namespace binary
}  // namespace serialization
}  // namespace qx
