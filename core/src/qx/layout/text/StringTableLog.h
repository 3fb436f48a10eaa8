#pragma once
// The channels of string tables and the text manager.

#include "qx/log/LogBuffer.h"

namespace qx {

// "StringTable": the module's own channel, passing to the engine's trace
// channel and off by default; the debug menu lists its switch under
// "Core/Logs/" with every other channel.
extern log::LogBuffer g_StringTableLog;
// "StringTable/warn", passing to the engine's warn channel: a table file
// that is missing or cannot be read. Without it a missing language folder
// shows only as blank texts on every screen.
extern log::LogBuffer g_StringTableWarn;

}  // namespace qx
