/*
 * Decodes fixed-width integers and floats stored most significant byte first. Each typed read
 * fills a local array of the value's exact width through InternalReadExact, which draws on
 * m_Source, and then has a big-endian loader turn the bytes into the value. The caller's variable
 * is assigned only after the whole read succeeded, so it keeps its old value when false comes
 * back.
 */
#include "qx/DataInputStreamSwapEndian.h"

#include "qx/StreamUtils.h"

namespace qx {

bool DataInputStreamSwapEndian::InternalReadExact(uint8_t* bytes, int count)
{
    return ReadExact(*m_Source, bytes, count);
}

bool DataInputStreamSwapEndian::ReadUInt8(uint8_t& value)
{
    uint8_t b[1];
    if (!InternalReadExact(b, 1)) return false;
    value = b[0];
    return true;
}

bool DataInputStreamSwapEndian::ReadInt8(int8_t& value)
{
    uint8_t b[1];
    if (!InternalReadExact(b, 1)) return false;
    // The cast keeps the bit pattern: byte 0xFF becomes -1.
    value = static_cast<int8_t>(b[0]);
    return true;
}

bool DataInputStreamSwapEndian::ReadUInt16(uint16_t& value)
{
    uint8_t b[2];
    if (!InternalReadExact(b, 2)) return false;
    // The first byte is the high one: 0x12 then 0x34 gives 0x1234.
    value = stream::LoadU16BE(b);
    return true;
}

bool DataInputStreamSwapEndian::ReadInt16(int16_t& value)
{
    uint8_t b[2];
    if (!InternalReadExact(b, 2)) return false;
    value = stream::LoadI16BE(b);
    return true;
}

bool DataInputStreamSwapEndian::ReadUInt32(uint32_t& value)
{
    uint8_t b[4];
    if (!InternalReadExact(b, 4)) return false;
    value = stream::LoadU32BE(b);
    return true;
}

bool DataInputStreamSwapEndian::ReadInt32(int32_t& value)
{
    uint8_t b[4];
    if (!InternalReadExact(b, 4)) return false;
    value = stream::LoadI32BE(b);
    return true;
}

bool DataInputStreamSwapEndian::ReadUInt64(uint64_t& value)
{
    uint8_t b[8];
    if (!InternalReadExact(b, 8)) return false;
    value = stream::LoadU64BE(b);
    return true;
}

bool DataInputStreamSwapEndian::ReadFloat(float& value)
{
    uint8_t b[4];
    if (!InternalReadExact(b, 4)) return false;
    value = stream::LoadF32BE(b);
    return true;
}

}  // namespace qx
