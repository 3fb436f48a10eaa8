#pragma once
// The log channel of the race scene.

#include "qx/log/LogBuffer.h"

namespace zarn {
namespace layers {

// "layers/ZARNScene/warn", on: a scene stepped or asked about the road
// before it has a track, and refused values.
extern qx::log::LogBuffer g_RaceSceneWarn;

}  // namespace layers
}  // namespace zarn
