// The SDL2 audio output: the device's callback mixes on SDL's audio
// thread, reaching the system only through the mixer's hand-off.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/linux/audio/AlsaErrorHandler.h"
#include "platform/linux/audio/AudioOutput.h"

namespace qx {
namespace audio {

namespace {

// Frames a device callback asks for: about 12 ms at 44.1 kHz.
constexpr Uint16 kDeviceFrames = 512;

// SDL2 is opened with the first device output, not when the process
// starts: it and the window, input and sound-server libraries it brings
// (some fifty) are a large part of the start-up of a process that links the
// audio system and only ever plays to the null output, which is every test
// process of the game. SDL2 stays open once opened.
#define QX_SDL_AUDIO_CALLS(X)                                                                                  \
    X(SDL_InitSubSystem)                                                                                       \
    X(SDL_QuitSubSystem)                                                                                       \
    X(SDL_GetError)                                                                                            \
    X(SDL_OpenAudioDevice)                                                                                     \
    X(SDL_PauseAudioDevice)                                                                                    \
    X(SDL_CloseAudioDevice)

struct SdlAudio {
#define QX_SDL_AUDIO_MEMBER(name) decltype(&::name) name = nullptr;
    QX_SDL_AUDIO_CALLS(QX_SDL_AUDIO_MEMBER)
#undef QX_SDL_AUDIO_MEMBER
};

struct SdlAudioLoad {
    SdlAudio calls;
    bool loaded = false;
    // Why not, when not loaded.
    std::string why;
};

SdlAudioLoad OpenSdl()
{
    SdlAudioLoad load;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
    if (!library) {
        const char* why = dlerror();
        load.why = std::string("SDL audio: SDL2 does not open (") + (why ? why : "no reason given") + ")";
        return load;
    }
#define QX_SDL_AUDIO_LOOKUP(name)                                                                              \
    load.calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                              \
    if (!load.calls.name) {                                                                                    \
        load.why = "SDL audio: SDL2 has no " #name;                                                            \
        return load;                                                                                           \
    }
    QX_SDL_AUDIO_CALLS(QX_SDL_AUDIO_LOOKUP)
#undef QX_SDL_AUDIO_LOOKUP
    // Before SDL first starts its audio: its ALSA driver's search for a
    // device would otherwise print alsa-lib's own lines. Without alsa-lib
    // there is nothing to quieten.
    InstallQuietAlsaErrorHandler();
    load.loaded = true;
    return load;
}

// The calls once SDL2 has opened; else why it did not, kept for every later
// caller.
const SdlAudioLoad& GetSdlAudio()
{
    static const SdlAudioLoad load = OpenSdl();
    return load;
}

class SdlAudioOutput : public IAudioOutput {
public:
    SdlAudioOutput(const AudioMemoryHooks* hooks, const SdlAudio& sdl) : m_Sdl(sdl), m_Mixer(hooks) {}
    ~SdlAudioOutput() override
    {
        if (m_Device != 0) {
            // Returns once the callback has stopped running.
            m_Sdl.SDL_CloseAudioDevice(m_Device);
        }
        if (m_SubsystemStarted)
            m_Sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // False, with the reason in `why`, when SDL's audio does not start or no
    // device opens.
    bool Open(int sampleRate, int channels, std::string* why)
    {
        if (m_Sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            *why = std::string("SDL audio: cannot start (") + m_Sdl.SDL_GetError() + ")";
            return false;
        }
        m_SubsystemStarted = true;
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof(want));
        want.freq = sampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(channels);
        want.samples = kDeviceFrames;
        want.callback = &SdlAudioOutput::OnMix;
        want.userdata = this;
        SDL_AudioSpec have;
        // SDL converts whatever the device wants from this format itself.
        m_Device = m_Sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_Device == 0) {
            *why = std::string("SDL audio: no device opens (") + m_Sdl.SDL_GetError() + ")";
            return false;
        }
        m_SampleRate = have.freq;
        m_Channels = have.channels;
        // SDL's own pause flag is not a fence our thread checker can see, so
        // the callback learns the layout through this atomic instead.
        m_MixChannels.store(m_Channels, std::memory_order_release);
        m_Sdl.SDL_PauseAudioDevice(m_Device, 0);
        return true;
    }

    const char* GetName() const override { return "sdl"; }
    int GetSampleRate() const override { return m_SampleRate; }
    int GetChannels() const override { return m_Channels; }
    void Submit(MixVoiceList voices) override { m_Mixer.SetVoices(std::move(voices)); }

private:
    // SDL's audio thread.
    static void OnMix(void* userData, Uint8* stream, int length)
    {
        SdlAudioOutput* self = static_cast<SdlAudioOutput*>(userData);
        const int channels = self->m_MixChannels.load(std::memory_order_acquire);
        if (channels <= 0) {
            std::memset(stream, 0, static_cast<size_t>(length));
            return;
        }
        const int frameBytes = static_cast<int>(sizeof(int16_t)) * channels;
        self->m_Mixer.Render(reinterpret_cast<int16_t*>(stream), length / frameBytes, channels);
    }

    const SdlAudio& m_Sdl;
    AudioMixer m_Mixer;
    SDL_AudioDeviceID m_Device = 0;
    bool m_SubsystemStarted = false;
    int m_SampleRate = 0;
    int m_Channels = 0;
    std::atomic<int> m_MixChannels{0};
};

}  // namespace

std::shared_ptr<IAudioOutput> OpenSdlAudioOutput(const AudioMemoryHooks* hooks, int sampleRate, int channels,
                                                 std::string* why)
{
    const SdlAudioLoad& sdl = GetSdlAudio();
    std::string reason;
    if (!sdl.loaded) {
        reason = sdl.why;
    } else {
        auto output = MakeAudioShared<SdlAudioOutput>(hooks, hooks, sdl.calls);
        if (output->Open(sampleRate, channels, &reason))
            return output;
    }
    if (why)
        *why = reason;
    return nullptr;
}

}  // namespace audio
}  // namespace qx
