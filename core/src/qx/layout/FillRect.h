#pragma once
// A box filled with the entity's colour between its two vertices (layout
// kind "FILLRECT"). It keeps the blending in force when the layout is drawn
// (its blend code is not applied) and takes neither transform nor clip.

#include "qx/layout/AbstractColoredEntity.h"

namespace qx {
namespace layout {

class FillRect : public AbstractColoredEntity {
public:
    FillRect() {}

    void Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x, float y, float width,
              float height, int mask) override;
    void Update(float) override {}
    boost::shared_ptr<Entity> Duplicate() const override;
};

}  // namespace layout
}  // namespace qx
