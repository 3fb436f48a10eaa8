#pragma once
// The sound manager's log channels, shared by the files it is split into.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace sound {

// "SoundManager/trace", off: what the manager loads and dumps.
extern qx::log::LogBuffer g_SoundTrace;
// "SoundManager/info", on: the audio format once the system runs.
extern qx::log::LogBuffer g_SoundInfo;
// "SoundManager/warn", on: refused calls and an audio system that fails.
extern qx::log::LogBuffer g_SoundWarn;

}  // namespace sound
}  // namespace zarn
