/*
 * Stores a colour, a blending mode and a clamped alpha from the owner's setters, and on each draw
 * turns them into one filled rectangle the size of the layer.
 */
#include "zarn/cameras/FadeQuadLayer.h"

#include "qx/Color.h"
#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"

namespace zarn {
namespace cameras {

namespace {

qx::log::LogBuffer g_Warn("Cameras/FadeQuadLayer/warn", &qx::log::warn, true, false);

constexpr int kAlphaBlending = 64;
constexpr float kOpaqueAlpha = 255.0f;

}  // namespace

FadeQuadLayer::FadeQuadLayer()
    : qx::SpriteGraphicsLayer("FadeQuadLayer"), m_Alpha(0.0f), m_Red(0), m_Green(0), m_Blue(0),
      m_Blending(kAlphaBlending)
{
}

FadeQuadLayer::~FadeQuadLayer() {}

void FadeQuadLayer::SetAlpha(float alpha)
{
    // NaN compares false with both bounds, so the clamp below would let it into m_Alpha.
    QX_FAIL_COND(alpha != alpha, g_Warn, "alpha is NaN");
    m_Alpha = alpha < 0.0f ? 0.0f : (alpha > kOpaqueAlpha ? kOpaqueAlpha : alpha);
}

void FadeQuadLayer::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    m_Red = red;
    m_Green = green;
    m_Blue = blue;
}

uint8_t FadeQuadLayer::GetDrawnOpacity() const
{
    const float share = m_Alpha / kOpaqueAlpha;
    // The cast truncates: alpha 128 gives 64, and alpha 15 gives 0, which OnDraw skips.
    return static_cast<uint8_t>(share * share * kOpaqueAlpha);
}

void FadeQuadLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    const uint8_t opacity = GetDrawnOpacity();
    if (opacity == 0)
        return;
    // The push and pop keep this blending and colour from leaking into later drawing.
    graphics.PushAppearance();
    graphics.SetBlending(m_Blending);
    graphics.SetColor(qx::Color(m_Red, m_Green, m_Blue, opacity));
    graphics.FillRect(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    graphics.PopAppearance();
}

}  // namespace cameras
}  // namespace zarn
