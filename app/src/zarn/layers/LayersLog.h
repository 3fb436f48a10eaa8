#pragma once
// The log channel of the game's own layers (splash, fades, flashes,
// background, game interface).

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace layers {

// "layers/warn", on: refused values and calls.
extern qx::log::LogBuffer g_LayersWarn;

}  // namespace layers
}  // namespace zarn
