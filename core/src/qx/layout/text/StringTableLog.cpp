/*
 * Defines the channels that take new-id counts and table read failures.
 */
#include "qx/layout/text/StringTableLog.h"

namespace qx {

log::LogBuffer g_StringTableLog("StringTable", &log::trace, false, false);
log::LogBuffer g_StringTableWarn("StringTable/warn", &log::warn, true, false);

}  // namespace qx
