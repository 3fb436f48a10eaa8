/*
 * Assembles a section file in memory and takes one apart again. Content is written little-endian
 * through Writer or the record helpers, Section wraps it in identifier, size and checksum and
 * appends it to one running buffer, and Build puts the file identifier and version in front. Split
 * walks the same layout from the other side, but hands back the stored checksums without comparing
 * them.
 */
#include "support/SbBuilder.h"

#include <cstring>

namespace support {

SbBuilder::Writer& SbBuilder::Writer::U8(uint8_t v)
{
    m_Bytes.push_back(v);
    return *this;
}

SbBuilder::Writer& SbBuilder::Writer::U16(uint16_t v)
{
    m_Bytes.push_back(static_cast<uint8_t>(v));
    m_Bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

SbBuilder::Writer& SbBuilder::Writer::U32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

SbBuilder::Writer& SbBuilder::Writer::U64(uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

// Writes the float's own bits, not a converted number: 1.5f is 0x3FC00000 and is stored as 00 00
// C0 3F.
SbBuilder::Writer& SbBuilder::Writer::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

SbBuilder::Writer& SbBuilder::Writer::F64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return U64(bits);
}

SbBuilder::Writer& SbBuilder::Writer::Raw(const Bytes& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

SbBuilder::Writer& SbBuilder::Writer::Text(const std::string& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

SbBuilder::Writer& SbBuilder::Writer::Fill(size_t count, uint8_t byte)
{
    m_Bytes.insert(m_Bytes.end(), count, byte);
    return *this;
}

SbBuilder& SbBuilder::Identifier(const std::string& four)
{
    m_Identifier = four;
    return *this;
}

SbBuilder& SbBuilder::Version(uint32_t version)
{
    m_Version = version;
    return *this;
}

SbBuilder& SbBuilder::Section(const std::string& id, const Bytes& content, const Fault& fault)
{
    Writer w;
    // A longer identifier is cut to four bytes, but a shorter one is not filled up and would shift
    // everything after it.
    w.Text(id.substr(0, 4));
    // The sum is made in signed 64 bits so that a negative delta works, and is then cut to the
    // 32-bit field.
    w.U32(static_cast<uint32_t>(static_cast<int64_t>(content.size()) + fault.sizeDelta));
    w.U32(Fnv1(content) ^ (fault.flipChecksumBit ? 1u : 0u));
    w.Raw(content);
    // Five bytes of content get three zeros. The outer remainder turns the 4 that a multiple of
    // four would give into 0. Neither the stored size nor the checksum counts these bytes.
    if (!fault.omitPadding)
        w.Fill((4 - content.size() % 4) % 4);
    m_Sections.insert(m_Sections.end(), w.GetBytes().begin(), w.GetBytes().end());
    return *this;
}

SbBuilder::Bytes SbBuilder::Build() const
{
    Writer w;
    w.Text(m_Identifier).U32(m_Version).Raw(m_Sections);
    return w.GetBytes();
}

uint32_t SbBuilder::Fnv1(const uint8_t* bytes, size_t count)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < count; ++i)
        h = (h * 16777619u) ^ bytes[i];
    return h;
}

SbBuilder::Bytes SbBuilder::StructRecord(uint16_t name, uint16_t firstField, uint16_t fieldCount)
{
    Writer w;
    w.U16(name).U16(firstField).U16(fieldCount);
    return w.GetBytes();
}

SbBuilder::Bytes SbBuilder::FieldRecord(uint16_t name, uint16_t kind, uint16_t offset, uint16_t typeIndex)
{
    Writer w;
    w.U16(name).U16(kind).U16(offset).U16(typeIndex);
    return w.GetBytes();
}

// The kind takes the low three bits and the offset the 29 above them: kind 2 at offset 16 gives
// 130. An offset of 2^29 or more would lose its top bits.
SbBuilder::Bytes SbBuilder::HeaderRecord(uint32_t kind, uint32_t dataOffset)
{
    Writer w;
    w.U32((dataOffset << 3) | (kind & 7u));
    return w.GetBytes();
}

SbBuilder::Bytes SbBuilder::Strings(const std::vector<std::string>& entries)
{
    return StringsClaiming(static_cast<uint32_t>(entries.size()), entries);
}

SbBuilder::Bytes SbBuilder::StringsClaiming(uint32_t count, const std::vector<std::string>& entries)
{
    Writer w;
    w.U32(count);
    for (const std::string& e : entries)
        w.U32(static_cast<uint32_t>(e.size())).Text(e);
    return w.GetBytes();
}

SbBuilder::Bytes SbBuilder::Concat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// On a false return the list still holds the sections read before the fault.
bool SbBuilder::Split(const Bytes& file, uint32_t& version, std::vector<ParsedSection>& sections)
{
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(file[at]) | (static_cast<uint32_t>(file[at + 1]) << 8) |
               (static_cast<uint32_t>(file[at + 2]) << 16) | (static_cast<uint32_t>(file[at + 3]) << 24);
    };
    sections.clear();
    if (file.size() < 8 || std::memcmp(file.data(), "SBIN", 4) != 0)
        return false;
    version = u32(4);
    size_t at = 8;
    while (at < file.size()) {
        if (file.size() - at < 12)
            return false;
        ParsedSection s;
        s.id.assign(reinterpret_cast<const char*>(&file[at]), 4);
        const uint32_t size = u32(at + 4);
        s.checksum = u32(at + 8);
        // The check above leaves at least 12 bytes, so this subtraction cannot wrap, whatever size
        // the file claims.
        if (size > file.size() - at - 12)
            return false;
        s.content.assign(file.begin() + static_cast<long>(at + 12), file.begin() + static_cast<long>(at + 12 + size));
        sections.push_back(s);
        // Five bytes of content move on by 12 + 5 + 3 = 20. If the last padding is absent this
        // passes the end, the loop stops and the final comparison gives false.
        at += 12 + size + (4 - size % 4) % 4;
    }
    return at == file.size();
}

}  // namespace support
