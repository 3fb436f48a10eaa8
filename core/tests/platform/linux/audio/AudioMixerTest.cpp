/*
 * Renders small hand-made clips through the mixer and compares the output sample by sample. Voices
 * are handed over as whole lists, each new list replacing the last, and a voice is recognised by
 * its key from one list to the next. The mixer keeps its own play position per key, and the later
 * tests pin down when that position wins over the one in the list.
 */
#include "platform/linux/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qx {
namespace audio {
namespace {

// Samples are interleaved, so two channels halve the frame count. A loop end of 0 stands for the
// end of the clip, and the end frame itself is not played.
SampleClipPtr Clip(std::vector<int16_t> samples, int channels, uint32_t loopStart = 0, uint32_t loopEnd = 0)
{
    auto clip = std::make_shared<SampleClip>(nullptr);
    clip->m_SampleRate = 8000;
    clip->m_Channels = channels;
    clip->m_Frames = static_cast<uint32_t>(samples.size() / channels);
    clip->m_LoopStart = loopStart;
    clip->m_LoopEnd = loopEnd ? loopEnd : clip->m_Frames;
    clip->m_Samples.assign(samples.begin(), samples.end());
    return clip;
}

// A step of 1 moves one clip frame per output frame, and 0.5 plays at half speed. The position is
// left at its default, the start of the clip.
MixVoice Voice(uint64_t key, SampleClipPtr clip, float left, float right, bool loop = false, double step = 1.0)
{
    MixVoice v;
    v.m_Key = key;
    v.m_Clip = std::move(clip);
    v.m_GainLeft = left;
    v.m_GainRight = right;
    v.m_Loop = loop;
    v.m_Step = step;
    return v;
}

std::vector<int16_t> Render(AudioMixer& mixer, int frames, int channels)
{
    // Filled with a non-zero value so that samples the mixer fails to write show up, above all
    // where silence is expected.
    std::vector<int16_t> out(static_cast<size_t>(frames * channels), 12345);
    mixer.Render(out.data(), frames, channels);
    return out;
}

TEST(AudioMixerTest, MixesVoicesByTheirGainsPanAndChannels)
{
    const SampleClipPtr mono = Clip({1000, 1000, 1000, 1000}, 1);
    const SampleClipPtr stereo = Clip({100, -100, 200, -200, 300, -300, 400, -400}, 2);
    struct Case {
        const char* name;
        std::vector<MixVoice> voices;
        int channels;
        std::vector<int16_t> frames;
    };
    // For the mono row, the first frame sums to 1000 + 100 on the left and -100 on the right, and
    // their average is 500. At half speed the second output frame falls midway between 0 and 1000.
    // A gain of 40 would give 40000, which is held at 32767.
    const Case cases[] = {
        {"nothing is silence", {}, 2, {0, 0, 0, 0}},
        {"half gain", {Voice(1, mono, 0.5f, 0.5f)}, 2, {500, 500, 500, 500}},
        {"hard right", {Voice(1, mono, 0.0f, 1.0f)}, 2, {0, 1000, 0, 1000}},
        {"stereo clip keeps its sides", {Voice(1, stereo, 1.0f, 1.0f)}, 2, {100, -100, 200, -200}},
        {"two voices add", {Voice(1, mono, 1.0f, 1.0f), Voice(2, stereo, 1.0f, 1.0f)}, 2, {1100, 900, 1200, 800}},
        {"clipped at the sample range", {Voice(1, mono, 40.0f, -40.0f)}, 2, {32767, -32768, 32767, -32768}},
        {"mono output averages", {Voice(1, mono, 1.0f, 0.0f), Voice(2, stereo, 1.0f, 1.0f)}, 1, {500, 500}},
        {"half speed interpolates", {Voice(1, Clip({0, 1000}, 1), 1.0f, 1.0f, false, 0.5)}, 1, {0, 500}},
    };
    for (const Case& c : cases) {
        // A new mixer for each row, because the rows reuse keys 1 and 2 and a kept play position
        // would carry over.
        AudioMixer mixer(nullptr);
        MixVoiceList voices{AudioAllocator<MixVoice>(nullptr)};
        voices.assign(c.voices.begin(), c.voices.end());
        mixer.SetVoices(std::move(voices));
        EXPECT_EQ(c.frames, Render(mixer, 2, c.channels)) << c.name;
    }
}

TEST(AudioMixerTest, ClipsEndOrLoopAndVoicesCarryOnAcrossHandOffs)
{
    AudioMixer mixer(nullptr);
    const SampleClipPtr ramp = Clip({1, 2, 3, 4}, 1, 1, 3);
    MixVoiceList voices{AudioAllocator<MixVoice>(nullptr)};
    voices.push_back(Voice(7, ramp, 1.0f, 1.0f, true));
    voices.push_back(Voice(8, Clip({10, 20}, 1), 1.0f, 1.0f));
    // Copied before the move, so the second hand-off still names frame 0 for both voices.
    MixVoiceList again = voices;
    mixer.SetVoices(std::move(voices));
    // Looping frames 1 and 2 after the first; the short clip ends.
    EXPECT_EQ((std::vector<int16_t>{11, 22, 3, 2, 3}), Render(mixer, 5, 1));

    // The same voices handed over again play on from where the mixer is,
    // not from where the game last put them (frame 0).
    mixer.SetVoices(std::move(again));
    // The ramp goes on inside its loop, and the short clip that has ended stays silent. Had voice
    // 8 started over, the first two samples would be 12 and 23.
    EXPECT_EQ((std::vector<int16_t>{2, 3, 2}), Render(mixer, 3, 1));

    // A voice no longer handed over falls silent.
    mixer.SetVoices(MixVoiceList(AudioAllocator<MixVoice>(nullptr)));
    EXPECT_EQ((std::vector<int16_t>{0, 0}), Render(mixer, 2, 1));
}

// Each sample equals its frame number, so the output shows where the mixer reads. After two frames
// it stands at 4002 while the restarted voice says 0. That gap is too wide to be ordinary lag,
// unlike the five frames in the test above, so the position in the list wins.
TEST(AudioMixerTest, AVoiceFarFromTheMixersCursorStartsWhereTheGameSays)
{
    AudioMixer mixer(nullptr);
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i);
    const SampleClipPtr clip = Clip(samples, 1);
    MixVoiceList first{AudioAllocator<MixVoice>(nullptr)};
    first.push_back(Voice(1, clip, 1.0f, 1.0f));
    first.back().m_Position = 4000.0;
    mixer.SetVoices(std::move(first));
    EXPECT_EQ((std::vector<int16_t>{4000, 4001}), Render(mixer, 2, 1));
    // Restarted by the game: the same key, back at the beginning.
    MixVoiceList restart{AudioAllocator<MixVoice>(nullptr)};
    restart.push_back(Voice(1, clip, 1.0f, 1.0f));
    mixer.SetVoices(std::move(restart));
    EXPECT_EQ((std::vector<int16_t>{0, 1}), Render(mixer, 2, 1));
}

}  // namespace
}  // namespace audio
}  // namespace qx
