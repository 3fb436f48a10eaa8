#pragma once
// Builds sample bank bytes (".fsb": magic "QXAB", version, clip count,
// clip headers, then every clip's PCM16 samples) for tests, written from
// the format table byte by byte and never through the audio layer's reader
// or the sample content's writer.
//
//     SampleBankBuilder bank;
//     bank.Clip("tap", 8000, 1, {1000, 1000, -1000});
//     bank.ConstantClip("hum", 8000, 800, 4000).Loop(100, 800);
//     std::string bytes = bank.Text();
//
// Corrupt variants: override the header fields (Version, DeclaredCount)
// or edit the finished bytes (PatchU16, PatchU32, Truncated); the offset of
// a clip header's fields comes from ClipFieldOffset.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {
namespace testsupport {

class SampleBankBuilder {
public:
    // Fields of a clip header, after its name.
    enum class Field { NameLength, Rate, Channels, Frames, LoopStart, LoopEnd };

    SampleBankBuilder& Clip(const std::string& name, uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples);
    // `frames` frames of `value` in one channel.
    SampleBankBuilder& ConstantClip(const std::string& name, uint32_t rate, uint32_t frames, int16_t value);
    // Loop points of the last clip.
    SampleBankBuilder& Loop(uint32_t start, uint32_t end);
    // Frame count written for the last clip in place of the samples' own.
    SampleBankBuilder& DeclaredFrames(uint32_t frames);

    SampleBankBuilder& Magic(const std::string& magic);
    SampleBankBuilder& Version(uint16_t version);
    SampleBankBuilder& DeclaredCount(uint16_t count);

    std::vector<uint8_t> Bytes() const;
    std::string Text() const;
    // Byte offset of a field of clip `clip`'s header.
    size_t ClipFieldOffset(size_t clip, Field field) const;

    static void PatchU16(std::string& bytes, size_t offset, uint16_t value);
    static void PatchU32(std::string& bytes, size_t offset, uint32_t value);

private:
    struct ClipRecord {
        std::string m_Name;
        uint32_t m_Rate = 0;
        uint16_t m_Channels = 1;
        std::vector<int16_t> m_Samples;
        int64_t m_DeclaredFrames = -1;
        uint32_t m_LoopStart = 0;
        uint32_t m_LoopEnd = 0;
    };

    std::string m_Magic = "QXAB";
    uint16_t m_Version = 1;
    int m_DeclaredCount = -1;
    std::vector<ClipRecord> m_Clips;
};

}  // namespace testsupport
}  // namespace qx
