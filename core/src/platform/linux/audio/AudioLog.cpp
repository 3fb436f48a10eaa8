/*
 * Defines the audio layer's two log buffers, both built on log::warn.
 */
#include "platform/linux/audio/AudioLog.h"

namespace qx {
namespace audio {

log::LogBuffer g_AudioWarn("audio/warn", &log::warn, true, false);
log::LogBuffer g_AudioFileWarn("audio/AudioFile/warn", &log::warn, true, false);

}  // namespace audio
}  // namespace qx
