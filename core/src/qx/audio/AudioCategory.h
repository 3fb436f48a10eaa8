#pragma once
// A category: a node of the tree of "/"-separated paths under "master"
// ("sounds/in_game/tyres" is a child of "sounds/in_game", itself a child of
// "sounds", a child of "master"). Project files declare categories; each
// event plays through one. What an event is heard at is its own gain times
// every volume from its category up to "master"; a muted category anywhere
// on that road silences it. Pitches, in octaves, add up along the road.
//
// Thread and owner: a handle (AudioHandle.h). Categories live as long as
// their audio system: releasing the project that declared one keeps it.

#include "qx/audio/AudioHandle.h"
#include "qx/audio/AudioResult.h"

namespace qx {
namespace audio {

class AudioCategory : public AudioHandle {
public:
    AudioCategory() = default;

    // 0 to 1; values outside are clamped, NaN refused.
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;
    Result SetMute(bool mute);
    Result GetMute(bool* mute) const;
    // Octaves, -4 to 4 (clamped).
    Result SetPitch(float octaves);
    Result GetPitch(float* octaves) const;

private:
    friend class AudioSystem;
    using AudioHandle::AudioHandle;
};

}  // namespace audio
}  // namespace qx
