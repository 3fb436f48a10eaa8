/*
 * Provides an audio output that plays nothing: it reports the sample rate and channel count it was
 * made with and drops every voice list submitted to it.
 */
#include "platform/linux/audio/AudioOutput.h"

namespace qx {
namespace audio {

namespace {

class NullAudioOutput : public IAudioOutput {
public:
    NullAudioOutput(int sampleRate, int channels) : m_SampleRate(sampleRate), m_Channels(channels) {}

    const char* GetName() const override { return "null"; }
    int GetSampleRate() const override { return m_SampleRate; }
    int GetChannels() const override { return m_Channels; }
    // Heard nowhere: the system's playback runs on its clock regardless.
    void Submit(MixVoiceList) override {}

private:
    int m_SampleRate;
    int m_Channels;
};

}  // namespace

// The object's memory comes from the given hooks, or from the C library when hooks is null.
std::shared_ptr<IAudioOutput> MakeNullAudioOutput(const AudioMemoryHooks* hooks, int sampleRate, int channels)
{
    return MakeAudioShared<NullAudioOutput>(hooks, sampleRate, channels);
}

}  // namespace audio
}  // namespace qx
