#pragma once
// An image at its own size, its full rectangle's top-left corner at the
// position of vertex 0 (layout kind "IMAGE"). Its width and height from the
// layout data are its hit box and do not scale the picture; a clip
// rectangle (SetClip) shows a fraction of it, as HUD gauges that fill up.

#include "qx/layout/AbstractImageEntity.h"

namespace qx {
namespace layout {

class ImageRegion : public AbstractImageEntity {
public:
    // Both sizes, with and without an area, stay callable.
    using AbstractImageEntity::GetHeight;
    using AbstractImageEntity::GetWidth;

    explicit ImageRegion(const String& name);

    // From (L, T) to (L + width, T + height), every edge inside.
    bool ContainsPoint(float x, float y, float areaWidth, float areaHeight, float pointX, float pointY) override;
    boost::shared_ptr<Entity> Duplicate() const override;
    float GetHeight() const override { return height; }
    float GetWidth() const override { return width; }
    // (L, T, width, height), whatever the picture's size.
    BaseRectangle<float> GetRect(float x, float y, float areaWidth, float areaHeight) override;

    float width = 0.0f;   // "width"
    float height = 0.0f;  // "height"

protected:
    void InternalDrawImage(SpriteGraphics& graphics, const boost::shared_ptr<TextureImage>& image, float x,
                           float y, float areaWidth, float areaHeight) override;

private:
    ImageRegion() {}
};

}  // namespace layout
}  // namespace qx
