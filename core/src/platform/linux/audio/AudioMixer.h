#pragma once
// Mixes voices (one clip layer of one playing instance each) into
// interleaved signed 16-bit frames.
//
// The hand-off: the game thread's Update builds the voices afresh and gives
// them to SetVoices, which swaps them in under the mixer's lock; the output
// thread's Render takes them under the same lock and mixes without it. A
// voice the mixer already plays (the same key) keeps its own position, so
// a clip plays on seamlessly between Updates; a voice no longer handed over
// falls silent. Nothing else is shared: clips are immutable and shared by
// pointer, so the game thread may release a bank while it is being mixed.
//
// Thread and owner: owned by its output. SetVoices on the game thread,
// Render on the output's thread (or a test's).

#include <cstdint>
#include <mutex>

#include "platform/linux/audio/AudioMemory.h"
#include "platform/linux/audio/SampleBankFile.h"

namespace qx {
namespace audio {

struct MixVoice {
    // Names the instance's layer; stable while the instance lives.
    uint64_t m_Key = 0;
    SampleClipPtr m_Clip;
    // In clip frames.
    double m_Position = 0.0;
    // Clip frames a mixed frame: the rate ratio times the pitch.
    double m_Step = 1.0;
    float m_GainLeft = 1.0f;
    float m_GainRight = 1.0f;
    bool m_Loop = false;
};

using MixVoiceList = AudioArray<MixVoice>;

class AudioMixer {
public:
    explicit AudioMixer(const AudioMemoryHooks* hooks);

    void SetVoices(MixVoiceList voices);
    // channels: 1 (the clips' channels averaged, the two gains averaged)
    // or 2.
    void Render(int16_t* frames, int frameCount, int channels);

private:
    void InternalTakePending();

    std::mutex m_Lock;
    // Under m_Lock.
    MixVoiceList m_Pending;
    bool m_HasPending = false;
    // The output thread's own.
    MixVoiceList m_Voices;
};

}  // namespace audio
}  // namespace qx
