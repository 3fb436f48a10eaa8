#pragma once
// A full-screen quad of one colour over the layers below it, whose opacity
// its owner sets every frame: the showroom camera darkens the view through
// it between its shots. It never changes its alpha by itself and lets every
// event through. The quad is drawn at opacity (alpha / 255)^2, so it clears
// faster than linearly as the alpha falls.
//
// Game thread only: the owner sets it from its update, the layer stack
// draws it.

#include <cstdint>

#include "qx/SpriteGraphicsLayer.h"

namespace zarn {
namespace cameras {

class FadeQuadLayer : public qx::SpriteGraphicsLayer {
public:
    // Transparent black, alpha blending (64).
    FadeQuadLayer();
    ~FadeQuadLayer() override;

    // 0 to 255; a value outside that range is kept within it, a NaN is
    // refused with a log line.
    void SetAlpha(float alpha);
    float GetAlpha() const { return m_Alpha; }
    void SetColor(uint8_t red, uint8_t green, uint8_t blue);
    // The scene graph's compositing constant: 64 alpha, 65 additive alpha.
    void SetBlending(int blending) { m_Blending = blending; }
    int GetBlending() const { return m_Blending; }

    // The opacity the quad is drawn with, 0 to 255.
    uint8_t GetDrawnOpacity() const;

    using qx::SpriteGraphicsLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;

private:
    float m_Alpha;
    uint8_t m_Red;
    uint8_t m_Green;
    uint8_t m_Blue;
    int m_Blending;
};

}  // namespace cameras
}  // namespace zarn
