/*
 * Collects strings, types, relocations, records and roots, and writes them as named chunks inside
 * one IFF group. The Add methods intern the names they are given, because Build is const and can
 * only look names up. Indices given out are 1-based positions in their lists. Build makes the
 * payloads, applies replacements, hashes the results into the master chunk, and only then flips
 * bytes, so tests can choose between a changed file with matching checksums and a damaged one.
 */
#include "support/OldFormatWriter.h"

#include <stdexcept>

#include "support/IffWriter.h"
#include "support/OldFormatRecord.h"

namespace qx {
namespace testsupport {

namespace {

void U32(std::vector<uint8_t>& out, uint32_t value)
{
    OldFormatRecord::AppendU32LE(out, value);
}

}  // namespace

// Returns the index of the first equal entry and adds one only when there is none. Index 0 stands
// for the empty string, so the first entry is 1.
uint32_t OldFormatWriter::String(const std::string& utf8)
{
    if (utf8.empty())
        return 0;
    for (size_t i = 0; i < m_Strings.size(); ++i)
        if (m_Strings[i] == utf8)
            return static_cast<uint32_t>(i + 1);
    return AddStringEntry(utf8);
}

uint32_t OldFormatWriter::AddStringEntry(const std::string& utf8)
{
    // Appends without searching, so a test can make duplicate or empty entries. String still
    // returns the first of equal entries.
    m_Strings.push_back(utf8);
    return static_cast<uint32_t>(m_Strings.size());
}

uint32_t OldFormatWriter::InternalNameIndex(const std::string& name) const
{
    if (name.empty())
        return 0;
    for (size_t i = 0; i < m_Strings.size(); ++i)
        if (m_Strings[i] == name)
            return static_cast<uint32_t>(i + 1);
    // Reached when a name did not pass through String or AddStringEntry before the build.
    throw std::logic_error("OldFormatWriter: name not interned: " + name);
}

uint32_t OldFormatWriter::AddType(const std::string& name, uint32_t dataBase, const std::vector<Field>& fields)
{
    // With registry id 0 the version is left out of the header chunk.
    return AddRegisteredType(0, 0, name, dataBase, fields);
}

uint32_t OldFormatWriter::AddRegisteredType(uint32_t registryId, uint32_t registeredVersion, const std::string& name,
                                            uint32_t dataBase, const std::vector<Field>& fields)
{
    // The type's name is turned into an index here, but field names stay text until HeaderPayload
    // looks them up, so they are interned below.
    TypeRecord t{registryId, registeredVersion, String(name), dataBase, fields};
    for (const Field& f : fields)
        String(f.name);
    m_Types.push_back(t);
    return static_cast<uint32_t>(m_Types.size());
}

uint32_t OldFormatWriter::AddRelocation(const Relocation& relocation)
{
    for (const Field& f : relocation.extraFields)
        String(f.name);
    // The field count is taken now, so the type has to be added before its relocation. For a type
    // index not known yet the count stays 0, and no field changes are written.
    size_t typeFields = 0;
    if (relocation.type >= 1 && relocation.type <= m_Types.size())
        typeFields = m_Types[relocation.type - 1].fields.size();
    m_Relocations.push_back({relocation, typeFields});
    return static_cast<uint32_t>(m_Relocations.size());
}

uint32_t OldFormatWriter::AppendBlob(const Bytes_t& bytes)
{
    // Counts from the start of the blob, not of the data chunk: after a first record of 12 bytes
    // the next one gets 12.
    const uint32_t offset = static_cast<uint32_t>(m_Blob.size());
    m_Blob.insert(m_Blob.end(), bytes.begin(), bytes.end());
    return offset;
}

uint32_t OldFormatWriter::AddRecord(uint32_t type, const Bytes_t& bytes, uint32_t relocation)
{
    const uint32_t offset = AppendBlob(bytes);
    return AddRecordEntry(type, offset, static_cast<uint32_t>(bytes.size()), relocation);
}

uint32_t OldFormatWriter::AddRecordEntry(uint32_t type, uint32_t offset, uint32_t size, uint32_t relocation)
{
    // Type, offset, size and relocation are stored unchecked, so a test can describe a record that
    // does not match the blob.
    m_Records.push_back({type, offset, size, relocation});
    return static_cast<uint32_t>(m_Records.size());
}

void OldFormatWriter::AddRoot(const std::string& name, uint32_t record)
{
    // Interned now, since RootPayload needs the index of the name.
    String(name);
    m_Roots.emplace_back(name, record);
}

void OldFormatWriter::AppendField(Bytes_t& out, uint32_t name, const Field& field)
{
    U32(out, name);
    U32(out, field.fieldType);
    U32(out, field.primitiveType);
    U32(out, field.offset);
}

OldFormatWriter::Bytes_t OldFormatWriter::StringTablePayload() const
{
    Bytes_t out;
    U32(out, static_cast<uint32_t>(m_Strings.size()));
    for (const std::string& s : m_Strings) {
        U32(out, static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

OldFormatWriter::Bytes_t OldFormatWriter::HeaderPayload() const
{
    Bytes_t out;
    U32(out, static_cast<uint32_t>(m_Types.size()));
    for (const TypeRecord& t : m_Types) {
        U32(out, t.registryId);
        // The version is present only for a registered type, so the length of a type entry depends
        // on its id.
        if (t.registryId != 0)
            U32(out, t.registeredVersion);
        U32(out, t.name);
        U32(out, t.dataBase);
        U32(out, static_cast<uint32_t>(t.fields.size()));
        for (const Field& f : t.fields)
            AppendField(out, InternalNameIndex(f.name), f);
    }
    return out;
}

OldFormatWriter::Bytes_t OldFormatWriter::RelocationPayload() const
{
    Bytes_t out;
    U32(out, static_cast<uint32_t>(m_Relocations.size()));
    for (const RelocationRecord& r : m_Relocations) {
        const Relocation& rel = r.relocation;
        U32(out, rel.type);
        U32(out, rel.dataBase);
        U32(out, static_cast<uint32_t>(rel.extraFields.size()));
        for (const Field& f : rel.extraFields)
            AppendField(out, InternalNameIndex(f.name), f);
        if (r.typeFieldCount == 0)
            continue;
        // Changes carry no field index and are matched to fields by position alone, so there must
        // be exactly one for each.
        if (rel.changes.size() != r.typeFieldCount)
            throw std::logic_error("OldFormatWriter: a relocation needs one change per field of its type");
        for (const FieldChange& c : rel.changes) {
            out.push_back(c.flags);
            // With no flags, or with bit 1 set, the flag byte stands alone and the other bits are
            // ignored. Otherwise bits 2 and 4 each add their part: flags 6 writes 1 + 4 + 8 = 13
            // bytes.
            if (c.flags == 0 || (c.flags & 1))
                continue;
            if (c.flags & 2)
                U32(out, c.newOffset);
            if (c.flags & 4) {
                U32(out, c.newFieldType);
                U32(out, c.newPrimitiveType);
            }
        }
    }
    return out;
}

OldFormatWriter::Bytes_t OldFormatWriter::DataPayload() const
{
    Bytes_t out;
    U32(out, static_cast<uint32_t>(m_Records.size()));
    for (const RecordEntry& e : m_Records) {
        U32(out, e.type);
        U32(out, e.offset);
        U32(out, e.size);
        U32(out, e.relocation);
    }
    // The blob follows the table directly. With two records the table takes 4 + 2 * 16 bytes, so
    // the blob starts at byte 36 of the payload.
    out.insert(out.end(), m_Blob.begin(), m_Blob.end());
    return out;
}

OldFormatWriter::Bytes_t OldFormatWriter::RootPayload() const
{
    Bytes_t out;
    U32(out, static_cast<uint32_t>(m_Roots.size()));
    for (const auto& r : m_Roots) {
        U32(out, InternalNameIndex(r.first));
        U32(out, r.second);
    }
    return out;
}

OldFormatWriter::Bytes_t OldFormatWriter::MasterPayload(uint32_t magic, uint16_t major, uint16_t minor,
                                                         const Bytes_t& strt, const Bytes_t& hedr, const Bytes_t& root,
                                                         const Bytes_t& rlc0, const Bytes_t& data)
{
    Bytes_t out;
    U32(out, magic);
    OldFormatRecord::AppendU16LE(out, major);
    OldFormatRecord::AppendU16LE(out, minor);
    // The hashes have a fixed order of their own, with the roots third, which differs from the
    // order Build writes the chunks in.
    U32(out, Fnv1(strt));
    U32(out, Fnv1(hedr));
    U32(out, Fnv1(root));
    U32(out, Fnv1(rlc0));
    U32(out, Fnv1(data));
    return out;
}

OldFormatWriter::Bytes_t OldFormatWriter::Build(const Options& options) const
{
    std::map<std::string, Bytes_t> payload;
    payload["STRT"] = StringTablePayload();
    payload["HEDR"] = HeaderPayload();
    payload["RLC0"] = RelocationPayload();
    payload["DATA"] = DataPayload();
    payload["ROOT"] = RootPayload();
    // Replacements go in before the master chunk is made, so its hashes match the replaced
    // payloads. A replaced master chunk is kept as given.
    for (const auto& p : options.payloads)
        payload[p.first] = p.second;
    if (!options.payloads.count("MSTR"))
        payload["MSTR"] = MasterPayload(options.magic, options.majorVersion, options.minorVersion, payload["STRT"],
                                        payload["HEDR"], payload["ROOT"], payload["RLC0"], payload["DATA"]);
    for (const auto& f : options.flipAfterChecksum) {
        // A name with no payload yields an empty one here, so the range check below rejects it as
        // well.
        Bytes_t& bytes = payload[f.first];
        if (f.second >= bytes.size())
            throw std::out_of_range("OldFormatWriter: flip outside the payload of " + f.first);
        // Flips the lowest bit, so the byte is sure to change while the stored hash remains that
        // of the old payload.
        bytes[f.second] = static_cast<uint8_t>(bytes[f.second] ^ 1u);
    }

    IffWriter iff;
    iff.BeginGroup("FORM");
    // Only these names are written, in this order. Leaving a chunk out does not change the master
    // chunk, which still holds its hash.
    for (const char* name : {"MSTR", "STRT", "HEDR", "RLC0", "DATA", "ROOT"})
        if (!options.omit.count(name))
            iff.Data(name, payload[name]);
    iff.EndGroup();
    return iff.Bytes();
}

uint32_t OldFormatWriter::Fnv1(const Bytes_t& bytes)
{
    uint32_t hash = 0x811c9dc5u;
    for (uint8_t b : bytes) {
        // FNV-1 multiplies before it mixes in the byte; the other order would be FNV-1a and give
        // other sums. An empty payload hashes to the start value, and a single zero byte to
        // 0x050c5d1f.
        hash *= 16777619u;
        hash ^= b;
    }
    return hash;
}

}  // namespace testsupport
}  // namespace qx
