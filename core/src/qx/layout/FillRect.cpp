/*
 * Paints the box spanned by vertices 0 and 1 in one flat colour, and clones itself through the
 * coloured base's copy.
 */
#include "qx/layout/FillRect.h"

#include <boost/make_shared.hpp>

#include "qx/SpriteGraphics.h"

namespace qx {
namespace layout {

void FillRect::Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>&, float x, float y, float width,
                    float height, int mask)
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    // The mask is tested first, and a box lacking either vertex returns here, before the
    // appearance is pushed, so push and pop stay paired.
    if (!(mask & kDrawImages) || !GetVertexPosition(0, x, y, width, height, x0, y0) ||
        !GetVertexPosition(1, x, y, width, height, x1, y1))
        return;
    graphics.PushAppearance();
    graphics.SetColor(GetColor());
    graphics.FillRect(x0, y0, x1, y1);
    graphics.PopAppearance();
}

boost::shared_ptr<Entity> FillRect::Duplicate() const
{
    const boost::shared_ptr<FillRect> copy = boost::make_shared<FillRect>();
    AbstractColoredEntity::DuplicateTo(copy);
    return copy;
}

}  // namespace layout
}  // namespace qx
