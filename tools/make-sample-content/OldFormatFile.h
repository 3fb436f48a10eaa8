#pragma once
// Writes the little of the older serialized format that sample content
// needs: records of named fields (scalars, strings, float arrays
// and arrays of earlier records) and one root, in a "FORM" of the chunks
// "MSTR" (magic, version 1.0, checksums of the other five), "STRT", "HEDR",
// "RLC0" (no relocations), "DATA" and "ROOT". The engine only reads this
// format; this writer lives with the tool that makes its files.
//
//     OldFormatFile file;
//     uint32_t leaf = file.Add("Keyframe", {{"Time", OldFormatFile::U32(0)}});
//     uint32_t root = file.Add("Root", {{"Children", OldFormatFile::Records({leaf})}});
//     file.SetRoot("root", root);
//     std::string bytes = file.Build();

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace samplecontent {

class OldFormatFile {
public:
    struct Value {
        uint32_t fieldType;
        uint32_t primitiveType;
        uint32_t bits;              // a scalar as stored
        std::string text;           // a string's text
        std::vector<uint32_t> elements;  // an array's 32-bit elements
    };
    using Fields = std::vector<std::pair<std::string, Value>>;

    static Value U32(uint32_t value);
    // Kept in a 4-byte slot like every scalar; readers take its low 2 bytes.
    static Value U16(uint16_t value);
    static Value I32(int32_t value);
    static Value F32(float value);
    static Value Bool(bool value);
    static Value Text(const std::string& utf8);
    static Value F32s(const std::vector<float>& values);
    // Indices returned by Add.
    static Value Records(const std::vector<uint32_t>& records);

    // A record of the type name with the fields in order; its index for
    // later records and the root.
    uint32_t Add(const std::string& typeName, const Fields& fields);
    void SetRoot(const std::string& name, uint32_t record);

    std::string Build() const;

private:
    struct Type {
        uint32_t name;
        uint32_t dataBase;
        std::vector<uint32_t> fieldWords;  // name, field type, primitive type, offset per field
    };
    struct Entry {
        uint32_t type, offset, size;
    };

    uint32_t InternalString(const std::string& utf8);
    uint32_t InternalType(const std::string& typeName, const Fields& fields, uint32_t dataBase);

    std::vector<std::string> m_Strings;  // entry i has index i + 1
    std::vector<Type> m_Types;
    std::vector<Entry> m_Entries;
    std::string m_Blob;
    uint32_t m_RootName = 0;
    uint32_t m_Root = 0;
};

}  // namespace samplecontent
