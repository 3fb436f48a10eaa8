#include "platform/linux/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qx {
namespace audio {

namespace {

// The mixer keeps its own cursor for a voice it already plays unless the
// game's position is further off than this (a restart, a seek).
constexpr double kResyncSeconds = 0.25;
constexpr int kChunkFrames = 256;

// The clip's sample of one channel at a fractional frame, linear between
// frames; past the end it is silence, or the loop's start.
float SampleAt(const SampleClip& clip, double position, int channel, bool loop)
{
    const uint32_t frame = static_cast<uint32_t>(position);
    if (frame >= clip.m_Frames)
        return 0.0f;
    const float fraction = static_cast<float>(position - frame);
    uint32_t next = frame + 1;
    if (loop && next >= clip.m_LoopEnd)
        next = clip.m_LoopStart;
    const float a = clip.m_Samples[static_cast<std::size_t>(frame) * clip.m_Channels + channel];
    const float b = next < clip.m_Frames ? clip.m_Samples[static_cast<std::size_t>(next) * clip.m_Channels + channel] : 0.0f;
    return a + (b - a) * fraction;
}

}  // namespace

AudioMixer::AudioMixer(const AudioMemoryHooks* hooks)
    : m_Pending(AudioAllocator<MixVoice>(hooks)), m_Voices(AudioAllocator<MixVoice>(hooks))
{
}

void AudioMixer::SetVoices(MixVoiceList voices)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Pending.swap(voices);
    m_HasPending = true;
    // `voices` now holds the previous hand-off, freed here, outside the
    // output thread.
}

void AudioMixer::InternalTakePending()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_HasPending)
        return;
    for (MixVoice& next : m_Pending) {
        for (const MixVoice& now : m_Voices) {
            if (now.m_Key == next.m_Key && now.m_Clip == next.m_Clip &&
                std::abs(now.m_Position - next.m_Position) < kResyncSeconds * next.m_Clip->m_SampleRate) {
                next.m_Position = now.m_Position;
                break;
            }
        }
    }
    // The voices just played go back to the game thread's side, which
    // frees them with its next hand-off: the output thread frees nothing.
    m_Voices.swap(m_Pending);
    m_HasPending = false;
}

void AudioMixer::Render(int16_t* frames, int frameCount, int channels)
{
    if (!frames || frameCount <= 0 || (channels != 1 && channels != 2))
        return;
    InternalTakePending();
    float mix[kChunkFrames * 2];
    for (int done = 0; done < frameCount; done += kChunkFrames) {
        const int count = std::min(kChunkFrames, frameCount - done);
        std::fill(mix, mix + count * channels, 0.0f);
        for (MixVoice& voice : m_Voices) {
            const SampleClip& clip = *voice.m_Clip;
            for (int f = 0; f < count; ++f) {
                if (!voice.m_Loop && voice.m_Position >= clip.m_Frames)
                    break;
                const float left = SampleAt(clip, voice.m_Position, 0, voice.m_Loop);
                const float right = clip.m_Channels == 2 ? SampleAt(clip, voice.m_Position, 1, voice.m_Loop) : left;
                if (channels == 2) {
                    mix[2 * f] += left * voice.m_GainLeft;
                    mix[2 * f + 1] += right * voice.m_GainRight;
                } else {
                    mix[f] += (left + right) * 0.5f * (voice.m_GainLeft + voice.m_GainRight) * 0.5f;
                }
                voice.m_Position += voice.m_Step;
                if (voice.m_Loop && voice.m_Position >= clip.m_LoopEnd)
                    voice.m_Position = clip.m_LoopStart + std::fmod(voice.m_Position - clip.m_LoopStart,
                                                                    static_cast<double>(clip.m_LoopEnd - clip.m_LoopStart));
            }
        }
        for (int i = 0; i < count * channels; ++i) {
            const float v = std::round(mix[i]);
            frames[done * channels + i] = static_cast<int16_t>(std::min(32767.0f, std::max(-32768.0f, v)));
        }
    }
}

}  // namespace audio
}  // namespace qx
