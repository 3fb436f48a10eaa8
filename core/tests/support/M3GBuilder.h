#pragma once
// Bytes of ".m3g" files for tests, written from the format tables and
// nothing else: the file identifier, sections (compression byte, total
// length, uncompressed length, object records, Adler-32 checksum) and
// object records (type byte, data length, data). Object data is written
// field by field with M3GRecord, little-endian, including the field groups
// that several types begin with.
//
//     M3GBuilder file;
//     file.AddHeader();
//     const uint32_t image = file.Add(10, M3GRecord().Object3D().U8(99).Bool(false).U32(1).U32(1)
//                                              .U32(0).U32(3).Bytes(std::string("\x01\x02\x03", 3)));
//     const std::string bytes = file.Build();

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace testsupport {

class M3GRecord {
public:
    using Parameter = std::pair<uint32_t, std::string>;

    M3GRecord& U8(uint32_t value);
    M3GRecord& I8(int32_t value) { return U8(static_cast<uint32_t>(value) & 0xFF); }
    M3GRecord& Bool(bool value) { return U8(value ? 1 : 0); }
    M3GRecord& U16(uint32_t value);
    M3GRecord& I16(int32_t value) { return U16(static_cast<uint32_t>(value) & 0xFFFF); }
    M3GRecord& U32(uint32_t value);
    M3GRecord& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    M3GRecord& F32(float value);
    M3GRecord& Floats(std::initializer_list<float> values);
    // An object index (0 is "no object").
    M3GRecord& Ref(uint32_t index) { return U32(index); }
    M3GRecord& Bytes(const std::string& bytes);

    // Object3D fields: user id, animation tracks, user parameters.
    M3GRecord& Object3D(uint32_t userID = 0, const std::vector<uint32_t>& tracks = {},
                        const std::vector<Parameter>& parameters = {});
    // The name parameter (id 0) as UTF-8.
    static Parameter Name(const std::string& utf8) { return Parameter(0, utf8); }
    // Transformable fields after Object3D: neither a component nor a
    // general transform.
    M3GRecord& NoTransform() { return Bool(false).Bool(false); }
    // Node fields after the transformable ones.
    M3GRecord& NodeFields(bool rendering = true, bool picking = true, uint32_t alpha = 255,
                          uint32_t scope = 0xFFFFFFFFu, uint32_t hasAnimationGroup = 0);

    const std::string& Data() const { return m_Data; }

private:
    std::string m_Data;
};

class M3GBuilder {
public:
    enum Identifier {
        kStandard,   // the JSR 184 identifier, version 1
        kQX,         // "QX-M3G", version 1
        kQX2,        // "QX2M3G", version 2
    };

    explicit M3GBuilder(Identifier identifier = kStandard);

    static std::string IdentifierBytes(Identifier identifier);
    // The Adler-32 sum the sections carry.
    static uint32_t Adler32(const std::string& bytes);

    // Appends a record to the current section (a first section is opened
    // when there is none) and returns its object index (1 for the first
    // record of the file).
    uint32_t Add(uint8_t type, const M3GRecord& data);
    // A record whose declared length differs from its data.
    uint32_t AddWithLength(uint8_t type, const M3GRecord& data, uint32_t declaredLength);
    // The header object (type 0): version 1.0, no external references,
    // sizes 0, an authoring text.
    uint32_t AddHeader(const std::string& authoring = "tests");
    // Starts a new section with the given compression scheme.
    void NewSection(uint8_t compression = 0);

    std::string Build() const;

private:
    struct Section {
        uint8_t compression;
        std::string records;
    };

    Identifier m_Identifier;
    std::vector<Section> m_Sections;
    uint32_t m_NextIndex;
};

}  // namespace testsupport
}  // namespace qx
