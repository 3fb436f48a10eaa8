/*
 * Draws the layer's rectangle in one colour or texture, with an opacity that follows the square of
 * the fade's alpha. Drawing also corrects the alpha: it is cut to its limits and written back, so
 * OnDraw changes state that the fade goes on from.
 */
#include "zarn/layers/SFXQuadLayer.h"

#include <algorithm>

#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"
#include "zarn/layers/LayersLog.h"

namespace zarn {
namespace layers {

// Destroying the layer releases m_Texture, so this is defined where Texture2D.h is included.
SFXQuadLayer::~SFXQuadLayer() {}

void SFXQuadLayer::SetBlendMode(int mode)
{
    QX_FAIL_COND(!::m3g::CompositingMode::IsBlendingMode(mode) && mode != ::m3g::CompositingMode::REPLACE,
                 g_LayersWarn, "blend mode " << mode);
    m_BlendMode = mode;
}

void SFXQuadLayer::SetTexture(const boost::intrusive_ptr<::m3g::Texture2D>& texture, float s0, float t0, float s1,
                              float t1)
{
    // Tested before anything is stored, so a refused call leaves the former texture and its
    // rectangle together.
    QX_FAIL_NOT_FINITE(g_LayersWarn, s0, t0, s1, t1);
    m_Texture = texture;
    m_Source[0] = s0;
    m_Source[1] = t0;
    m_Source[2] = s1;
    m_Source[3] = t1;
}

int SFXQuadLayer::GetDrawnOpacity(float alpha)
{
    // Written as a negated comparison so that NaN gives 0 too. Further down, an alpha of 127.5 is
    // the fraction 0.5, squared 0.25, and 63.75 is truncated to 63.
    if (!(alpha > 0.0f))
        return 0;
    const float fraction = std::min(alpha, kOpaqueAlpha) / kOpaqueAlpha;
    return static_cast<int>(fraction * fraction * kOpaqueAlpha);
}

void SFXQuadLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (m_Alpha == 0.0f)
        return;
    graphics.SetBlending(m_BlendMode);
    if (m_Alpha > m_MaxAlpha)
        m_Alpha = m_MaxAlpha;
    // An alpha below the minimum is raised to it and skips this draw; one equal to the minimum, or
    // NaN, is stopped by the next test.
    if (m_Alpha < s_MinAlpha) {
        m_Alpha = s_MinAlpha;
        return;
    }
    if (!(m_Alpha > s_MinAlpha))
        return;
    const float opacity = static_cast<float>(GetDrawnOpacity(m_Alpha));
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    graphics.SetColor(InternalFillColor(opacity));
    if (m_Texture) {
        graphics.DrawTextureRegion(0.0f, 0.0f, width, height, m_Texture.get(), m_Source[0], m_Source[1], m_Source[2],
                                   m_Source[3]);
    } else {
        graphics.FillRect(0.0f, 0.0f, width, height);
    }
}

}  // namespace layers
}  // namespace zarn
