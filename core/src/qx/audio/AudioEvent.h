#pragma once
// One instance of a sound event: what AudioSystem::GetEvent hands out for
// a "project/group[/sub...]/event" path. Each GetEvent makes a new
// instance, idle until Start; it plays its layers (sample clips) through
// its category, fades out on a Stop that allows it, and stays valid,
// startable again, until Release.
//
// An instance finishes when its clips end (a non-looping event), when a
// fade-out completes, or at once on an immediate Stop; the finished
// callback then runs inside the next AudioSystem::Update, on the thread
// that calls Update. The callback may release its own instance (or any
// other); the layer checks every handle again after each callback.
//
// Thread and owner: a handle (AudioHandle.h). The instance belongs to its
// audio system until Release; when its project is released first it stops,
// reports finished, and answers ProjectReleased to Start.

#include <cstdint>

#include "qx/audio/AudioHandle.h"
#include "qx/audio/AudioParameter.h"
#include "qx/audio/AudioResult.h"
#include "qx/audio/AudioVector.h"

namespace qx {
namespace audio {

class AudioEvent;

// Bits of AudioEvent::GetState.
enum EventState : unsigned int {
    kEventIdle = 0,
    // Started and not yet finished, fading out included.
    kEventPlaying = 0x01,
    // Fading out after a Stop that allowed it.
    kEventStopping = 0x02,
    // Playing but not mixed: more voices sound than Init allowed, and this
    // one is among the quietest.
    kEventVirtual = 0x04,
};

enum class EventCallbackType {
    // The instance stopped playing, by itself or through Stop.
    Finished,
};

// Called inside AudioSystem::Update. Its result is only logged when it is
// not Ok.
typedef Result (*EventCallback)(AudioEvent event, EventCallbackType type, void* userData);

class AudioEvent : public AudioHandle {
public:
    AudioEvent() = default;

    // From the beginning: a playing instance starts over.
    Result Start();
    // Immediate: silent now. Otherwise the event fades out over its
    // fade-out time (at once when it has none). Either way the finished
    // callback follows in the next Update; stopping an idle instance does
    // nothing.
    Result Stop(bool immediate);
    Result GetState(unsigned int* state) const;

    // The instance's own volume, 0 to 1 (values outside are clamped),
    // applied on top of the event's volume from the project file.
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;
    // Octaves on top of the event's own pitch: 0 normal, 1 an octave up.
    Result SetPitch(float octaves);

    // Any of the three may be null and is then left as it was. Ignored by
    // 2D events, though kept for the inspector; the velocity is kept but
    // gives no Doppler shift.
    Result Set3DAttributes(const Vector3* position, const Vector3* velocity, const Vector3* orientation);

    // NotFound when the event declares no parameter of that name.
    Result GetParameter(const char* name, AudioParameter* parameter) const;

    // Null callback: none. Replaces an earlier one.
    Result SetCallback(EventCallback callback, void* userData);

    // Stops at once, without a callback, and frees the instance; every
    // handle to it goes stale.
    Result Release();

    // The path the instance was made for ("ui/generic/back").
    Result GetPath(const char** path) const;

private:
    friend class AudioSystem;
    friend struct AudioSystemImpl;
    using AudioHandle::AudioHandle;
};

}  // namespace audio
}  // namespace qx
