/*
 * Defines the channel on which formatting reports clamped counts and rejected values.
 */
#include "qx/layout/text/FormatLog.h"

namespace qx {

log::LogBuffer g_TextFormatWarn("TextFormat/warn", &log::warn, true, false);

}  // namespace qx
