#include "qx/layout/StretchingImageRegion.h"

#include <algorithm>
#include <cmath>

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
    if (transformed) {
        const float px = std::min(x0, x1) + std::fabs(x1 - x0) * pivotX;
        const float py = std::min(y0, y1) + std::fabs(y1 - y0) * pivotY;
        graphics.Translate(px, py, 0.0f);
        graphics.Rotate(rotation);
        graphics.Scale(scaleX, scaleY, 1.0f);
        graphics.Translate(-px, -py, 0.0f);
    }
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
    const boost::shared_ptr<StretchingImageRegion> copy(new StretchingImageRegion());
    AbstractImageEntity::DuplicateTo(copy);
    return copy;
}

}  // namespace layout
}  // namespace qx
