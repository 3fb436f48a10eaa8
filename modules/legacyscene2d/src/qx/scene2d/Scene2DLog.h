#pragma once
// The channel of the 2D node tree: empty nodes handed to the child-list
// edits or the scene layer, and keyframe times that are not numbers.

#include "qx/log/LogBuffer.h"

namespace qx::scene2d {

// "scene2d/warn", passing to the engine's warn channel.
extern log::LogBuffer g_Scene2DWarn;

}  // namespace qx::scene2d
