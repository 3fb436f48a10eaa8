#pragma once
// The audio layer: sound events from project files (ProjectFile.h) playing
// PCM clips from sample banks (SampleBankFile.h) through a tree of
// categories (AudioCategory.h), heard by one listener, mixed to SDL2 audio
// or to nowhere.
//
// The engine declares the layer's calls and handles here (qx/audio), so
// that the game reaches its audio as it reaches every other platform
// service, through engine headers; the platform layer defines them in
// core/src/platform/linux/audio, which keeps to itself the file readers
// (ProjectFile.h, SampleBankFile.h), the mixer (AudioMixer.h), the outputs
// and the system's state.
//
// Life: Create, optionally SetSpeakerMode, Init, then Update once a frame;
// Release frees the system and everything it holds, and every handle it
// gave out goes stale. Playback advances in Update by the time its clock
// (an engine clock, EngineClock::GetTime unless the settings name another)
// has moved since the last Update, so a run on a virtual clock repeats
// exactly, whatever the output. Finished callbacks run inside Update.
//
// Output: the null output by default (and in CI) plays nothing but keeps
// every instance, gain and parameter visible through Inspect. The device
// output opens SDL2 audio; when no device opens it logs one line and falls
// back to the null output. Mixing runs on SDL's audio thread, which sees
// nothing of the system but the voices each Update hands it under a lock
// (AudioMixer.h).
//
// Files are read from platform paths, not through the virtual file system.
// Memory: the system allocates every block it holds through the audio
// memory hooks installed when it was created (qx::GetAudioMemoryHooks).
//
// Thread and owner: the creator owns the system and releases it; one
// thread (the game thread) makes every call on it and on its handles.

#include <cstdint>
#include <memory>

#include "qx/EngineClock.h"
#include "qx/audio/AudioCategory.h"
#include "qx/audio/AudioEvent.h"
#include "qx/audio/AudioInspection.h"
#include "qx/audio/AudioProject.h"
#include "qx/audio/AudioResult.h"
#include "qx/audio/AudioVector.h"
#include "qx/audio/SampleBank.h"

namespace qx {
namespace audio {

enum class AudioOutputKind {
    Null,
    // SDL2 audio, or the null output with a log line when none opens.
    Device,
};

enum class SpeakerMode {
    Mono,
    Stereo,
};

struct AudioInitSettings {
    AudioOutputKind m_Output = AudioOutputKind::Null;
    // Handedness of the caller's axes, for which side of the listener a
    // sound is on.
    bool m_RightHanded = true;
    // Milliseconds; null: EngineClock::GetTime.
    EngineClock::Clock m_Clock = nullptr;
    // The device's mixing rate (the null output reports it too).
    int m_SampleRate = 44100;
};

// Bits of CreateSampleBank's mode.
enum SampleBankMode : unsigned int {
    kBankSample = 0,
    // Read as a stream (still whole: the banks are small).
    kBankStream = 0x01,
    // The caller need not wait: the layer reads the file before the call
    // returns all the same.
    kBankNonBlocking = 0x02,
};

struct AudioFormat {
    int m_SampleRate = 0;
    int m_Channels = 0;
    // Bits per sample of the mix.
    int m_Bits = 16;
    int m_MaxVoices = 0;
};

struct AudioSystemImpl;

class AudioSystem {
public:
    // More instances than this alive at once is a leak; GetEvent refuses.
    static constexpr int kMaxInstances = 1024;
    static constexpr int kMaxVoicesLimit = 256;

    // A new system, not yet initialised; InvalidParam for a null pointer.
    static Result Create(AudioSystem** system);

    // Before Init only.
    Result SetSpeakerMode(SpeakerMode mode);
    // maxVoices: clip layers mixed at once, 1 to kMaxVoicesLimit; louder
    // ones win, the rest play on silently (kEventVirtual).
    Result Init(int maxVoices, const AudioInitSettings& settings);
    Result GetFormat(AudioFormat* format) const;
    // Advances playback, delivers finished callbacks, hands the voices to
    // the output.
    Result Update();
    // Closes the output and frees everything; `this` is gone afterwards.
    Result Release();

    // A project file by platform path. A project of the same name already
    // loaded is given back as it is (loading is idempotent by name).
    Result LoadProject(const char* path, AudioProject* project);
    // A new idle instance of "project/group[/sub...]/event", its sample
    // banks read if no preloaded bank serves them.
    Result GetEvent(const char* path, AudioEvent* event);
    // "master" or a path a loaded project declared; NotFound otherwise.
    Result GetCategory(const char* path, AudioCategory* category);

    // Listener 0 is the only one. Null vectors are left as they were.
    Result Set3DListenerAttributes(int listener, const Vector3* position, const Vector3* velocity,
                                   const Vector3* forward, const Vector3* up);

    // Reads a sample bank file: NotFound when there is no such file, BadFile
    // when it does not parse.
    Result CreateSampleBank(const char* path, unsigned int mode, SampleBank* bank);
    // Events whose layers name a bank at this path play from `bank`.
    // Preloading a path and stream instance again replaces the bank there.
    Result PreloadSampleBank(const char* path, unsigned int streamInstance, const SampleBank& bank);
    // NotFound when nothing is preloaded at the path and stream instance.
    // The bank itself stays until released.
    Result UnloadSampleBank(const char* path, unsigned int streamInstance);

    AudioInspection Inspect() const;

    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

private:
    AudioSystem();
    ~AudioSystem();

    std::shared_ptr<AudioSystemImpl> m_Impl;
};

}  // namespace audio
}  // namespace qx
