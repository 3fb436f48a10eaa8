/*
 * Draws a vertical gauge as two rectangles, a black track and a coloured fill over it. SetLevel
 * keeps the level within 0 to 1, which OnDraw relies on to keep the fill inside the bounds.
 */
#include "zarn/LevelBar.h"

#include <algorithm>
#include <cmath>

#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"

namespace zarn {

namespace {

qx::log::LogBuffer g_Warn("LevelBar/warn", &qx::log::warn, true, false);

// Constraint bases are 16 bits wide.
uint16_t Points(int points)
{
    // Clamped before the cast, which would otherwise wrap: 70000 would become 4464 instead of
    // 65535.
    return static_cast<uint16_t>(std::clamp(points, 0, 0xFFFF));
}

}  // namespace

LevelBar::LevelBar(const qx::String& widgetName, int widthPoints, int heightPoints)
    : qx::ui::Widget(widgetName), m_WidthPoints(widthPoints), m_HeightPoints(heightPoints)
{
}

LevelBar::~LevelBar() {}

void LevelBar::UpdateSizeConstraints()
{
    widthConstraint = qx::ui::Constraint(Points(m_WidthPoints), 0);
    heightConstraint = qx::ui::Constraint(Points(m_HeightPoints), 0);
}

void LevelBar::SetLevel(float level)
{
    // Tested before the clamp, whose comparisons are all false for a NaN and would let it through.
    QX_FAIL_COND(std::isnan(level), g_Warn, "level is not a number");
    m_Level = std::clamp(level, 0.0f, 1.0f);
}

void LevelBar::OnDraw(qx::SpriteGraphics& graphics)
{
    graphics.SetColor(qx::Color::BLACK);
    graphics.FillRect(bounds);
    // Whole points, so the edge of the fill does not blur.
    const int filled = static_cast<int>(m_Level * static_cast<float>(bounds.height));
    if (filled <= 0)
        return;
    graphics.SetColor(m_FillColor);
    // With y 10, height 200 and level 0.25, filled is 50 and the fill starts at y 160.
    graphics.FillRect(qx::BaseRectangle<int>(bounds.x, bounds.y + bounds.height - filled, bounds.width, filled));
}

}  // namespace zarn
