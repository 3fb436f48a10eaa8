/*
 * Defines the clip regions' shared log buffer and the sink call, whose body needs the full
 * SpriteGraphics type that the header only declares.
 */
#include "qx/ClipPass.h"

#include "qx/SpriteGraphics.h"

namespace qx {
namespace clip {

log::LogBuffer warn("clip/warn", &log::warn, true, false);

void RendererSink::operator()(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                              const float* texCoords1) const
{
    graphics->FillClippedQuad(positions, texCoords0, texCoords1);
}

}  // namespace clip
}  // namespace qx
