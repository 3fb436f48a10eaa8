/*
 * Defines the sound manager's three log channels once, so the files that include the header share
 * the same buffers.
 */
#include "zarn/sound/SoundLog.h"

namespace zarn {
namespace sound {

qx::log::LogBuffer g_SoundTrace("SoundManager/trace", &qx::log::trace, false, false);
qx::log::LogBuffer g_SoundInfo("SoundManager/info", &qx::log::info, true, false);
qx::log::LogBuffer g_SoundWarn("SoundManager/warn", &qx::log::warn, true, false);

}  // namespace sound
}  // namespace zarn
