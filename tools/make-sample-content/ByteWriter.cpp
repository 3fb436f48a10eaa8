/*
 * Appends numbers to a string one byte at a time: the wider writers shift or mask the value down
 * to PutU8, so the byte order does not depend on the machine running the tool.
 */
#include "ByteWriter.h"

#include <cstring>

namespace samplecontent {

void PutU8(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFFu));
}

void PutU16(std::string& out, uint32_t value)
{
    PutU8(out, value);
    PutU8(out, value >> 8);
}

void PutU32(std::string& out, uint32_t value)
{
    PutU16(out, value & 0xFFFFu);
    PutU16(out, value >> 16);
}

void PutU32BE(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        PutU8(out, value >> shift);
}

void PutF32(std::string& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

}  // namespace samplecontent
