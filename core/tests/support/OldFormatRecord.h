#pragma once
// The little-endian bytes of one record of the older serialized format,
// written value by value at explicit offsets (the offsets the record's type
// declares for its fields). The record grows with zero bytes as needed.
//
//     OldFormatRecord r;
//     r.I32(0, -7).F32(4, 1.5f).U32(8, stringIndex);

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {
namespace testsupport {

class OldFormatRecord {
public:
    OldFormatRecord() = default;
    explicit OldFormatRecord(size_t size) : m_Bytes(size, 0) {}

    OldFormatRecord& U8(size_t offset, uint8_t value);
    OldFormatRecord& U16(size_t offset, uint16_t value);
    OldFormatRecord& U32(size_t offset, uint32_t value);
    OldFormatRecord& I32(size_t offset, int32_t value);
    OldFormatRecord& F32(size_t offset, float value);
    // Consecutive 32-bit values from offset on.
    OldFormatRecord& U32s(size_t offset, const std::vector<uint32_t>& values);
    OldFormatRecord& F32s(size_t offset, const std::vector<float>& values);
    // Pads with zeros (or cuts) to exactly size bytes.
    OldFormatRecord& Resize(size_t size);

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    size_t GetSize() const { return m_Bytes.size(); }

    static void AppendU32LE(std::vector<uint8_t>& out, uint32_t value);
    static void AppendU16LE(std::vector<uint8_t>& out, uint16_t value);

private:
    void InternalPut(size_t offset, uint64_t value, size_t bytes);

    std::vector<uint8_t> m_Bytes;
};

}  // namespace testsupport
}  // namespace qx
