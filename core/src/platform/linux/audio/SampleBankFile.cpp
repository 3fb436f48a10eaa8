/*
 * Parses a whole sample bank from memory in two passes: first the clip headers, which create clips
 * without samples, then the samples, once their total size is known to match the bytes left.
 * BankReader is the shared cursor, and its reads rely on an earlier successful Need. Clips gather
 * in local arrays and reach the caller's bank in one step at the end. ReadSampleBank wraps this,
 * turns an allocation failure into false and empties the bank on failure.
 */
#include "platform/linux/audio/SampleBankFile.h"

#include <cstring>
#include <new>

#include "platform/linux/audio/AudioLog.h"

namespace qx {
namespace audio {

namespace {

// Bytes of one clip header after its name.
constexpr std::size_t kClipHeaderTail = 4 + 2 + 4 + 4 + 4;

// A cursor over bytes it does not own. U8, U16, U32 and Take advance without a bounds check; one
// Need may cover several of them.
class BankReader {
public:
    BankReader(const uint8_t* bytes, std::size_t size, const char* origin) : m_Bytes(bytes), m_Size(size), m_Origin(origin) {}

    std::size_t GetOffset() const { return m_Offset; }
    // Cannot wrap below zero as long as each read was covered by Need, which keeps m_Offset at or
    // below m_Size.
    std::size_t GetLeft() const { return m_Size - m_Offset; }

    // Returns false so that a caller can log and refuse in one statement. The offset is passed in
    // because the faulty field often lies before the cursor.
    bool Fail(const char* what, std::size_t offset)
    {
        QX_LOG(g_AudioFileWarn) << "sample bank " << (m_Origin ? m_Origin : "?") << ": " << what << " at offset " << offset
                                << "\n";
        return false;
    }
    bool Need(std::size_t count, const char* what)
    {
        // Compared with the bytes left, not as m_Offset + count, so a huge count cannot overflow
        // the sum.
        if (count > GetLeft())
            return Fail(what, m_Offset);
        return true;
    }
    uint8_t U8()
    {
        return m_Bytes[m_Offset++];
    }
    uint16_t U16()
    {
        // Built byte by byte, so neither the host's byte order nor alignment matters: 44 AC reads
        // as 0xAC44, 44100.
        const uint16_t v = static_cast<uint16_t>(m_Bytes[m_Offset] | (m_Bytes[m_Offset + 1] << 8));
        m_Offset += 2;
        return v;
    }
    uint32_t U32()
    {
        // Each byte is widened first: shifted by 24 as a plain int, a byte of 0x80 or more would
        // reach the sign bit.
        const uint32_t v = static_cast<uint32_t>(m_Bytes[m_Offset]) | (static_cast<uint32_t>(m_Bytes[m_Offset + 1]) << 8) |
                           (static_cast<uint32_t>(m_Bytes[m_Offset + 2]) << 16) |
                           (static_cast<uint32_t>(m_Bytes[m_Offset + 3]) << 24);
        m_Offset += 4;
        return v;
    }
    const uint8_t* Take(std::size_t count)
    {
        const uint8_t* p = m_Bytes + m_Offset;
        m_Offset += count;
        return p;
    }

private:
    const uint8_t* m_Bytes;
    std::size_t m_Size;
    const char* m_Origin;
    std::size_t m_Offset = 0;
};

bool IsNameCharacter(uint8_t c)
{
    // The byte is unsigned, so values from 0x80 up fail the second test and are refused too.
    return c > ' ' && c < 0x7F && c != '/' && c != ':';
}

// Fields of one parsed header; frames and channels are needed again after the header pass to size
// the samples.
struct ClipHeader {
    std::size_t m_Offset = 0;
    uint32_t m_Rate = 0;
    uint16_t m_Channels = 0;
    uint32_t m_Frames = 0;
    uint32_t m_LoopStart = 0;
    uint32_t m_LoopEnd = 0;
};

bool InternalRead(BankReader& in, SampleBankData* bank)
{
    const AudioMemoryHooks* hooks = bank->m_Clips.get_allocator().GetHooks();
    if (!in.Need(8, "truncated header"))
        return false;
    if (std::memcmp(in.Take(4), kSampleBankMagic, 4) != 0)
        return in.Fail("bad magic", 0);
    const uint16_t version = in.U16();
    if (version != kSampleBankVersion)
        return in.Fail("unknown version", 4);
    // The smallest clip header is 2 + 18 = 20 bytes, so a count of 1024 needs at least 20480 bytes
    // after these first 8.
    const uint16_t count = in.U16();
    if (count < 1 || count > kSampleBankMaxClips)
        return in.Fail("clip count out of range", 6);
    // Every clip header takes at least its name byte, one name character and
    // the fixed fields: a count beyond what is left is refused before any
    // clip is allocated.
    if (static_cast<std::size_t>(count) * (2 + kClipHeaderTail) > in.GetLeft())
        return in.Fail("clip count exceeds the bytes left", 6);

    AudioArray<ClipHeader> headers{AudioAllocator<ClipHeader>(hooks)};
    AudioArray<std::shared_ptr<SampleClip>> clips{AudioAllocator<std::shared_ptr<SampleClip>>(hooks)};
    headers.reserve(count);
    clips.reserve(count);
    for (int i = 0; i < count; ++i) {
        const std::size_t at = in.GetOffset();
        if (!in.Need(1, "truncated clip header"))
            return false;
        const uint8_t length = in.U8();
        if (length < 1 || length > kSampleBankMaxNameLength)
            return in.Fail("clip name length out of range", at);
        // One check covers the name and all fixed fields, so the reads down to the loop end need
        // none of their own.
        if (!in.Need(length + kClipHeaderTail, "truncated clip header"))
            return false;
        const uint8_t* name = in.Take(length);
        for (int c = 0; c < length; ++c) {
            if (!IsNameCharacter(name[c]))
                return in.Fail("bad character in clip name", at + 1 + c);
        }
        ClipHeader h;
        h.m_Offset = at;
        // Later fields are reported relative to this: channels at +4, frames at +6, loop points at
        // +10. A header at 8 with a 4-byte name has its rate at 13 and its channels at 17.
        const std::size_t rateAt = in.GetOffset();
        h.m_Rate = in.U32();
        if (h.m_Rate < static_cast<uint32_t>(kSampleBankMinRate) || h.m_Rate > static_cast<uint32_t>(kSampleBankMaxRate))
            return in.Fail("sample rate out of range", rateAt);
        h.m_Channels = in.U16();
        if (h.m_Channels != 1 && h.m_Channels != 2)
            return in.Fail("channel count not 1 or 2", rateAt + 4);
        h.m_Frames = in.U32();
        if (h.m_Frames < 1)
            return in.Fail("clip without frames", rateAt + 6);
        h.m_LoopStart = in.U32();
        h.m_LoopEnd = in.U32();
        const bool wholeClip = h.m_LoopStart == 0 && h.m_LoopEnd == 0;
        // With 100 frames, 0 to 100 passes, while 100 to 100, 5 to 0 and 0 to 101 are refused.
        if (!wholeClip && !(h.m_LoopStart < h.m_LoopEnd && h.m_LoopEnd <= h.m_Frames))
            return in.Fail("loop points out of range", rateAt + 10);
        // The name in the file has no terminator, so lengths are compared before the bytes. The
        // scan grows with the square of the clip count, which the limit of 1024 bounds.
        for (const std::shared_ptr<SampleClip>& earlier : clips) {
            if (earlier->m_Name.size() == length && std::memcmp(earlier->m_Name.data(), name, length) == 0)
                return in.Fail("duplicate clip name", at);
        }
        auto clip = MakeAudioShared<SampleClip>(hooks, hooks);
        clip->m_Name.assign(reinterpret_cast<const char*>(name), length);
        clip->m_SampleRate = static_cast<int>(h.m_Rate);
        clip->m_Channels = h.m_Channels;
        clip->m_Frames = h.m_Frames;
        // Both zeros become an explicit range here, so players need no special case: 1000 frames
        // give [0, 1000).
        clip->m_LoopStart = wholeClip ? 0 : h.m_LoopStart;
        clip->m_LoopEnd = wholeClip ? h.m_Frames : h.m_LoopEnd;
        clips.push_back(clip);
        headers.push_back(h);
    }

    // The sample data must fill the rest exactly; checked as a whole before
    // the first clip's samples are allocated.
    uint64_t needed = 0;
    // Summed in 64 bits: a clip can claim nearly 2^34 bytes and 1024 clips nearly 2^44, which
    // would wrap a 32-bit total.
    for (const ClipHeader& h : headers)
        needed += static_cast<uint64_t>(h.m_Frames) * h.m_Channels * 2u;
    if (needed > in.GetLeft())
        return in.Fail("sample data truncated", in.GetOffset());
    if (needed < in.GetLeft())
        return in.Fail("bytes after the last clip", in.GetOffset() + static_cast<std::size_t>(needed));

    for (std::size_t i = 0; i < headers.size(); ++i) {
        SampleClip& clip = *clips[i];
        // The exact size check above guarantees that the Take for each clip stays within the
        // bytes.
        const std::size_t samples = static_cast<std::size_t>(headers[i].m_Frames) * headers[i].m_Channels;
        clip.m_Samples.resize(samples);
        const uint8_t* p = in.Take(samples * 2);
        // Going through uint16_t keeps the bit pattern, so the bytes FF FF become -1.
        for (std::size_t s = 0; s < samples; ++s)
            clip.m_Samples[s] = static_cast<int16_t>(static_cast<uint16_t>(p[2 * s] | (p[2 * s + 1] << 8)));
    }
    // The only place that fills the bank; from here on the clips are reached through pointers to
    // const.
    bank->m_Clips.assign(clips.begin(), clips.end());
    return true;
}

}  // namespace

SampleClipPtr SampleBankData::FindClip(const char* name) const
{
    // Tested first because comparing a string with a null pointer is undefined.
    if (!name)
        return nullptr;
    for (const SampleClipPtr& clip : m_Clips) {
        if (clip->m_Name == name)
            return clip;
    }
    return nullptr;
}

bool ReadSampleBank(const uint8_t* bytes, std::size_t size, const char* origin, SampleBankData* bank)
{
    if (!bank)
        return false;
    // Emptied before any other check, so a refused call never leaves the clips of an earlier read.
    bank->m_Clips.clear();
    // Null with size 0 passes on and is refused by the reader as a truncated header.
    if (!bytes && size != 0) {
        QX_LOG(g_AudioFileWarn) << "sample bank " << (origin ? origin : "?") << ": no bytes\n";
        return false;
    }
    BankReader in(bytes, size, origin);
    bool ok = false;
    // Only allocation failure is turned into false; other exceptions would pass through to the
    // caller.
    try {
        ok = InternalRead(in, bank);
    } catch (const std::bad_alloc&) {
        QX_LOG(g_AudioFileWarn) << "sample bank " << (origin ? origin : "?") << ": out of memory\n";
    }
    if (!ok)
        bank->m_Clips.clear();
    return ok;
}

}  // namespace audio
}  // namespace qx
