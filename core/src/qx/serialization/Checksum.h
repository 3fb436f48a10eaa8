#pragma once
// Running 32-bit FNV-1 (multiply, then xor: not FNV-1a) over section contents.

#include <cstdint>

namespace qx {
namespace serialization {
namespace binary {

class Checksum {
public:
    static constexpr uint32_t kOffsetBasis = 0x811C9DC5u;
    static constexpr uint32_t kPrime = 0x01000193u;

    Checksum() : m_Value(kOffsetBasis) {}

    void Add(const void* bytes, int length);
    uint32_t GetValue() const { return m_Value; }

private:
    uint32_t m_Value;
};

}  // namespace binary
}  // namespace serialization
}  // namespace qx
