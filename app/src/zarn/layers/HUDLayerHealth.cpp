// The HUD's health bars: the player's arc around the minimap, cut to its
// fraction by a wedge-shaped clip polygon, and the opponents' straight bars
// over their car markers.

#include <cmath>
#include <vector>

#include "qx/ClipPolygon.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/layers/HUDFractions.h"
#include "zarn/layers/HUDLayer.h"

namespace zarn {
namespace layers {

// A fresh state is made on each call with a health component, so no flash carries over from the
// previous one. A null component drops the state and hides the bar. Without a layout the state
// still changes and only the visibility is left alone.
void HUDLayer::SetPlayerHealthBar(const qx::componentsold::component_ptr<car::HealthComponent>& health)
{
    const boost::shared_ptr<qx::layout::Layout> layout = InternalGetLayout();
    if (health) {
        m_PlayerHealthBar.reset(new HealthBarState(health));
    } else {
        m_PlayerHealthBar.reset();
    }
    if (layout)
        layout->SetEntityVisible(L"HUD_HEALTH_BAR", static_cast<bool>(m_PlayerHealthBar));
}

void HUDLayer::UpdatePlayerHealthBar(const boost::shared_ptr<qx::layout::Layout>& healthBarLayout)
{
    if (!m_PlayerHealthBar)
        return;
    const float f = m_PlayerHealthBar->GetFraction();
    const bool flash = m_PlayerHealthBar->IsFlashShown();
    // Colour and clip are brought up to date before the layout check because they live outside the
    // passed layout: the jam effect mixes its red from this stored colour.
    m_PlayerHealthColour = HealthBarState::GetHealthColour(f);
    GetHealthBarClip(m_BarClip, 0.0f, f);
    if (!healthBarLayout)
        return;
    healthBarLayout->SetColoredEntityAlpha(L"HEALTH_BAR_FLASH", 255);
    // Reddened by the jam as the jam effect tints it between draws.
    const qx::Color shown = m_JamIntensity > 0.0f
                                ? qx::Color::Interpolate(m_PlayerHealthColour, qx::Color::RED, ClampFraction(m_JamIntensity))
                                : m_PlayerHealthColour;
    healthBarLayout->SetColoredEntityColor(L"HEALTH_BAR_BG", shown);
    healthBarLayout->SetColoredEntityColor(L"HEALTH_BAR", shown);
    // When health drops from 0.8 to 0.6 the bar is cut to 0..0.6 and the flash to 0.6..0.8, so the
    // two meet without overlapping. While the flash is hidden its old clip is left as it is.
    healthBarLayout->SetEntityVisible(L"HEALTH_BAR_FLASH", flash);
    if (flash)
        GetHealthBarClip(m_FlashClip, f, m_PlayerHealthBar->GetFlashStartFraction());
}

// Cuts the arc with a triangle: one corner on the minimap's centre and two far outside, in the
// directions of the fractions from and to. Fraction 0 points at HELP_HEALTH_END and 1 at
// HELP_HEALTH. Without a polygon or a layout nothing changes.
void HUDLayer::GetHealthBarClip(const boost::shared_ptr<qx::ClipPolygon>& polygon, float from, float to)
{
    const boost::shared_ptr<qx::layout::Layout> layout = polygon ? InternalGetLayout() : nullptr;
    if (!layout)
        return;
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    const qx::layout::Layout::Point c = layout->GetEntityPosition(L"HUD_MINIMAP_CENTRE", 0.0f, 0.0f, width, height);
    const qx::BaseRectangle<float> r = layout->GetEntityRect(L"HUD_HEALTH_BAR", 0.0f, 0.0f, width, height);
    // The helpers are placed relative to the health bar's rectangle, so that rectangle has to be
    // resolved first and passed in as their parent area.
    const qx::layout::Layout::Point e = layout->GetEntityPosition(L"HELP_HEALTH_END", r.x, r.y, r.width, r.height);
    const qx::layout::Layout::Point s = layout->GetEntityPosition(L"HELP_HEALTH", r.x, r.y, r.width, r.height);
    const float ex = e.getX() - c.getX();
    const float ey = e.getY() - c.getY();
    const float sx = s.getX() - c.getX();
    const float sy = s.getY() - c.getY();
    const float d = std::sqrt(ex * ex + ey * ey);
    // Helper points on the centre make no arc: no wedge rather than NaNs.
    if (!(d > 0.0f)) {
        polygon->SetVertices(std::vector<Vectormath::Aos::Vector2>());
        return;
    }
    // The angle is measured from the +y axis towards -x, matching the lambda below, so the end
    // helper has to lie on the -x side of the centre. Rounding can push the quotient just past 1,
    // where acos would return NaN, hence the clamp.
    const float a0 = std::acos(std::fmax(-1.0f, std::fmin(1.0f, ey / d)));
    // The angle between the two helpers, from their dot product. Dividing by d squared takes both
    // to be equally far from the centre.
    const float sweep = std::acos(std::fmax(-1.0f, std::fmin(1.0f, (sx * ex + sy * ey) / (d * d))));
    // The triangle's outer side is a straight chord that comes closer to the centre than its
    // corners do. At ten times the helper distance it still clears the arc for wedges up to about
    // 168 degrees.
    const float radius = 10.0f * d;
    // With a sweep of 120 degrees, the fractions 0 and 0.5 open a wedge of 60 degrees.
    const float t0 = a0 + from * sweep;
    const float t1 = a0 + to * sweep;
    const auto at = [&](float t) {
        return Vectormath::Aos::Vector2(c.getX() - radius * std::sin(t), c.getY() + radius * std::cos(t));
    };
    polygon->SetVertices({Vectormath::Aos::Vector2(c.getX(), c.getY()), at(t0), at(t1)});
}

void HUDLayer::DrawOpponentHealthBar(qx::SpriteGraphics& graphics, const boost::shared_ptr<qx::TextureImage>& frame,
                                     const boost::shared_ptr<qx::TextureImage>& bar, float alpha, float scale,
                                     float markerX, float markerY, float tilt, const HealthBarState& state)
{
    // Held to 0..1 so that the bar can't outgrow its frame. A NaN fails both comparisons and ends
    // up as 0.
    const float f = state.GetFraction() > 1.0f ? 1.0f : (state.GetFraction() > 0.0f ? state.GetFraction() : 0.0f);
    const bool flash = state.IsFlashShown();
    const float lost = flash ? state.GetFlashStartFraction() - f : 0.0f;
    const qx::Color colour = HealthBarState::GetHealthColour(f, FractionToByte(alpha));
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const float x = markerX;
    const float y = markerY - scale * tweaks->m_HUDOpponentCarHealthBarHeightOffset;
    // Tests the bar's centre, so a bar that is partly over the edge is still drawn. The negated
    // form also turns NaN coordinates away. Returning here, ahead of the pushes, keeps the
    // graphics stacks balanced.
    if (!(x >= 0.0f && x < static_cast<float>(GetWidth()) && y >= 0.0f && y < static_cast<float>(GetHeight())))
        return;
    graphics.Push();
    graphics.PushAppearance();
    graphics.SetColor(colour);
    // From here on the marker point is the origin, so frame and bar are both centred by drawing
    // from minus half to plus half their size, and the tilt turns them about that point.
    graphics.Translate(x, y, 0.0f);
    if (tilt != 0.0f)
        graphics.Rotate(-tilt);
    const float widthFactor = tweaks->m_HUDOpponentCarHealthBarWidthScale * scale;
    const float heightFactor = tweaks->m_HUDOpponentCarHealthBarHeightScale * scale;
    if (frame) {
        const float w = static_cast<float>(frame->GetSourceWidth()) * widthFactor;
        const float h = static_cast<float>(frame->GetSourceHeight()) * heightFactor;
        graphics.DrawImage(frame, -w * 0.5f, -h * 0.5f, w * 0.5f, h * 0.5f);
    }
    if (bar) {
        const float w2 = static_cast<float>(bar->GetSourceWidth()) * widthFactor;
        const float h2 = static_cast<float>(bar->GetSourceHeight()) * heightFactor;
        const float left = -w2 * 0.5f;
        graphics.PushAppearance();
        graphics.SetColor(colour);
        // With a width of 100, health at 0.6 and a flash from 0.8, the bar runs from -50 to 10 and
        // the white piece below from 10 to 30.
        graphics.DrawImage(bar, left, -h2 * 0.5f, left + w2 * f, h2 * 0.5f);
        graphics.PopAppearance();
        if (flash && lost > 0.0f) {
            graphics.PushAppearance();
            graphics.SetColor(qx::Color(255, 255, 255, FractionToByte(alpha)));
            graphics.DrawImage(bar, left + w2 * f, -h2 * 0.5f, left + w2 * f + lost * w2, h2 * 0.5f);
            graphics.PopAppearance();
        }
    }
    // Undoes the two pushes in reverse order. An exit added between them and here would have to do
    // the same.
    graphics.PopAppearance();
    graphics.Pop();
}

}  // namespace layers
}  // namespace zarn
