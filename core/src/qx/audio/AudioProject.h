#pragma once
// A loaded project file (platform/linux/audio/ProjectFile.h): its events and
// categories.
//
// Thread and owner: a handle (AudioHandle.h). The project belongs to its
// audio system until Release, which stops every instance of its events
// (each reports finished in the next Update) and frees the sample banks it
// loaded itself; banks preloaded through the system stay.

#include "qx/audio/AudioHandle.h"
#include "qx/audio/AudioResult.h"

namespace qx {
namespace audio {

class AudioProject : public AudioHandle {
public:
    AudioProject() = default;

    Result Release();
    // The name the file gives ("ui"), the first element of its event paths.
    Result GetName(const char** name) const;

private:
    friend class AudioSystem;
    using AudioHandle::AudioHandle;
};

}  // namespace audio
}  // namespace qx
