/*
 * Appends every chunk to one byte vector, in file order. BeginGroup and BeginProp write a zero
 * size and push its offset on a stack; EndGroup pops the innermost offset and patches the size
 * over the zero. Begin and end calls must therefore nest, and each group needs its own EndGroup
 * before its size is right.
 */
#include "support/IffWriter.h"

#include <stdexcept>

namespace qx {
namespace testsupport {

namespace {

constexpr size_t kIdBytes = 4;
constexpr size_t kSizeFieldBytes = 4;

}  // namespace

void IffWriter::InternalId(const std::string& id)
{
    // Ids are exactly four bytes; a wrong length is a mistake in the test,
    // not a corrupt-file case (use Raw for those).
    if (id.size() != kIdBytes)
        throw std::invalid_argument("IffWriter: chunk ids have four characters: '" + id + "'");
    // Ids go in as raw characters with no terminator, so the size field or PROP type that follows
    // starts exactly four bytes later.
    m_Bytes.insert(m_Bytes.end(), id.begin(), id.end());
}

IffWriter& IffWriter::BeginGroup(const std::string& id)
{
    InternalId(id);
    m_Open.push_back(m_Bytes.size());
    AppendU32BE(m_Bytes, 0);
    return *this;
}

IffWriter& IffWriter::BeginProp(const std::string& type)
{
    InternalId("PROP");
    InternalId(type);
    // The offset is taken after the type, so the type's four bytes are not counted in the measured
    // size.
    m_Open.push_back(m_Bytes.size());
    AppendU32BE(m_Bytes, 0);
    return *this;
}

IffWriter& IffWriter::EndGroup(int64_t declaredSize)
{
    if (m_Open.empty())
        throw std::logic_error("IffWriter: EndGroup without an open group");
    const size_t sizeAt = m_Open.back();
    m_Open.pop_back();
    // Counts what follows the size field. A FORM holding one ABCD chunk of 3 bytes has its size at
    // offset 4 and ends at 20, so 20 - 4 - 4 = 12: 8 for the header, 3 for the body, 1 for the
    // pad.
    const size_t measured = m_Bytes.size() - sizeAt - kSizeFieldBytes;
    const uint32_t size = declaredSize < 0 ? static_cast<uint32_t>(measured) : static_cast<uint32_t>(declaredSize);
    PatchU32BE(m_Bytes, sizeAt, size);
    return *this;
}

IffWriter& IffWriter::Data(const std::string& id, const Bytes_t& body)
{
    InternalId(id);
    // The size field leaves out the pad: a 3-byte body writes 3 here but takes 4 bytes, and only
    // the enclosing group's size counts the fourth.
    AppendU32BE(m_Bytes, static_cast<uint32_t>(body.size()));
    m_Bytes.insert(m_Bytes.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        m_Bytes.push_back(0);
    return *this;
}

IffWriter& IffWriter::Data(const std::string& id, const std::string& body)
{
    return Data(id, Bytes_t(body.begin(), body.end()));
}

IffWriter& IffWriter::DataWithSize(const std::string& id, uint32_t declaredSize, const Bytes_t& body)
{
    InternalId(id);
    AppendU32BE(m_Bytes, declaredSize);
    m_Bytes.insert(m_Bytes.end(), body.begin(), body.end());
    return *this;
}

IffWriter& IffWriter::Filler(uint32_t size)
{
    InternalId("    ");
    AppendU32BE(m_Bytes, size);
    m_Bytes.insert(m_Bytes.end(), size + (size % 2), 0);
    return *this;
}

IffWriter& IffWriter::Raw(const Bytes_t& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

void IffWriter::AppendU32BE(Bytes_t& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void IffWriter::PatchU32BE(Bytes_t& bytes, size_t offset, uint32_t value)
{
    // Checked for all four bytes before the first write, so a throw leaves the bytes unchanged.
    if (offset + 4 > bytes.size())
        throw std::out_of_range("IffWriter: patch outside the bytes");
    bytes[offset] = static_cast<uint8_t>(value >> 24);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 16);
    bytes[offset + 2] = static_cast<uint8_t>(value >> 8);
    bytes[offset + 3] = static_cast<uint8_t>(value);
}

IffWriter::Bytes_t IffWriter::Truncated(const Bytes_t& bytes, size_t length)
{
    return Bytes_t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length < bytes.size() ? length : bytes.size()));
}

IffWriter::Bytes_t IffWriter::FlipBit(const Bytes_t& bytes, size_t offset, int bit)
{
    Bytes_t out = bytes;
    if (offset >= out.size())
        throw std::out_of_range("IffWriter: flip outside the bytes");
    // Bit 0 is the lowest: flipping bit 1 of 0x41 gives 0x43. Only the copy changes.
    out[offset] = static_cast<uint8_t>(out[offset] ^ (1u << bit));
    return out;
}

}  // namespace testsupport
}  // namespace qx
