#pragma once
// Builds files of the older read-only serialized format for tests, fixtures
// and generated sample content (particle effects, animation clip tables).
// The engine only reads this format; this writer follows the layout tables
// on its own: a "FORM" holding the data chunks "MSTR" (magic "BINX",
// version 1.0, FNV-1 checksums of the other five), "STRT", "HEDR", "RLC0",
// "DATA" and "ROOT", every payload little-endian.
//
//     OldFormatWriter w;
//     uint32_t type = w.AddType("emitter", 0, {{"Rate", 1, 11, 0}});
//     uint32_t rec = w.AddRecord(type, OldFormatRecord().F32(0, 30.0f).Bytes());
//     w.AddRoot("root", rec);
//     std::vector<uint8_t> file = w.Build();
//
// Names are interned into the string table on first use (index 0 stays the
// empty string). Options make the corrupt variants: chunks left out,
// payloads replaced, a wrong magic or version, a bit flipped after the
// checksums were taken.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qx {
namespace testsupport {

class OldFormatWriter {
public:
    using Bytes_t = std::vector<uint8_t>;

    static constexpr uint32_t kMagic = 0x584e4942;  // "BINX" read little-endian

    // One field record of a type, or an extra field of a relocation.
    struct Field {
        std::string name;
        uint32_t fieldType;
        uint32_t primitiveType;
        uint32_t offset;
    };

    // How a relocation changes one field of its type (flags bit 0: absent;
    // bit 1: newOffset follows; bit 2: newFieldType and newPrimitiveType
    // follow).
    struct FieldChange {
        uint8_t flags = 0;
        uint32_t newOffset = 0;
        uint32_t newFieldType = 0;
        uint32_t newPrimitiveType = 0;
    };

    struct Relocation {
        uint32_t type = 0;  // 1-based type index
        uint32_t dataBase = 0;
        std::vector<Field> extraFields;
        // One per field of the type, in the type's field order; written only
        // when the type exists and has fields.
        std::vector<FieldChange> changes;
    };

    struct Options {
        uint32_t magic = kMagic;
        uint16_t majorVersion = 1;
        uint16_t minorVersion = 0;
        // Chunks left out of the file ("RLC0", "STRT", ...).
        std::set<std::string> omit;
        // Payloads written in place of the built ones; the checksums follow
        // them. "MSTR" may be replaced too.
        std::map<std::string, Bytes_t> payloads;
        // After the checksums are taken, bit 0 of this byte of the named
        // payload is flipped.
        std::map<std::string, size_t> flipAfterChecksum;
    };

    // The string table index of the text, adding it when new; "" is 0.
    uint32_t String(const std::string& utf8);
    // Adds a table entry even when the text is already there.
    uint32_t AddStringEntry(const std::string& utf8);

    // A type record with registry id 0; "" for the name writes index 0.
    uint32_t AddType(const std::string& name, uint32_t dataBase, const std::vector<Field>& fields);
    // A type record naming a registered type.
    uint32_t AddRegisteredType(uint32_t registryId, uint32_t registeredVersion, const std::string& name,
                               uint32_t dataBase, const std::vector<Field>& fields);

    uint32_t AddRelocation(const Relocation& relocation);

    // Appends the bytes to the blob and an entry pointing at them.
    uint32_t AddRecord(uint32_t type, const Bytes_t& bytes, uint32_t relocation = 0);
    // An entry with any offset and size (shared or out-of-range slices).
    uint32_t AddRecordEntry(uint32_t type, uint32_t offset, uint32_t size, uint32_t relocation = 0);
    // Bytes appended to the blob without an entry; returns their offset.
    uint32_t AppendBlob(const Bytes_t& bytes);

    void AddRoot(const std::string& name, uint32_t record);

    // The payloads as the layout tables give them.
    Bytes_t StringTablePayload() const;
    Bytes_t HeaderPayload() const;
    Bytes_t RelocationPayload() const;
    Bytes_t DataPayload() const;
    Bytes_t RootPayload() const;
    // Magic, version and the checksums of the five given payloads.
    static Bytes_t MasterPayload(uint32_t magic, uint16_t major, uint16_t minor, const Bytes_t& strt,
                                 const Bytes_t& hedr, const Bytes_t& root, const Bytes_t& rlc0, const Bytes_t& data);

    // The whole file: one "FORM" chunk.
    Bytes_t Build() const { return Build(Options()); }
    Bytes_t Build(const Options& options) const;

    // 32-bit FNV-1: offset basis 0x811c9dc5, prime 16777619, multiply then
    // exclusive-or.
    static uint32_t Fnv1(const Bytes_t& bytes);

private:
    struct TypeRecord {
        uint32_t registryId;
        uint32_t registeredVersion;
        uint32_t name;
        uint32_t dataBase;
        std::vector<Field> fields;
    };
    struct RecordEntry {
        uint32_t type, offset, size, relocation;
    };
    struct RelocationRecord {
        Relocation relocation;
        // Field count of the relocated type when the relocation was added.
        size_t typeFieldCount;
    };

    static void AppendField(Bytes_t& out, uint32_t name, const Field& field);
    uint32_t InternalNameIndex(const std::string& name) const;

    std::vector<std::string> m_Strings;  // entry i has index i + 1
    std::vector<TypeRecord> m_Types;
    std::vector<RelocationRecord> m_Relocations;
    std::vector<RecordEntry> m_Records;
    Bytes_t m_Blob;
    std::vector<std::pair<std::string, uint32_t>> m_Roots;
    // Field names of relocations and roots are interned when added so that
    // the payload builders can stay const.
};

}  // namespace testsupport
}  // namespace qx
