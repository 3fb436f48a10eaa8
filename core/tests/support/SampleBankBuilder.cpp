/*
 * Collects clips and header overrides through chained calls, then lays them out little-endian,
 * with the clip headers together and the samples after them in the same clip order. Building the
 * bytes leaves the stored records unchanged, so it can be repeated after more clips are added. The
 * field offsets are worked out by separate arithmetic over the same layout, so a change to the
 * header that Bytes writes must be made in ClipFieldOffset too.
 */
#include "support/SampleBankBuilder.h"

namespace qx {
namespace testsupport {

namespace {

void AppendU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

}  // namespace

SampleBankBuilder& SampleBankBuilder::Clip(const std::string& name, uint32_t rate, uint16_t channels,
                                           const std::vector<int16_t>& samples)
{
    ClipRecord c;
    c.m_Name = name;
    c.m_Rate = rate;
    c.m_Channels = channels;
    c.m_Samples = samples;
    m_Clips.push_back(c);
    return *this;
}

SampleBankBuilder& SampleBankBuilder::ConstantClip(const std::string& name, uint32_t rate, uint32_t frames, int16_t value)
{
    return Clip(name, rate, 1, std::vector<int16_t>(frames, value));
}

// Works on the clip added last, so a clip must exist before the call; DeclaredFrames has the same
// need.
SampleBankBuilder& SampleBankBuilder::Loop(uint32_t start, uint32_t end)
{
    m_Clips.back().m_LoopStart = start;
    m_Clips.back().m_LoopEnd = end;
    return *this;
}

SampleBankBuilder& SampleBankBuilder::DeclaredFrames(uint32_t frames)
{
    m_Clips.back().m_DeclaredFrames = frames;
    return *this;
}

SampleBankBuilder& SampleBankBuilder::Magic(const std::string& magic)
{
    m_Magic = magic;
    return *this;
}

SampleBankBuilder& SampleBankBuilder::Version(uint16_t version)
{
    m_Version = version;
    return *this;
}

SampleBankBuilder& SampleBankBuilder::DeclaredCount(uint16_t count)
{
    m_DeclaredCount = count;
    return *this;
}

std::vector<uint8_t> SampleBankBuilder::Bytes() const
{
    std::vector<uint8_t> out(m_Magic.begin(), m_Magic.end());
    AppendU16(out, m_Version);
    // A negative value means no override was given, so a declared count of 0 is still written as
    // 0.
    AppendU16(out, static_cast<uint16_t>(m_DeclaredCount >= 0 ? m_DeclaredCount : static_cast<int>(m_Clips.size())));
    for (const ClipRecord& c : m_Clips) {
        // The length takes one byte, so a name can be at most 255 bytes long.
        out.push_back(static_cast<uint8_t>(c.m_Name.size()));
        out.insert(out.end(), c.m_Name.begin(), c.m_Name.end());
        AppendU32(out, c.m_Rate);
        AppendU16(out, c.m_Channels);
        // Six samples in 2 channels give 3 frames; a channel count of 0 divides by 1, so such a
        // header can still be built.
        const uint32_t frames = c.m_DeclaredFrames >= 0 ? static_cast<uint32_t>(c.m_DeclaredFrames)
                                                        : static_cast<uint32_t>(c.m_Samples.size() / (c.m_Channels ? c.m_Channels : 1));
        AppendU32(out, frames);
        AppendU32(out, c.m_LoopStart);
        AppendU32(out, c.m_LoopEnd);
    }
    for (const ClipRecord& c : m_Clips) {
        for (int16_t s : c.m_Samples)
            AppendU16(out, static_cast<uint16_t>(s));
    }
    return out;
}

std::string SampleBankBuilder::Text() const
{
    const std::vector<uint8_t> bytes = Bytes();
    return std::string(bytes.begin(), bytes.end());
}

size_t SampleBankBuilder::ClipFieldOffset(size_t clip, Field field) const
{
    // The 4 covers version and count, so with a four-byte magic the first header starts at 8.
    // After a clip named "tap" the next starts at 8 + 1 + 3 + 18 = 30, where 18 is the rate, the
    // 2-byte channels and three more 4-byte fields.
    size_t at = m_Magic.size() + 4;
    for (size_t i = 0; i < clip; ++i)
        at += 1 + m_Clips[i].m_Name.size() + 18;
    if (field == Field::NameLength)
        return at;
    at += 1 + m_Clips[clip].m_Name.size();
    switch (field) {
    case Field::Rate: return at;
    case Field::Channels: return at + 4;
    case Field::Frames: return at + 6;
    case Field::LoopStart: return at + 10;
    case Field::LoopEnd: return at + 14;
    case Field::NameLength: break;
    }
    return at;
}

// The string must already hold both bytes at the offset, as nothing here makes it longer.
void SampleBankBuilder::PatchU16(std::string& bytes, size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void SampleBankBuilder::PatchU32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace testsupport
}  // namespace qx
