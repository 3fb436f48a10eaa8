#include "M3GWriter.h"

namespace samplecontent {

namespace {

// Object types and the one image format written.
constexpr uint8_t kTypeHeader = 0;
constexpr uint8_t kTypeImage2D = 10;
constexpr uint8_t kFormatRGBA = 100;

// The JSR 184 file identifier.
const unsigned char kIdentifier[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// Section header: compression byte, total length, uncompressed length.
constexpr uint32_t kSectionHeaderBytes = 9;
constexpr uint32_t kChecksumBytes = 4;
// Record header: type byte and data length.
constexpr uint32_t kRecordHeaderBytes = 5;

void PutU8(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFFu));
}

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        PutU8(out, value >> (8 * i));
}

std::string Record(uint8_t type, const std::string& data)
{
    std::string out;
    PutU8(out, type);
    PutU32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

uint32_t Adler32(const std::string& bytes)
{
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// Version 1.0, no external references, the sizes, the authoring text.
std::string HeaderData(uint32_t fileSize, uint32_t contentSize)
{
    std::string data;
    PutU8(data, 1);
    PutU8(data, 0);
    PutU8(data, 0);
    PutU32(data, fileSize);
    PutU32(data, contentSize);
    data += "make-sample-content";
    data.push_back('\0');
    return data;
}

}  // namespace

bool M3GWriter::AddImage(int width, int height, const std::vector<uint8_t>& rgba, const UserParameters& parameters)
{
    if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    std::string data;
    // Object3D fields: user id, no animation tracks, the parameters.
    PutU32(data, 0);
    PutU32(data, 0);
    PutU32(data, static_cast<uint32_t>(parameters.size()));
    for (const auto& p : parameters) {
        PutU32(data, p.first);
        PutU32(data, static_cast<uint32_t>(p.second.size()));
        data += p.second;
    }
    // Image fields: format, immutable, size, no palette, the pixels.
    PutU8(data, kFormatRGBA);
    PutU8(data, 0);
    PutU32(data, static_cast<uint32_t>(width));
    PutU32(data, static_cast<uint32_t>(height));
    PutU32(data, 0);
    PutU32(data, static_cast<uint32_t>(rgba.size()));
    data.append(reinterpret_cast<const char*>(rgba.data()), rgba.size());
    m_Records.push_back(Record(kTypeImage2D, data));
    return true;
}

std::string M3GWriter::Build() const
{
    std::string objects;
    for (const std::string& r : m_Records)
        objects += r;
    // The header's size fields count the header record itself, whose
    // length does not depend on their values.
    const uint32_t headerRecordBytes = kRecordHeaderBytes + static_cast<uint32_t>(HeaderData(0, 0).size());
    const uint32_t contentBytes = headerRecordBytes + static_cast<uint32_t>(objects.size());
    const uint32_t sectionBytes = kSectionHeaderBytes + contentBytes + kChecksumBytes;
    const uint32_t fileBytes = static_cast<uint32_t>(sizeof kIdentifier) + sectionBytes;

    std::string section;
    PutU8(section, 0);  // uncompressed
    PutU32(section, sectionBytes);
    PutU32(section, contentBytes);
    section += Record(kTypeHeader, HeaderData(fileBytes, contentBytes));
    section += objects;
    // The checksum covers the section up to itself.
    PutU32(section, Adler32(section));

    return std::string(reinterpret_cast<const char*>(kIdentifier), sizeof kIdentifier) + section;
}

}  // namespace samplecontent
