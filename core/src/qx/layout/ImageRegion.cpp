/*
 * Draws a picture at its own size from the position of vertex 0, and answers hit tests and box
 * queries from the separate width and height fields. Drawing, hit testing and GetRect each resolve
 * vertex 0 anew for the area passed in, so nothing about the position is cached between calls. An
 * entity without that vertex draws nothing, contains no point and reports a default rectangle.
 */
#include "qx/layout/ImageRegion.h"

#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"

namespace qx {
namespace layout {

ImageRegion::ImageRegion(const String& name) : AbstractImageEntity(name)
{
    ResetColor();
}

void ImageRegion::InternalDrawImage(SpriteGraphics& graphics, const boost::shared_ptr<TextureImage>& image, float x,
                                    float y, float areaWidth, float areaHeight)
{
    float left = 0.0f, top = 0.0f;
    if (!GetVertexPosition(0, x, y, areaWidth, areaHeight, left, top))
        return;
    graphics.PushAppearance();
    graphics.SetColor(GetColor());
    graphics.SetBlending(blendMode);
    graphics.Push();
    // A clip region wins over the clip rectangle: when both are set, the fractions are ignored.
    if (clipRegion) {
        graphics.SetClipRegion(clipRegion);
    } else if (clipRectSet) {
        // Fractions of the part the pack kept (trimmed margins left out), set before the
        // transform: the clip does not turn or scale with the picture.
        const BaseRectangle<int>& part = image->GetSourceRect();
        const float vw = static_cast<float>(part.width);
        const float vh = static_cast<float>(part.height);
        // With left 100, part.x 10, part.width 200, clipLeft 0 and clipRight 0.25, the clip starts
        // at 110 and is 50 wide.
        graphics.SetClip(BaseRectangle<float>(left + static_cast<float>(part.x) + vw * clipLeft,
                                              top + static_cast<float>(part.y) + vh * clipTop,
                                              vw * (clipRight - clipLeft), vh * (clipBottom - clipTop)));
    }
    // About the hit box, not the picture's own size.
    InternalApplyTransform(graphics, BaseRectangle<float>(left, top, width, height));
    graphics.DrawImage(image, left, top);
    if (clipRectSet || clipRegion)
        graphics.SetClipRegion(boost::shared_ptr<IClipRegion>());
    graphics.Pop();
    graphics.PopAppearance();
}

bool ImageRegion::ContainsPoint(float x, float y, float areaWidth, float areaHeight, float pointX, float pointY)
{
    float left = 0.0f, top = 0.0f;
    if (!GetVertexPosition(0, x, y, areaWidth, areaHeight, left, top))
        return false;
    // The box is tested untransformed: rotation and scale change the drawing but not the area that
    // counts as hit.
    return left <= pointX && pointX <= left + width && top <= pointY && pointY <= top + height;
}

BaseRectangle<float> ImageRegion::GetRect(float x, float y, float areaWidth, float areaHeight)
{
    float left = 0.0f, top = 0.0f;
    if (!GetVertexPosition(0, x, y, areaWidth, areaHeight, left, top))
        return BaseRectangle<float>();
    return BaseRectangle<float>(left, top, width, height);
}

boost::shared_ptr<Entity> ImageRegion::Duplicate() const
{
    // The argument-less constructor is private: make_shared cannot reach it.
    const boost::shared_ptr<ImageRegion> copy(new ImageRegion());
    AbstractImageEntity::DuplicateTo(copy);
    // The base copy knows nothing of the hit box, so both sizes are carried over here.
    copy->width = width;
    copy->height = height;
    return copy;
}

}  // namespace layout
}  // namespace qx
