/*
 * Decodes fixed-size little-endian numbers from a borrowed stream. Each typed read fetches its
 * bytes into a local buffer through InternalReadExact and assigns the caller's value only once
 * that has succeeded. Reads follow one another at the source's own position, so they must be made
 * in the order the fields were written.
 */
#include "qx/DataInputStream.h"

#include "qx/StreamUtils.h"

namespace qx {

bool DataInputStream::InternalReadExact(uint8_t* bytes, int count)
{
    return ReadExact(*m_Source, bytes, count);
}

bool DataInputStream::ReadUInt8(uint8_t& value)
{
    uint8_t b[1];
    if (!InternalReadExact(b, 1)) return false;
    value = b[0];
    return true;
}

bool DataInputStream::ReadInt8(int8_t& value)
{
    uint8_t b[1];
    if (!InternalReadExact(b, 1)) return false;
    // Reinterprets the byte as two's complement: 0xFF becomes -1.
    value = static_cast<int8_t>(b[0]);
    return true;
}

bool DataInputStream::ReadUInt16(uint16_t& value)
{
    uint8_t b[2];
    if (!InternalReadExact(b, 2)) return false;
    // The low byte comes first: 0x34 0x12 gives 0x1234.
    value = stream::LoadU16LE(b);
    return true;
}

bool DataInputStream::ReadInt16(int16_t& value)
{
    uint8_t b[2];
    if (!InternalReadExact(b, 2)) return false;
    value = stream::LoadI16LE(b);
    return true;
}

bool DataInputStream::ReadUInt32(uint32_t& value)
{
    uint8_t b[4];
    if (!InternalReadExact(b, 4)) return false;
    value = stream::LoadU32LE(b);
    return true;
}

bool DataInputStream::ReadInt32(int32_t& value)
{
    uint8_t b[4];
    if (!InternalReadExact(b, 4)) return false;
    value = stream::LoadI32LE(b);
    return true;
}

bool DataInputStream::ReadUInt64(uint64_t& value)
{
    uint8_t b[8];
    if (!InternalReadExact(b, 8)) return false;
    // All eight bytes come from one exact read, so a value cut after its low half is refused
    // whole.
    value = stream::LoadU64LE(b);
    return true;
}

bool DataInputStream::ReadInt64(int64_t& value)
{
    uint8_t b[8];
    if (!InternalReadExact(b, 8)) return false;
    value = stream::LoadI64LE(b);
    return true;
}

bool DataInputStream::ReadFloat(float& value)
{
    uint8_t b[4];
    if (!InternalReadExact(b, 4)) return false;
    // The four bytes are the float's bit pattern, not an integer to convert: 00 00 80 3F gives
    // 1.0.
    value = stream::LoadF32LE(b);
    return true;
}

bool DataInputStream::ReadDouble(double& value)
{
    uint8_t b[8];
    if (!InternalReadExact(b, 8)) return false;
    value = stream::LoadF64LE(b);
    return true;
}

}  // namespace qx
