#pragma once
// Byte-order helpers for binary formats. The engine's files are
// little-endian (".sb", ".m3g") except for IFF chunk headers and TrueType
// tables, which are big-endian. These functions decode and encode by shifts,
// so they give the same result on any host and never read unaligned words.
// Callers pass pointers to at least as many bytes as the width.

#include <cstdint>
#include <cstring>

namespace qx {
namespace stream {

inline uint16_t LoadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32LE(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadU64LE(const uint8_t* p)
{
    return static_cast<uint64_t>(LoadU32LE(p)) | (static_cast<uint64_t>(LoadU32LE(p + 4)) << 32);
}
inline uint16_t LoadU16BE(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t LoadU32BE(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
           static_cast<uint32_t>(p[3]);
}
inline uint64_t LoadU64BE(const uint8_t* p)
{
    return (static_cast<uint64_t>(LoadU32BE(p)) << 32) | static_cast<uint64_t>(LoadU32BE(p + 4));
}
inline int16_t LoadI16LE(const uint8_t* p) { return static_cast<int16_t>(LoadU16LE(p)); }
inline int32_t LoadI32LE(const uint8_t* p) { return static_cast<int32_t>(LoadU32LE(p)); }
inline int64_t LoadI64LE(const uint8_t* p) { return static_cast<int64_t>(LoadU64LE(p)); }
inline int16_t LoadI16BE(const uint8_t* p) { return static_cast<int16_t>(LoadU16BE(p)); }
inline int32_t LoadI32BE(const uint8_t* p) { return static_cast<int32_t>(LoadU32BE(p)); }
inline float LoadF32LE(const uint8_t* p)
{
    const uint32_t bits = LoadU32LE(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline double LoadF64LE(const uint8_t* p)
{
    const uint64_t bits = LoadU64LE(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
inline float LoadF32BE(const uint8_t* p)
{
    const uint32_t bits = LoadU32BE(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void StoreU16LE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32LE(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreU64LE(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreU16BE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void StoreU32BE(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void StoreF32LE(uint8_t* p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    StoreU32LE(p, bits);
}
inline void StoreF64LE(uint8_t* p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    StoreU64LE(p, bits);
}

}  // namespace stream
}  // namespace qx
