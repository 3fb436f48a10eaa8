/*
 * Builds the bytes of a file in memory. M3GRecord appends fields to its own buffer in call order,
 * and its writers return the record so that calls chain. The builder copies each record, behind a
 * type byte and a length, to the end of its last section. Section lengths and checksums are worked
 * out in Build, so a section can take records until a newer one is opened.
 */
#include "support/M3GBuilder.h"

#include <cstring>

namespace qx {
namespace testsupport {

namespace {

void PutU32(std::string& out, uint32_t value)
{
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

M3GRecord& M3GRecord::U8(uint32_t value)
{
    m_Data.push_back(static_cast<char>(value & 0xFF));
    return *this;
}

M3GRecord& M3GRecord::U16(uint32_t value)
{
    m_Data.push_back(static_cast<char>(value & 0xFF));
    m_Data.push_back(static_cast<char>((value >> 8) & 0xFF));
    return *this;
}

M3GRecord& M3GRecord::U32(uint32_t value)
{
    PutU32(m_Data, value);
    return *this;
}

M3GRecord& M3GRecord::F32(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern rather than converting the number: 1.0f becomes 0x3F800000 and is
    // written as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

M3GRecord& M3GRecord::Floats(std::initializer_list<float> values)
{
    for (float v : values)
        F32(v);
    return *this;
}

M3GRecord& M3GRecord::Bytes(const std::string& bytes)
{
    m_Data += bytes;
    return *this;
}

M3GRecord& M3GRecord::Object3D(uint32_t userID, const std::vector<uint32_t>& tracks,
                               const std::vector<Parameter>& parameters)
{
    U32(userID);
    U32(static_cast<uint32_t>(tracks.size()));
    for (uint32_t track : tracks)
        Ref(track);
    U32(static_cast<uint32_t>(parameters.size()));
    for (const Parameter& p : parameters) {
        U32(p.first);
        // The prefix counts bytes, not characters, so a UTF-8 text with accents has a larger count
        // than its visible length.
        U32(static_cast<uint32_t>(p.second.size()));
        Bytes(p.second);
    }
    return *this;
}

M3GRecord& M3GRecord::NodeFields(bool rendering, bool picking, uint32_t alpha, uint32_t scope,
                                 uint32_t hasAnimationGroup)
{
    return Bool(rendering).Bool(picking).U8(alpha).U32(scope).U8(hasAnimationGroup);
}

M3GBuilder::M3GBuilder(Identifier identifier) : m_Identifier(identifier), m_NextIndex(1) {}

std::string M3GBuilder::IdentifierBytes(Identifier identifier)
{
    static const unsigned char kStandardBytes[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38,
                                                     0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    std::string out;
    if (identifier == kStandard) {
        out.assign(reinterpret_cast<const char*>(kStandardBytes), sizeof(kStandardBytes));
        return out;
    }
    // One byte, six letters, one byte and the four-byte ending make 12 bytes, the same length as
    // the standard identifier.
    out.push_back(static_cast<char>(0xAB));
    out += identifier == kQX ? "QX-M3G" : "QX2M3G";
    out.push_back(static_cast<char>(0xBB));
    out += "\r\n\x1A\n";
    return out;
}

uint32_t M3GBuilder::Adler32(const std::string& bytes)
{
    uint32_t a = 1;
    uint32_t b = 0;
    // Read as unsigned, so bytes from 0x80 up add 128 to 255 instead of a negative number. The
    // single byte "a" (97) gives a = 98 and b = 98, so the sum is 0x00620062.
    for (unsigned char c : bytes) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

uint32_t M3GBuilder::Add(uint8_t type, const M3GRecord& data)
{
    return AddWithLength(type, data, static_cast<uint32_t>(data.Data().size()));
}

uint32_t M3GBuilder::AddWithLength(uint8_t type, const M3GRecord& data, uint32_t declaredLength)
{
    if (m_Sections.empty())
        NewSection(0);
    std::string& out = m_Sections.back().records;
    out.push_back(static_cast<char>(type));
    PutU32(out, declaredLength);
    // All of the data is copied whatever length was declared, so the next record starts after the
    // real data.
    out += data.Data();
    // The count runs on across sections; NewSection does not reset it.
    return m_NextIndex++;
}

uint32_t M3GBuilder::AddHeader(const std::string& authoring)
{
    M3GRecord header;
    // The authoring text has no length in front; the last zero byte ends it.
    header.U8(1).U8(0).Bool(false).U32(0).U32(0).Bytes(authoring).U8(0);
    return Add(0, header);
}

void M3GBuilder::NewSection(uint8_t compression)
{
    m_Sections.push_back(Section{compression, std::string()});
}

std::string M3GBuilder::Build() const
{
    std::string out = IdentifierBytes(m_Identifier);
    for (const Section& s : m_Sections) {
        std::string section;
        section.push_back(static_cast<char>(s.compression));
        // The 9 is the compression byte plus two 4-byte lengths, the 4 is the checksum: 20 bytes
        // of records give a total of 33. The records are stored as they were added, whatever the
        // compression byte says.
        const uint32_t total = static_cast<uint32_t>(9 + s.records.size() + 4);
        PutU32(section, total);
        PutU32(section, static_cast<uint32_t>(s.records.size()));
        section += s.records;
        // The sum is computed before its own bytes are appended, so it covers the compression
        // byte, both lengths and the records.
        PutU32(section, Adler32(section));
        out += section;
    }
    return out;
}

}  // namespace testsupport
}  // namespace qx
