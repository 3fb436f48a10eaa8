#pragma once
// A coloured entity that draws a named image of a texture pack, with an
// optional clip rectangle given as fractions of the image. Every draw looks
// the current imageName up again, so screens may swap the picture at any
// time (an achievement icon chosen by number).

#include "qx/layout/AbstractColoredEntity.h"

namespace qx {

class TextureImage;

namespace layout {

class AbstractImageEntity : public AbstractColoredEntity {
public:
    // Both sizes, with and without an area, stay callable.
    using AbstractColoredEntity::GetHeight;
    using AbstractColoredEntity::GetWidth;

    // Only for duplication, which copies every field afterwards.
    AbstractImageEntity() {}
    explicit AbstractImageEntity(const String& name) : imageName(name) {}

    // The image is looked up in the pack and drawn when the mask has bit
    // value 1; a missing pack or image draws nothing.
    void Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x, float y, float width,
              float height, int mask) override;
    // Drawn from the first pack of the list that holds the image.
    void DrawFromPackList(SpriteGraphics& graphics, const PackList& packs, float x, float y, float width,
                          float height, int mask) override;
    bool ContainsPoint(float x, float y, float width, float height, float pointX, float pointY) override;
    float GetHeight() const override { return 0.0f; }
    float GetWidth() const override { return 0.0f; }

    // Fractions of the visible part of the image: (0, 1, 0, 1) shows all of
    // it, (0, 0.5, 0, 1) its left half. Marks the entity clipped for good;
    // only an image region draws with it. NaN is refused with a log line.
    void SetClip(float left, float right, float top, float bottom);
    // Back to opaque white (not to the colour of the layout data).
    void ResetColor() { SetColor(resetColor); }

    void DuplicateTo(const boost::shared_ptr<AbstractImageEntity>& target) const;

    String imageName;  // "image"
    Color resetColor = Color::WHITE;
    float clipLeft = 0.0f;
    float clipRight = 0.0f;
    float clipTop = 0.0f;
    float clipBottom = 0.0f;

protected:
    // Draws the image found in the pack into the area: each image class
    // places it in its own way.
    virtual void InternalDrawImage(SpriteGraphics& graphics, const boost::shared_ptr<TextureImage>& image,
                                   float x, float y, float width, float height) = 0;
};

}  // namespace layout
}  // namespace qx
