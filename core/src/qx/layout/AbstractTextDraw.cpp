// AbstractText: drawing at a point, into a box and scrolling, each string
// with the style's drop shadow under it.

#include <cmath>
#include <vector>

#include "qx/IFont.h"
#include "qx/SpriteGraphics.h"
#include "qx/TextAlignment.h"
#include "qx/TextLayout.h"
#include "qx/log/Guard.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/LayoutLog.h"

namespace qx {
namespace layout {

namespace {

// The float nearest 1/255, a hair above it: 255 * 255 * k is 255, not 254.
constexpr float kTextInverse255 = 0.003921569f;
// Room a looping text keeps between the end of one copy and the start of
// the next, in pixels: a string narrower than its box by more than this
// does not scroll.
constexpr float kLoopGapPixels = 21.0f;
// A quarter of the box more, so the band never shows both copies' ends at
// once on a short string.
constexpr float kLoopPeriodBoxShare = 0.25f;

// Toward zero, kept within what an int holds: a position far off screen
// must not make the conversion undefined.
int TruncToInt(float value)
{
    constexpr float kLimit = 1.0e9f;
    const float clamped = value < -kLimit ? -kLimit : (value > kLimit ? kLimit : value);
    return static_cast<int>(clamped);
}

BaseRectangle<int> WholePixels(float x, float y, float width, float height)
{
    return BaseRectangle<int>(TruncToInt(x), TruncToInt(y), TruncToInt(width), TruncToInt(height));
}

// The overlap of two rectangles; false when they share no area.
bool Overlap(const BaseRectangle<float>& a, const BaseRectangle<float>& b, BaseRectangle<float>& out)
{
    const float left = std::fmax(a.x, b.x);
    const float top = std::fmax(a.y, b.y);
    const float right = std::fmin(a.x + a.width, b.x + b.width);
    const float bottom = std::fmin(a.y + a.height, b.y + b.height);
    if (!(right > left && bottom > top))
        return false;
    out = BaseRectangle<float>(left, top, right - left, bottom - top);
    return true;
}

}  // namespace

Color AbstractText::InternalShadowColor(const FontDescription& style) const
{
    uint8_t sa, sr, sg, sb;
    style.GetDropShadowColor().GetARGB(sa, sr, sg, sb);
    uint8_t a, r, g, b;
    GetColor().GetARGB(a, r, g, b);
    // GetColor's alpha already carries alphaFactor: the fade applies once,
    // and the same way at a point and in a box.
    const float alpha = static_cast<float>(sa * a) * kTextInverse255;
    return Color(sr, sg, sb, static_cast<uint8_t>(alpha));
}

void AbstractText::DrawString(SpriteGraphics& graphics, const String& text, float x, float y)
{
    QX_FAIL_NOT_FINITE(traceLayout, x, y);
    const TextAlignment alignment(horizontalAlignment, verticalAlignment);
    const FontDescription* style = InternalStyle();
    if (style && style->HasDropShadow()) {
        graphics.SetColor(InternalShadowColor(*style));
        graphics.DrawString(text, x + style->GetDropShadowOffsetX(), y + style->GetDropShadowOffsetY(), alignment);
    }
    graphics.SetColor(GetColor());
    graphics.DrawString(text, x, y, alignment);
}

void AbstractText::DrawString(SpriteGraphics& graphics, const String& text, float x, float y, float width,
                              float height)
{
    QX_FAIL_NOT_FINITE(traceLayout, x, y, width, height);
    const TextAlignment alignment(horizontalAlignment, verticalAlignment);
    const FontDescription* style = InternalStyle();
    if (style && style->HasDropShadow()) {
        graphics.SetColor(InternalShadowColor(*style));
        graphics.DrawString(text,
                            WholePixels(x + style->GetDropShadowOffsetX(), y + style->GetDropShadowOffsetY(), width,
                                        height),
                            alignment);
    }
    graphics.SetColor(GetColor());
    graphics.DrawString(text, WholePixels(x, y, width, height), alignment);
}

void AbstractText::InternalMeasure(SpriteGraphics& graphics, const IFont& font, const String& s, float boxWidth)
{
    needsMeasure = false;
    if (scrollMode == kScrollLoop || scrollMode == kScrollAcross) {
        measuredExtent = static_cast<float>(font.MeasureStringBoundingBox(s).width);
    } else if (scrollMode == kScrollUp) {
        const TextLayout lines(graphics.GetGlyphs(s, font), boxWidth);
        measuredExtent = lines.GetHeight();
    }
}

void AbstractText::Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>&, float x, float y,
                        float width, float height, int mask)
{
    if (!(mask & kDrawTexts))
        return;
    const String& s = GetCaseTransformedString();
    if (s.empty())
        return;
    const FontDescription* style = InternalStyle();
    if (!style)
        return;
    graphics.PushAppearance();
    // Held here: the style may be replaced by a reload while we draw.
    const boost::shared_ptr<IFont> font = style->GetFont();
    float x0 = 0.0f, y0 = 0.0f;
    if (!font || !GetVertexPosition(0, x, y, width, height, x0, y0)) {
        graphics.PopAppearance();
        return;
    }
    graphics.SetFont(font);
    graphics.Push();
    if (transformed) {
        // About the first vertex; the pivot plays no part for texts.
        graphics.Translate(x0, y0, 0.0f);
        graphics.Scale(scaleX, scaleY, 1.0f);
        graphics.Rotate(rotation);
        graphics.Translate(-x0, -y0, 0.0f);
    }
    float x1 = 0.0f, y1 = 0.0f;
    if (IsPoint()) {
        DrawString(graphics, s, x0, y0);
    } else if (IsRectangle() && GetVertexPosition(1, x, y, width, height, x1, y1)) {
        const float w = x1 - x0;
        const float h = y1 - y0;
        if (needsMeasure)
            InternalMeasure(graphics, *font, s, w);
        InternalDrawScrolling(graphics, s, x0, y0, w, h);
    }
    graphics.Pop();
    graphics.PopAppearance();
}

void AbstractText::InternalDrawScrolling(SpriteGraphics& graphics, const String& s, float x0, float y0, float w,
                                         float h)
{
    const boost::shared_ptr<IClipRegion> noClip;
    const BaseRectangle<float> box(x0, y0, w, h);
    switch (scrollMode) {
    case kScrollNone:
        if (clipRegion)
            graphics.SetClipRegion(clipRegion);
        DrawString(graphics, s, x0, y0, w, h);
        if (clipRectSet || clipRegion)
            graphics.SetClipRegion(noClip);
        break;
    case kScrollLoop: {
        const float gap = measuredExtent + kLoopGapPixels;
        if (w > gap) {
            horizontalAlignment = baseHorizontalAlignment;
            verticalAlignment = baseVerticalAlignment;
            DrawString(graphics, s, x0, y0, w, h);
            break;
        }
        horizontalAlignment = TextAlignment::LEFT;
        verticalAlignment = TextAlignment::VCENTER;
        BaseRectangle<float> clip = box;
        if (hasScrollClip && !Overlap(box, scrollClip, clip))
            break;
        graphics.SetClip(clip);
        const float period = gap + kLoopPeriodBoxShare * w;
        DrawString(graphics, s, x0 + period * scrollPosition, y0 + 0.5f * h);
        DrawString(graphics, s, x0 + period * (scrollPosition + 1.0f), y0 + 0.5f * h);
        graphics.SetClipRegion(noClip);
        break;
    }
    case kScrollAcross: {
        horizontalAlignment = TextAlignment::LEFT;
        verticalAlignment = TextAlignment::VCENTER;
        const float shift = w * scrollPosition;
        if (shift < -measuredExtent)
            scrollMode = kScrollAcrossDone;
        graphics.SetClip(box);
        DrawString(graphics, s, x0 + shift, y0 + 0.5f * h);
        graphics.SetClipRegion(noClip);
        break;
    }
    case kScrollUp: {
        const float shift = h * scrollPosition;
        if (shift < -measuredExtent)
            scrollMode = kScrollUpDone;
        graphics.SetClip(box);
        // The drawing box keeps its bottom at the box's bottom and grows
        // upwards, so the lines enter from below.
        DrawString(graphics, s, x0, y0 + shift, w, h - shift);
        graphics.SetClipRegion(noClip);
        break;
    }
    default:
        // A finished pass (3, 5) or an unknown mode shows nothing.
        break;
    }
}

}  // namespace layout
}  // namespace qx
