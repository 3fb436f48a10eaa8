#pragma once
// A sample bank file (platform/linux/audio/SampleBankFile.h) read into
// memory by AudioSystem::CreateSampleBank. Preloading it under its path
// makes events play from it instead of reading the file again when they are
// fetched.
//
// Thread and owner: a handle (AudioHandle.h). The bank belongs to its audio
// system until Release; clips already playing keep their samples until they
// stop, so a bank may be released under a playing event.

#include "qx/audio/AudioHandle.h"
#include "qx/audio/AudioResult.h"

namespace qx {
namespace audio {

class SampleBank : public AudioHandle {
public:
    SampleBank() = default;

    Result Release();
    Result GetSampleCount(int* count) const;

private:
    friend class AudioSystem;
    using AudioHandle::AudioHandle;
};

}  // namespace audio
}  // namespace qx
