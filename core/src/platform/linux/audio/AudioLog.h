#pragma once
// The audio layer's log channels: "audio/warn" for refused calls and the
// output's fallback, "audio/AudioFile/warn" for files that do not read or
// parse. Both pass their lines on to the standard warn channel.

#include "qx/log/LogBuffer.h"

namespace qx {
namespace audio {

extern log::LogBuffer g_AudioWarn;
extern log::LogBuffer g_AudioFileWarn;

}  // namespace audio
}  // namespace qx
