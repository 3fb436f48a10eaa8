#include "qx/TextAlignment.h"

#include <cmath>

#include "qx/IFont.h"

namespace qx {

namespace {

// Nearest whole number, halves away from zero: centred text starts on a
// whole point so its glyphs stay sharp.
float Nearest(float v)
{
    return std::round(v);
}

// A third of the ascent puts the middle of a line of capitals near the
// middle of the box.
constexpr float kCentreAscentShare = 0.33333334f;

}  // namespace

TextAlignment::TextAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical)
    : m_Horizontal(horizontal), m_Vertical(vertical)
{
}

float TextAlignment::GetX(float textWidth, const BaseRectangle<float>& rect) const
{
    switch (m_Horizontal) {
    case LEFT:
        return rect.x;
    case CENTER:
        return Nearest(rect.x + rect.width * 0.5f - textWidth * 0.5f);
    case RIGHT:
        return rect.x + rect.width - textWidth;
    }
    return 0.0f;
}

float TextAlignment::GetX(float textWidth, float x) const
{
    switch (m_Horizontal) {
    case LEFT:
        return x;
    case CENTER:
        return Nearest(x - textWidth * 0.5f);
    case RIGHT:
        return x - textWidth;
    }
    return 0.0f;
}

float TextAlignment::GetY(const IFont& font, int lineCount, const BaseRectangle<float>& rect) const
{
    const float lineHeight = font.GetLineHeight();
    // From the first line's baseline to the last one's, negated.
    const float linesAbove = lineHeight * (1.0f - static_cast<float>(lineCount));
    switch (m_Vertical) {
    case TOP:
        return rect.y + font.GetAscent();
    case BASELINE:
        // The last line's baseline on the bottom edge.
        return rect.y + rect.height + linesAbove;
    case VCENTER:
        if (lineCount == 1)
            return Nearest(rect.y + rect.height * 0.5f + font.GetAscent() * kCentreAscentShare);
        return Nearest(rect.y + rect.height * 0.5f + lineHeight + font.GetDescent() -
                       static_cast<float>(lineCount) * 0.5f * lineHeight);
    case BOTTOM:
        // Descent is negative: the last line's descenders end on the edge.
        return rect.y + rect.height + font.GetDescent() + linesAbove;
    }
    return 0.0f;
}

float TextAlignment::GetY(const IFont& font, float y) const
{
    return GetY(font, 1, BaseRectangle<float>(0.0f, std::trunc(y), 0.0f, 0.0f));
}

}  // namespace qx
