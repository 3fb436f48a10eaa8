#pragma once
// The channel of text formatting: formats and values that cannot be written
// as given (a width or digit count out of range, a value that is not a
// number).

#include "qx/log/LogBuffer.h"

namespace qx {

// "TextFormat/warn", passing to the engine's warn channel.
extern log::LogBuffer g_TextFormatWarn;

}  // namespace qx
