#pragma once
// A region the sprite renderer cuts quads down to before they enter its
// batch. Clip receives a quad's four transformed corners in corner order and
// the (s, t) pairs of both texture units, and hands what lies inside back
// to SpriteGraphics::FillClippedQuad as ordinary quads (none when nothing
// is inside).
//
// Owned through boost::shared_ptr made from the concrete type. Game thread
// only; a region's scratch lists make Clip non-reentrant.

#include "vectormath/Vector4.h"

namespace qx {

class SpriteGraphics;

class IClipRegion {
public:
    virtual void Clip(const Vectormath::Aos::Vector4* positions, const float* texCoords0, const float* texCoords1,
                      SpriteGraphics& graphics) = 0;

protected:
    ~IClipRegion() {}
};

}  // namespace qx
