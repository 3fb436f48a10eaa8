#pragma once
// The game application's log channel.

#include "qx/log/LogBuffer.h"

namespace qx {
namespace app {

// "Application/warn", on: content that did not load, refused loads.
extern log::LogBuffer g_ApplicationWarn;

}  // namespace app
}  // namespace qx
