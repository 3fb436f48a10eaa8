#pragma once
// An image stretched as one piece between its two vertices (layout kind
// "STRETCH"): no fixed borders, only the margins the texture pack trimmed
// keep their size. Corners given right to left or bottom to top mirror the
// picture on that axis. No clip applies to it.

#include "qx/layout/AbstractImageEntity.h"

namespace qx {
namespace layout {

class StretchingImageRegion : public AbstractImageEntity {
public:
    // Both sizes, with and without an area, stay callable.
    using AbstractImageEntity::GetHeight;
    using AbstractImageEntity::GetWidth;

    explicit StretchingImageRegion(const String& name) : AbstractImageEntity(name) {}

    // The normalised box of the two vertices, every edge inside.
    bool ContainsPoint(float x, float y, float width, float height, float pointX, float pointY) override;
    boost::shared_ptr<Entity> Duplicate() const override;
    // Signed: negative when vertex 1 lies left of (above) vertex 0.
    float GetHeight(float origin, float size) const override { return InternalSpanY(origin, size); }
    float GetWidth(float origin, float size) const override { return InternalSpanX(origin, size); }

protected:
    void InternalDrawImage(SpriteGraphics& graphics, const boost::shared_ptr<TextureImage>& image, float x,
                           float y, float width, float height) override;

private:
    StretchingImageRegion() {}
};

}  // namespace layout
}  // namespace qx
