/*
 * Draws one image across the span of its two vertices, hit-tests that span and copies the entity.
 * Drawing passes the corners in their given order, which carries the mirroring, while the
 * transform and the hit test work on the normalised box.
 */
#include "qx/layout/StretchingImageRegion.h"

#include "qx/SpriteGraphics.h"

namespace qx {
namespace layout {

void StretchingImageRegion::InternalDrawImage(SpriteGraphics& graphics, const boost::shared_ptr<TextureImage>& image,
                                              float x, float y, float width, float height)
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    if (!GetVertexPosition(0, x, y, width, height, x0, y0) || !GetVertexPosition(1, x, y, width, height, x1, y1))
        return;
    graphics.PushAppearance();
    graphics.SetBlending(blendMode);
    graphics.SetColor(GetColor());
    graphics.Push();
    // About the normalised box, whichever way the corners run.
    InternalApplyTransform(graphics, Entity::GetRect(x, y, width, height));
    // Corners at x 100 and 40 arrive as x0 = 100 and x1 = 40, a mirrored picture 60 wide.
    graphics.DrawImage(image, x0, y0, x1, y1);
    graphics.Pop();
    graphics.PopAppearance();
}

bool StretchingImageRegion::ContainsPoint(float x, float y, float width, float height, float pointX, float pointY)
{
    if (vertices.size() < 2)
        return false;
    const BaseRectangle<float> r = Entity::GetRect(x, y, width, height);
    return r.x <= pointX && pointX <= r.x + r.width && r.y <= pointY && pointY <= r.y + r.height;
}

boost::shared_ptr<Entity> StretchingImageRegion::Duplicate() const
{
    // Plain new, because the default constructor is private and make_shared could not reach it.
    const boost::shared_ptr<StretchingImageRegion> copy(new StretchingImageRegion());
    AbstractImageEntity::DuplicateTo(copy);
    return copy;
}

}  // namespace layout
}  // namespace qx
