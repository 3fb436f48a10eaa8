#pragma once
// Builds ".sb" images byte by byte from the format tables, without the
// database's own writer, so that reader tests cannot share a mistake with
// it. Sections can carry deliberate faults (a flipped checksum bit, a size
// larger than the file, missing final padding).
//
//   SbBuilder::Writer data;
//   data.U16(1).U16(16).U16(3).U16(10).U16(12).U16(0).F32(1.5f);
//   auto bytes = SbBuilder().Section("OHDR", SbBuilder::Header(1, 0)).Section("DATA", data.Bytes()).Build();

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace support {

class SbBuilder {
public:
    using Bytes = std::vector<uint8_t>;

    // Little-endian content writer.
    class Writer {
    public:
        Writer& U8(uint8_t v);
        Writer& U16(uint16_t v);
        Writer& U32(uint32_t v);
        Writer& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
        Writer& U64(uint64_t v);
        Writer& F32(float v);
        Writer& F64(double v);
        Writer& Raw(const Bytes& bytes);
        Writer& Text(const std::string& bytes);
        // count copies of a byte.
        Writer& Fill(size_t count, uint8_t byte = 0);
        size_t Size() const { return m_Bytes.size(); }
        const Bytes& GetBytes() const { return m_Bytes; }

    private:
        Bytes m_Bytes;
    };

    struct Fault {
        bool flipChecksumBit = false;  // bit 0 of the stored checksum
        int64_t sizeDelta = 0;         // added to the stored size
        bool omitPadding = false;      // no zero bytes after the content
    };

    SbBuilder& Identifier(const std::string& four);
    SbBuilder& Version(uint32_t version);
    // A section with its true size, checksum and padding.
    SbBuilder& Section(const std::string& id, const Bytes& content) { return Section(id, content, Fault()); }
    SbBuilder& Section(const std::string& id, const Bytes& content, const Fault& fault);
    Bytes Build() const;

    // 32-bit FNV-1: multiply by 16777619, then xor each byte.
    static uint32_t Fnv1(const uint8_t* bytes, size_t count);
    static uint32_t Fnv1(const Bytes& bytes) { return Fnv1(bytes.data(), bytes.size()); }

    // Record and table contents.
    static Bytes StructRecord(uint16_t name, uint16_t firstField, uint16_t fieldCount);
    static Bytes FieldRecord(uint16_t name, uint16_t kind, uint16_t offset, uint16_t typeIndex);
    static Bytes HeaderRecord(uint32_t kind, uint32_t dataOffset);
    // count, then each entry as length and bytes (given as UTF-8 already).
    static Bytes Strings(const std::vector<std::string>& entries);
    // A table whose stored count differs from the entries given.
    static Bytes StringsClaiming(uint32_t count, const std::vector<std::string>& entries);
    static Bytes Concat(const std::vector<Bytes>& parts);

    // Splits a whole file into its sections' contents by identifier, in
    // file order; the reading side of the round-trip tests. Returns false for
    // a file that does not follow the layout.
    struct ParsedSection {
        std::string id;
        uint32_t checksum;
        Bytes content;
    };
    static bool Split(const Bytes& file, uint32_t& version, std::vector<ParsedSection>& sections);

private:
    std::string m_Identifier = "SBIN";
    uint32_t m_Version = 2;
    Bytes m_Sections;
};

}  // namespace support
