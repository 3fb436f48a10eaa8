#pragma once
// The byte-level steps every binary file the sample content writes shares:
// unsigned values in little-endian order (and the one big-endian length the
// chunked format asks for), and 32-bit floats by their bits.

#include <cstdint>
#include <string>

namespace samplecontent {

// The low 8, 16 or 32 bits of `value`, least significant byte first.
void PutU8(std::string& out, uint32_t value);
void PutU16(std::string& out, uint32_t value);
void PutU32(std::string& out, uint32_t value);
// The 32 bits of `value`, most significant byte first.
void PutU32BE(std::string& out, uint32_t value);
// The float's bits, as PutU32 writes them.
void PutF32(std::string& out, float value);

}  // namespace samplecontent
