#pragma once
// The channel of texture packs and their images: records refused while a
// pack loads, and names asked for that no pack holds.

#include "qx/log/LogBuffer.h"

namespace qx {

// "TexturePack/warn", passing to the engine's warn channel.
extern log::LogBuffer g_TexturePackWarn;

}  // namespace qx
