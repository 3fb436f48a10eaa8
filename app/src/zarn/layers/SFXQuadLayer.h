#pragma once
// A fade drawn as a flash: additive or alpha-blended, optionally textured,
// and fading faster than linearly (the drawn opacity is the square of the
// alpha fraction). It moves and hands over exactly as a FadeLayer does;
// its creator builds it with either fade constructor and then sets the
// blend mode, the texture and, where it drives alpha itself, the holding
// state.
//
// Game thread only.

#include <boost/intrusive_ptr.hpp>

#include "zarn/layers/FadeLayer.h"

namespace m3g {
class Texture2D;
}  // namespace m3g

namespace zarn {
namespace layers {

class SFXQuadLayer : public FadeLayer {
public:
    using FadeLayer::FadeLayer;
    ~SFXQuadLayer() override;

    using FadeLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;

    int GetBlendMode() const { return m_BlendMode; }
    // One of the compositing blend modes (64 to 71, 80 to 85); any other
    // value is refused with a log line.
    void SetBlendMode(int mode);
    const boost::intrusive_ptr<::m3g::Texture2D>& GetTexture() const { return m_Texture; }
    // The texture's source rectangle (texture coordinates s0, t0 to s1, t1)
    // is stretched over the whole layer; without a texture the layer is
    // filled with the colour. Non-finite coordinates are refused.
    void SetTexture(const boost::intrusive_ptr<::m3g::Texture2D>& texture, float s0 = 0.0f, float t0 = 0.0f,
                    float s1 = 1.0f, float t1 = 1.0f);

    // The opacity drawn for an alpha: (alpha / 255)^2 x 255, truncated, with
    // alpha cut to 0..255 first.
    static int GetDrawnOpacity(float alpha);

private:
    int m_BlendMode = 64;
    boost::intrusive_ptr<::m3g::Texture2D> m_Texture;
    float m_Source[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace layers
}  // namespace zarn
