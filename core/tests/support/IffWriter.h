#pragma once
// Builds IFF chunk bytes for tests and generated content, written straight
// from the chunk layout (id, optional "PROP" type, 32-bit big-endian size,
// body, pad byte after an odd body) and never through the engine's reader,
// so that reader and writer cannot share one mistake.
//
//     IffWriter w;
//     w.BeginGroup("FORM");
//     w.Data("ABCD", {1, 2, 3});
//     w.EndGroup();
//     std::vector<uint8_t> bytes = w.Bytes();
//
// Groups get their size patched in when they end: the sum of their
// children's padded bodies and headers. Corrupt variants are made either
// with the explicit-size calls or by editing the finished bytes
// (PatchU32BE, Truncated, FlipBit).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {
namespace testsupport {

class IffWriter {
public:
    using Bytes_t = std::vector<uint8_t>;

    // Opens a group chunk ("FORM", "LIST", "CAT " or any id for corrupt
    // variants); its size is written by the matching EndGroup.
    IffWriter& BeginGroup(const std::string& id);
    // Opens a "PROP" group whose four-character type follows the id.
    IffWriter& BeginProp(const std::string& type);
    // Closes the innermost open group. When declaredSize is not -1 it is
    // written in place of the measured size.
    IffWriter& EndGroup(int64_t declaredSize = -1);

    // A data chunk: id, size, body, and a zero pad byte when the body is odd.
    IffWriter& Data(const std::string& id, const Bytes_t& body);
    IffWriter& Data(const std::string& id, const std::string& body);
    // A data chunk whose size field says declaredSize (any 32-bit pattern)
    // while exactly `body` follows, without padding: for truncated or lying
    // headers.
    IffWriter& DataWithSize(const std::string& id, uint32_t declaredSize, const Bytes_t& body);
    // A filler chunk ("    ") with a body of `size` zero bytes and its pad.
    IffWriter& Filler(uint32_t size);
    // Bytes written as they are, with no header.
    IffWriter& Raw(const Bytes_t& bytes);

    // The bytes so far (open groups still carry a zero size).
    const Bytes_t& Bytes() const { return m_Bytes; }
    size_t GetOpenGroups() const { return m_Open.size(); }

    // Helpers for building payloads and corrupt variants.
    static void AppendU32BE(Bytes_t& out, uint32_t value);
    static void PatchU32BE(Bytes_t& bytes, size_t offset, uint32_t value);
    static Bytes_t Truncated(const Bytes_t& bytes, size_t length);
    static Bytes_t FlipBit(const Bytes_t& bytes, size_t offset, int bit);

private:
    void InternalId(const std::string& id);

    Bytes_t m_Bytes;
    // Offsets of the size fields of the open groups, innermost last.
    std::vector<size_t> m_Open;
};

}  // namespace testsupport
}  // namespace qx
