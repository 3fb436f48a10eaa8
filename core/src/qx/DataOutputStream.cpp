/*
 * Encodes values low byte first into small local arrays and passes them to WriteBytes, whose loop
 * feeds m_Sink. Bytes the sink took before a failure stay there; nothing is rolled back.
 */
#include "qx/DataOutputStream.h"

#include "qx/StreamUtils.h"

namespace qx {

bool DataOutputStream::WriteBytes(const void* bytes, int count)
{
    if (count < 0)
        return false;
    // Nothing to write counts as success, and bytes is not looked at.
    if (count == 0)
        return true;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    int total = 0;
    // The sink may take less than it was offered: with count 8 and a first put of 5, the next call
    // offers the 3 bytes from p + 5.
    while (total < count) {
        const int put = m_Sink->Write(p + total, count - total);
        // Zero ends the loop too, since a sink that takes nothing would keep it spinning.
        if (put <= 0)
            return false;
        total += put;
    }
    return true;
}

bool DataOutputStream::WriteUInt8(uint8_t value)
{
    return WriteBytes(&value, 1);
}

bool DataOutputStream::WriteInt8(int8_t value)
{
    const uint8_t b = static_cast<uint8_t>(value);
    return WriteBytes(&b, 1);
}

bool DataOutputStream::WriteUInt16(uint16_t value)
{
    uint8_t b[2];
    stream::StoreU16LE(b, value);
    return WriteBytes(b, 2);
}

bool DataOutputStream::WriteInt16(int16_t value)
{
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, written as FE FF.
    return WriteUInt16(static_cast<uint16_t>(value));
}

bool DataOutputStream::WriteUInt32(uint32_t value)
{
    uint8_t b[4];
    stream::StoreU32LE(b, value);
    return WriteBytes(b, 4);
}

bool DataOutputStream::WriteInt32(int32_t value)
{
    return WriteUInt32(static_cast<uint32_t>(value));
}

bool DataOutputStream::WriteUInt64(uint64_t value)
{
    uint8_t b[8];
    stream::StoreU64LE(b, value);
    return WriteBytes(b, 8);
}

bool DataOutputStream::WriteInt64(int64_t value)
{
    return WriteUInt64(static_cast<uint64_t>(value));
}

bool DataOutputStream::WriteFloat(float value)
{
    uint8_t b[4];
    stream::StoreF32LE(b, value);
    return WriteBytes(b, 4);
}

bool DataOutputStream::WriteDouble(double value)
{
    uint8_t b[8];
    stream::StoreF64LE(b, value);
    return WriteBytes(b, 8);
}

}  // namespace qx
