#pragma once
// Where the mix goes. The null output plays nothing and costs nothing: the
// system's playback runs on its clock whatever the output, so a run without
// a device is heard nowhere but behaves the same. The SDL output mixes on
// SDL's audio thread through an AudioMixer.
//
// Thread and owner: owned by the audio system; Submit on the game thread.

#include <memory>
#include <string>

#include "platform/linux/audio/AudioMixer.h"

namespace qx {
namespace audio {

class IAudioOutput {
public:
    virtual ~IAudioOutput() {}
    // "null" or "sdl".
    virtual const char* GetName() const = 0;
    virtual int GetSampleRate() const = 0;
    virtual int GetChannels() const = 0;
    virtual void Submit(MixVoiceList voices) = 0;
};

std::shared_ptr<IAudioOutput> MakeNullAudioOutput(const AudioMemoryHooks* hooks, int sampleRate, int channels);
// SDL2 audio on the default device (SDL_AUDIODRIVER chooses the driver);
// null when none opens, with the reason in `why` (when given) and nothing
// logged: the caller says, in one line, what it does instead. The sound
// library's own error lines do not reach the terminal.
std::shared_ptr<IAudioOutput> OpenSdlAudioOutput(const AudioMemoryHooks* hooks, int sampleRate, int channels,
                                                 std::string* why = nullptr);

}  // namespace audio
}  // namespace qx
