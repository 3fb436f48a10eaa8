#pragma once
// The sample bank file (".fsb"): PCM16 clips, each with its rate and loop
// points. All numbers little-endian.
//
//   offset  size  field
//   0       4     magic "QXAB"
//   4       2     version, 1
//   6       2     clip count N, 1 to 1024
//   8             N clip headers, in order:
//                   1   name length L, 1 to 63
//                   L   name: printable ASCII without "/" or ":" or spaces,
//                       unique within the bank
//                   4   sample rate in Hz, 8000 to 96000
//                   2   channels, 1 or 2
//                   4   frame count F, 1 or more
//                   4   loop start frame
//                   4   loop end frame: loop start < loop end <= F, or both
//                       0 to loop the whole clip
//                 then the clips' samples in header order: F * channels
//                 signed 16-bit samples each, channels interleaved
//   end           nothing may follow the last clip's samples
//
// The reader is strict: a wrong magic or version, a count or size beyond
// the bytes that are left (checked before anything is allocated), a field
// out of range, a duplicate name or trailing bytes each refuse the whole
// file with one line on "audio/AudioFile/warn" naming the field and its
// offset, and leave the output empty.
//
// Thread: any; the functions keep no state.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/linux/audio/AudioMemory.h"

namespace qx {
namespace audio {

struct SampleClip {
    explicit SampleClip(const AudioMemoryHooks* hooks) : m_Name(AudioAllocator<char>(hooks)), m_Samples(AudioAllocator<int16_t>(hooks)) {}

    AudioString m_Name;
    int m_SampleRate = 0;
    int m_Channels = 0;
    uint32_t m_Frames = 0;
    // The frames a looping event repeats: [m_LoopStart, m_LoopEnd).
    uint32_t m_LoopStart = 0;
    uint32_t m_LoopEnd = 0;
    AudioArray<int16_t> m_Samples;
};

// Clips are shared: a voice keeps its clip while it plays, after the bank
// has gone.
using SampleClipPtr = std::shared_ptr<const SampleClip>;

struct SampleBankData {
    explicit SampleBankData(const AudioMemoryHooks* hooks) : m_Clips(AudioAllocator<SampleClipPtr>(hooks)) {}

    AudioArray<SampleClipPtr> m_Clips;

    // Null when absent.
    SampleClipPtr FindClip(const char* name) const;
};

constexpr char kSampleBankMagic[4] = {'Q', 'X', 'A', 'B'};
constexpr int kSampleBankVersion = 1;
constexpr int kSampleBankMaxClips = 1024;
constexpr int kSampleBankMaxNameLength = 63;
constexpr int kSampleBankMinRate = 8000;
constexpr int kSampleBankMaxRate = 96000;

// `origin` names the bytes in log lines (a path). False leaves `bank`
// empty.
bool ReadSampleBank(const uint8_t* bytes, std::size_t size, const char* origin, SampleBankData* bank);

}  // namespace audio
}  // namespace qx
