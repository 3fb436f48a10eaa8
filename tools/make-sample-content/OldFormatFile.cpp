/*
 * Builds a chunked binary file of typed records in memory. Add lays out a record's bytes at once
 * and appends them to a shared blob, entering its strings and its type in tables that hand out
 * indices from 1, so that 0 is free to mean none. Build then turns the tables and the blob into
 * chunk payloads, checksums them and joins them under one outer chunk. A record names others by
 * the index Add returned, so children have to be added before their parents, and the root before
 * SetRoot.
 */
#include "OldFormatFile.h"

#include <cstring>

#include "ByteWriter.h"
#include "qx/serialization/Checksum.h"

namespace samplecontent {

namespace {

// Field kinds and primitive types of the format's type table.
constexpr uint32_t kScalar = 1, kArray = 3, kRecordArray = 4;
constexpr uint32_t kU16 = 4, kI32 = 5, kU32 = 6, kBool = 9, kF32 = 11, kString = 14;
constexpr uint32_t kMagic = 0x584e4942;  // "BINX" read little-endian
constexpr uint16_t kMajorVersion = 1;
constexpr uint16_t kMinorVersion = 0;
// A scalar takes 4 bytes, an array's offset and count 8.
constexpr uint32_t kScalarBytes = 4;
constexpr uint32_t kArrayBytes = 8;

uint32_t Checksum(const std::string& payload)
{
    qx::serialization::binary::Checksum sum;
    // The size is passed as an int, so a payload has to stay below 2 GiB.
    sum.Add(payload.data(), static_cast<int>(payload.size()));
    return sum.GetValue();
}

// id, big-endian size, payload, a pad byte after an odd payload.
void PutChunk(std::string& out, const char* id, const std::string& payload)
{
    out.append(id, 4);
    // The size leaves out the pad byte: a payload of 5 bytes is announced as 5 but takes 6 in the
    // file.
    PutU32BE(out, static_cast<uint32_t>(payload.size()));
    out += payload;
    if (payload.size() % 2 != 0)
        out.push_back('\0');
}

bool IsArray(const OldFormatFile::Value& value)
{
    // A string counts as a scalar here, because its slot holds a single string index; float arrays
    // and record arrays both take the 8-byte slot.
    return value.fieldType != kScalar;
}

}  // namespace

OldFormatFile::Value OldFormatFile::U32(uint32_t value)
{
    return {kScalar, kU32, value, {}, {}};
}

OldFormatFile::Value OldFormatFile::U16(uint16_t value)
{
    return {kScalar, kU16, value, {}, {}};
}

OldFormatFile::Value OldFormatFile::I32(int32_t value)
{
    // The cast keeps the two's complement bits, so -1 is stored as 0xFFFFFFFF.
    return {kScalar, kI32, static_cast<uint32_t>(value), {}, {}};
}

OldFormatFile::Value OldFormatFile::F32(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern, 0x3F800000 for 1.0f; a cast would turn the number itself into the
    // integer 1.
    std::memcpy(&bits, &value, sizeof bits);
    return {kScalar, kF32, bits, {}, {}};
}

OldFormatFile::Value OldFormatFile::Bool(bool value)
{
    return {kScalar, kBool, value ? 1u : 0u, {}, {}};
}

OldFormatFile::Value OldFormatFile::Text(const std::string& utf8)
{
    // The bits stay 0: this function is static and has no string table at hand, so Add looks up
    // the index when it writes the record.
    return {kScalar, kString, 0, utf8, {}};
}

OldFormatFile::Value OldFormatFile::F32s(const std::vector<float>& values)
{
    Value v{kArray, kF32, 0, {}, {}};
    for (float f : values)
        v.elements.push_back(F32(f).bits);
    return v;
}

OldFormatFile::Value OldFormatFile::Records(const std::vector<uint32_t>& records)
{
    return {kRecordArray, 0, 0, {}, records};
}

// Gives equal strings one index, counted from 1: "A", "B", "A" yield 1, 2, 1. An empty string
// yields 0 and gets no entry.
uint32_t OldFormatFile::InternalString(const std::string& utf8)
{
    if (utf8.empty())
        return 0;
    for (size_t i = 0; i < m_Strings.size(); ++i)
        if (m_Strings[i] == utf8)
            return static_cast<uint32_t>(i + 1);
    m_Strings.push_back(utf8);
    return static_cast<uint32_t>(m_Strings.size());
}

uint32_t OldFormatFile::InternalType(const std::string& typeName, const Fields& fields, uint32_t dataBase)
{
    // The data base takes no part in the comparison below, since equal field words already imply
    // an equal sum of slot sizes.
    Type type{InternalString(typeName), dataBase, {}};
    uint32_t offset = 0;
    for (const auto& f : fields) {
        type.fieldWords.insert(type.fieldWords.end(),
                               {InternalString(f.first), f.second.fieldType, f.second.primitiveType, offset});
        // A scalar, an array and another scalar get the offsets 0, 4 and 12.
        offset += IsArray(f.second) ? kArrayBytes : kScalarBytes;
    }
    // Records of one name and the same keys share their type.
    for (size_t i = 0; i < m_Types.size(); ++i)
        if (m_Types[i].name == type.name && m_Types[i].fieldWords == type.fieldWords)
            return static_cast<uint32_t>(i + 1);
    m_Types.push_back(type);
    return static_cast<uint32_t>(m_Types.size());
}

// Returns the record's index, counted from 1. A scalar followed by an array of three floats has a
// data base of 4 + 8 = 12 and a record of 12 + 12 = 24 bytes.
uint32_t OldFormatFile::Add(const std::string& typeName, const Fields& fields)
{
    // The keys in order, 4 bytes a scalar and 8 an array (offset from the
    // data base, count); the arrays' elements after the data base.
    uint32_t dataBase = 0;
    for (const auto& f : fields)
        dataBase += IsArray(f.second) ? kArrayBytes : kScalarBytes;
    const uint32_t type = InternalType(typeName, fields, dataBase);
    std::string fixed;
    std::string arrays;
    for (const auto& f : fields) {
        const Value& v = f.second;
        if (IsArray(v)) {
            // Has to be read before this array's elements are appended: the first array gets 0,
            // and one that follows three elements gets 12.
            PutU32(fixed, static_cast<uint32_t>(arrays.size()));
            PutU32(fixed, static_cast<uint32_t>(v.elements.size()));
            for (uint32_t e : v.elements)
                PutU32(arrays, e);
        } else {
            PutU32(fixed, v.primitiveType == kString ? InternalString(v.text) : v.bits);
        }
    }
    const std::string record = fixed + arrays;
    // The blob's size is the new record's offset only until the record is appended, so the entry
    // comes first.
    m_Entries.push_back({type, static_cast<uint32_t>(m_Blob.size()), static_cast<uint32_t>(record.size())});
    m_Blob += record;
    return static_cast<uint32_t>(m_Entries.size());
}

// A later call replaces the root of an earlier one; with record 0, Build writes a root count of 0.
void OldFormatFile::SetRoot(const std::string& name, uint32_t record)
{
    m_RootName = InternalString(name);
    m_Root = record;
}

std::string OldFormatFile::Build() const
{
    std::string strings;
    PutU32(strings, static_cast<uint32_t>(m_Strings.size()));
    for (const std::string& s : m_Strings) {
        PutU32(strings, static_cast<uint32_t>(s.size()));
        strings += s;
    }
    std::string header;
    PutU32(header, static_cast<uint32_t>(m_Types.size()));
    for (const Type& t : m_Types) {
        PutU32(header, 0);  // not a registered type
        PutU32(header, t.name);
        PutU32(header, t.dataBase);
        // Each field contributed four words in InternalType, hence the division.
        PutU32(header, static_cast<uint32_t>(t.fieldWords.size() / 4));
        for (uint32_t w : t.fieldWords)
            PutU32(header, w);
    }
    std::string relocations;
    PutU32(relocations, 0);
    std::string data;
    PutU32(data, static_cast<uint32_t>(m_Entries.size()));
    for (const Entry& e : m_Entries) {
        PutU32(data, e.type);
        PutU32(data, e.offset);
        PutU32(data, e.size);
        PutU32(data, 0);  // no relocation
    }
    // The entries' offsets count from the start of the blob, not from the start of this payload.
    data += m_Blob;
    std::string roots;
    PutU32(roots, m_Root ? 1u : 0u);
    if (m_Root) {
        PutU32(roots, m_RootName);
        PutU32(roots, m_Root);
    }
    std::string master;
    PutU32(master, kMagic);
    PutU16(master, kMajorVersion);
    PutU16(master, kMinorVersion);
    // This order differs from that of the chunks below, where the roots come last. The sums cover
    // the bare payloads, without id, size or pad byte.
    for (const std::string* payload : {&strings, &header, &roots, &relocations, &data})
        PutU32(master, Checksum(*payload));

    std::string body;
    PutChunk(body, "MSTR", master);
    PutChunk(body, "STRT", strings);
    PutChunk(body, "HEDR", header);
    PutChunk(body, "RLC0", relocations);
    PutChunk(body, "DATA", data);
    PutChunk(body, "ROOT", roots);
    std::string file("FORM", 4);
    // Counts the chunks with their 8-byte heads and pad bytes, but not this outer id and size.
    // PutChunk pads odd payloads, so the sum is even and needs no pad of its own.
    PutU32BE(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

}  // namespace samplecontent
