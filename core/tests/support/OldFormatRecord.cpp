/*
 * Stores values lowest byte first at offsets chosen by the caller. The setters all end in
 * InternalPut, which grows the buffer on demand, so fields may be written in any order and a later
 * write over the same bytes wins. The two append functions are separate: they add to the end of a
 * vector the caller owns.
 */
#include "support/OldFormatRecord.h"

#include <cstring>

namespace qx {
namespace testsupport {

void OldFormatRecord::InternalPut(size_t offset, uint64_t value, size_t bytes)
{
    // Grows but does not shrink: a 4-byte value at offset 8 of an empty record makes it 12 bytes
    // long, the first eight zero.
    if (m_Bytes.size() < offset + bytes)
        m_Bytes.resize(offset + bytes, 0);
    for (size_t i = 0; i < bytes; ++i)
        m_Bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

OldFormatRecord& OldFormatRecord::U8(size_t offset, uint8_t value)
{
    InternalPut(offset, value, 1);
    return *this;
}

OldFormatRecord& OldFormatRecord::U16(size_t offset, uint16_t value)
{
    InternalPut(offset, value, 2);
    return *this;
}

OldFormatRecord& OldFormatRecord::U32(size_t offset, uint32_t value)
{
    InternalPut(offset, value, 4);
    return *this;
}

OldFormatRecord& OldFormatRecord::I32(size_t offset, int32_t value)
{
    // The cast keeps the two's complement bits, so -7 is stored as F9 FF FF FF.
    InternalPut(offset, static_cast<uint32_t>(value), 4);
    return *this;
}

OldFormatRecord& OldFormatRecord::F32(size_t offset, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    InternalPut(offset, bits, 4);
    return *this;
}

OldFormatRecord& OldFormatRecord::U32s(size_t offset, const std::vector<uint32_t>& values)
{
    // Value i lands at offset + 4 * i. An empty list writes nothing and does not grow the record.
    for (size_t i = 0; i < values.size(); ++i)
        U32(offset + 4 * i, values[i]);
    return *this;
}

OldFormatRecord& OldFormatRecord::F32s(size_t offset, const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        F32(offset + 4 * i, values[i]);
    return *this;
}

OldFormatRecord& OldFormatRecord::Resize(size_t size)
{
    m_Bytes.resize(size, 0);
    return *this;
}

void OldFormatRecord::AppendU32LE(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void OldFormatRecord::AppendU16LE(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace testsupport
}  // namespace qx
