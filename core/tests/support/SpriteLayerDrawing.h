#pragma once
// Draws through the shared sprite renderer as a 2D layer does, onto a GL
// renderer target: for pixel tests of what the sprite renderer and its clip
// regions put on the screen in layer points.

#include <functional>

namespace qx {
class SpriteGraphics;
}  // namespace qx

namespace support {

class GLRendererTarget;

// Clears the target to opaque black, orients a sprite layer (and the
// renderer) to the target's size at angle 0 and has the layer call draw
// with the bound sprite renderer.
void DrawSpriteLayer(GLRendererTarget& target, const std::function<void(qx::SpriteGraphics&)>& draw);

}  // namespace support
