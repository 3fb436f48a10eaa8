#pragma once
// The minimap's warning channel, "minimap/warn".

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace minimap {

extern qx::log::LogBuffer g_MinimapWarn;

}  // namespace minimap
}  // namespace zarn
