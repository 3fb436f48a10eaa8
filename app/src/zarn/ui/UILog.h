#pragma once
// The screen framework's log channel.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace ui {

// "UI/warn", on: layouts, packs or string tables that could not be loaded.
extern qx::log::LogBuffer g_UIWarn;

}  // namespace ui
}  // namespace zarn
