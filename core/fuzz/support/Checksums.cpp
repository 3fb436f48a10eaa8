/*
 * Recomputes the checksums inside a mutated file so that a reader gets past its integrity checks
 * to the parsing behind them. Each repair copies the input, walks the sections or chunks of one
 * format by their stored lengths, and writes fresh sums in place, so the size stays the same. A
 * length that runs past the end stops the walk and leaves the rest as it came. ReadRepaired ties
 * this together, giving a reader the raw input first and then the repaired copy.
 */
#include "fuzz/support/Checksums.h"

#include <algorithm>
#include <string>

#include "support/M3GBuilder.h"
#include "support/OldFormatWriter.h"
#include "support/SbBuilder.h"

namespace qx {
namespace fuzz {

namespace {

// Checks no bounds, like the three helpers after it: the caller makes sure that four bytes are
// there from at on.
uint32_t U32LE(const Seed& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

void PutU32LE(Seed& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t U32BE(const Seed& bytes, size_t at)
{
    return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]);
}

void PutU32BE(Seed& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The CRC-32 of PNG chunks (ISO 3309, reflected polynomial 0xedb88320).
uint32_t Crc32(const uint8_t* bytes, size_t count)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

Seed Copy(const uint8_t* data, size_t size)
{
    return size ? Seed(data, data + size) : Seed();
}

}  // namespace

Seed WithSbChecksums(const uint8_t* data, size_t size)
{
    // Identifier and version, then sections: id, content size, checksum,
    // content, padding to 4 bytes.
    Seed bytes = Copy(data, size);
    size_t at = 8;
    // Padding can carry at past the end, so it is compared first; the unsigned subtraction would
    // otherwise wrap to a huge number.
    while (at <= bytes.size() && bytes.size() - at >= 12) {
        const uint32_t length = U32LE(bytes, at + 4);
        if (length > bytes.size() - at - 12)
            break;
        PutU32LE(bytes, at + 8, support::SbBuilder::Fnv1(bytes.data() + at + 12, length));
        // A length of 5 gets 3 bytes of padding and moves at by 20; a length of 8 gets none,
        // thanks to the outer % 4.
        at += 12 + static_cast<size_t>(length) + (4 - length % 4) % 4;
    }
    return bytes;
}

Seed WithM3GChecksums(const uint8_t* data, size_t size)
{
    // A 12-byte identifier, then sections: compression, total length,
    // uncompressed length, objects, Adler-32 of all before it.
    Seed bytes = Copy(data, size);
    size_t at = 12;
    while (at <= bytes.size() && bytes.size() - at >= 13) {
        const uint32_t total = U32LE(bytes, at + 1);
        // The fields alone take 1 + 4 + 4 + 4 = 13 bytes. A smaller total could make total - 4
        // wrap, and a total of 0 would keep the loop in place for ever.
        if (total < 13 || total > bytes.size() - at)
            break;
        const std::string covered(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at + total - 4));
        PutU32LE(bytes, at + total - 4, testsupport::M3GBuilder::Adler32(covered));
        at += total;
    }
    return bytes;
}

Seed WithOldFormatChecksums(const uint8_t* data, size_t size)
{
    // A "FORM" group (id, big-endian size) of data chunks (id, big-endian
    // size, payload, a pad byte after an odd one); the master payload holds
    // magic and version (8 bytes), then the checksums of "STRT", "HEDR",
    // "ROOT", "RLC0" and "DATA" in that order.
    Seed bytes = Copy(data, size);
    if (bytes.size() < 8 || std::string(bytes.begin(), bytes.begin() + 4) != "FORM")
        return bytes;
    const char* const kSummed[] = {"STRT", "HEDR", "ROOT", "RLC0", "DATA"};
    // Zero can mean "not seen", as a master payload starts at 16 or later.
    size_t master = 0;
    uint32_t masterLength = 0;
    uint32_t sums[5] = {};
    bool present[5] = {};
    size_t at = 8;
    while (at <= bytes.size() && bytes.size() - at >= 8) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const uint32_t length = U32BE(bytes, at + 4);
        if (length > bytes.size() - at - 8)
            break;
        const Seed payload(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        if (id == "MSTR") {
            master = at + 8;
            masterLength = length;
        }
        // Sums are only gathered here and written after the walk, since the master chunk may come
        // before or after those it covers. Of chunks with the same id, the last one counts.
        for (int k = 0; k < 5; ++k) {
            if (id == kSummed[k]) {
                sums[k] = testsupport::OldFormatWriter::Fnv1(payload);
                present[k] = true;
            }
        }
        at += 8 + static_cast<size_t>(length) + length % 2;
    }
    // 28 is 8 bytes of magic and version plus five sums of 4; a shorter payload has no room for
    // them all.
    if (master == 0 || masterLength < 28)
        return bytes;
    for (int k = 0; k < 5; ++k) {
        // The slot of an absent chunk keeps the bytes it came with.
        if (present[k])
            PutU32LE(bytes, master + 8 + 4 * static_cast<size_t>(k), sums[k]);
    }
    return bytes;
}

Seed WithPngChecksums(const uint8_t* data, size_t size)
{
    // An 8-byte signature, then chunks: length (big-endian), type, data,
    // CRC-32 of type and data.
    Seed bytes = Copy(data, size);
    size_t at = 8;
    while (at <= bytes.size() && bytes.size() - at >= 12) {
        const uint32_t length = U32BE(bytes, at);
        if (length > bytes.size() - at - 12)
            break;
        // For a length of 13 the sum covers 17 bytes from the type on and is stored 21 bytes into
        // the chunk; the next chunk starts at 25.
        PutU32BE(bytes, at + 8 + length, Crc32(bytes.data() + at + 4, 4 + static_cast<size_t>(length)));
        at += 12 + static_cast<size_t>(length);
    }
    return bytes;
}

bool ReadRepaired(Reader read, Repair repair, const uint8_t* data, size_t size)
{
    const bool taken = read(data, size);
    const Seed repaired = repair(data, size);
    // An unchanged copy would only repeat the first run. The size test keeps a possibly null data
    // out of std::equal.
    if (repaired.size() == size && (size == 0 || std::equal(repaired.begin(), repaired.end(), data)))
        return taken;
    read(repaired.data(), repaired.size());
    // The answer is that of the raw input; the result of the repaired run is dropped.
    return taken;
}

}  // namespace fuzz
}  // namespace qx
