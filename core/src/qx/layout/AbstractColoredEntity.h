#pragma once
// An entity that draws something in a colour: images, stretching images,
// fills and texts. It keeps its own base colour, blend code, fade factor
// and tint; the layout fades and tints whole trees by writing the last two
// into every coloured entity, so each keeps its base colour throughout.

#include <cstdint>

#include "qx/Color.h"
#include "qx/layout/Entity.h"

namespace qx {
namespace layout {

class AbstractColoredEntity : public Entity {
public:
    // Blend codes handed to the sprite renderer.
    static constexpr int kBlendAlpha = 64;
    static constexpr int kBlendAlphaAdd = 65;
    static constexpr int kBlendAdd = 69;
    // Bits of the draw mask: images and fills draw with 1, texts with 2.
    static constexpr int kDrawImages = 1;
    static constexpr int kDrawTexts = 2;

    AbstractColoredEntity() {}

    // The whole colour, alpha included.
    void SetColor(Color colour) { color = colour; }
    // Red, green and blue; the alpha stays.
    void SetRGB(uint8_t red, uint8_t green, uint8_t blue);
    // The alpha; red, green and blue stay.
    void SetAlpha(uint8_t alpha);
    // The fade factor, kept to 0..1 (alpha is 8 bits: a factor above 1 would
    // wrap a bright colour round to a faint one). NaN is refused with a log
    // line.
    void SetAlphaFactor(float factor);
    // What the entity draws with: red, green and blue are the base colour's
    // times the tint's (/ 255), alpha the base alpha times the fade factor;
    // the tint's alpha plays no part.
    Color GetColor() const;

    // Entity::DuplicateTo, then blend code, colour and fade factor; the
    // target's tint is left alone (white on a new entity).
    void DuplicateTo(const boost::shared_ptr<AbstractColoredEntity>& target) const;

    int blendMode = kBlendAlpha;
    float alphaFactor = 1.0f;  // 0..1, multiplied into the alpha
    Color color = Color::WHITE;
    Color modulationColor = Color::WHITE;  // multiplied into red, green, blue
};

}  // namespace layout
}  // namespace qx
