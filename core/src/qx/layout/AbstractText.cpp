// AbstractText: style, case transform, display-string cache, scrolling
// state and copying. Drawing is in AbstractTextDraw.cpp.

#include "qx/layout/AbstractText.h"

#include <cmath>

#include "qx/GlyphBuffer.h"
#include "qx/IFont.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/LayoutLog.h"

namespace qx {
namespace layout {

namespace {

// A loop waits this long after a restart before it moves.
constexpr float kLoopDelaySeconds = 0.5f;
// Every scroll moves a tenth of its box per second.
constexpr float kScrollPerSecond = 0.1f;

}  // namespace

FontDescription* AbstractText::InternalStyle() const
{
    LayoutData* data = LayoutData::GetInstance();
    return data ? &data->GetFontDescription(fontDescriptionId) : nullptr;
}

boost::shared_ptr<IFont> AbstractText::GetFont() const
{
    const FontDescription* style = InternalStyle();
    return style ? style->GetFont() : boost::shared_ptr<IFont>();
}

void AbstractText::SetAlignment(TextAlignment::HorizontalAlignment horizontal,
                                TextAlignment::VerticalAlignment vertical)
{
    horizontalAlignment = baseHorizontalAlignment = horizontal;
    verticalAlignment = baseVerticalAlignment = vertical;
}

void AbstractText::SetScrollClip(const BaseRectangle<float>& bounds)
{
    QX_FAIL_NOT_FINITE(traceLayout, bounds.x, bounds.y, bounds.width, bounds.height);
    scrollClip = bounds;
    hasScrollClip = true;
}

void AbstractText::ResetScrolling()
{
    switch (scrollMode) {
    case kScrollLoop:
        scrollPosition = 0.0f;
        scrollDelay = 0.0f;
        needsMeasure = true;
        break;
    case kScrollAcross:
    case kScrollAcrossDone:
        scrollPosition = 1.0f;
        scrollMode = kScrollAcross;
        needsMeasure = true;
        break;
    case kScrollUp:
    case kScrollUpDone:
        scrollPosition = 1.0f;
        scrollMode = kScrollUp;
        needsMeasure = true;
        break;
    default:
        break;
    }
}

void AbstractText::Update(float seconds)
{
    QX_FAIL_NOT_FINITE(traceLayout, seconds);
    switch (scrollMode) {
    case kScrollLoop:
        if (scrollDelay < kLoopDelaySeconds) {
            scrollDelay += seconds;
            return;
        }
        scrollPosition -= kScrollPerSecond * seconds;
        // One band period per unit: a long step (a resumed game) is folded
        // first, so the wrap never counts up from a huge value one by one.
        if (scrollPosition <= -2.0f)
            scrollPosition = std::fmod(scrollPosition, 1.0f);
        while (scrollPosition <= -1.0f)
            scrollPosition += 1.0f;
        break;
    case kScrollAcross:
    case kScrollAcrossDone:
    case kScrollUp:
    case kScrollUpDone:
        // Unbounded: the draw ends the pass once the string has left the box.
        scrollPosition -= kScrollPerSecond * seconds;
        break;
    default:
        break;
    }
}

void AbstractText::SetCaseTransformOverride(CaseTransform value)
{
    caseTransformOverride = value;
    cachedStringStale = true;
}

void AbstractText::ApplyCaseTransform(String& text) const
{
    int transform = caseTransformOverride;
    if (transform == NONE) {
        const FontDescription* style = InternalStyle();
        transform = style ? style->GetCaseTransform() : NONE;
    }
    // The platform converts under a UTF-8 locale: accented and other
    // non-ASCII letters change case too ("é" to "É").
    if (transform == UPPERCASE)
        text = Platform::StringToUpperCase(text);
    else if (transform == LOWERCASE)
        text = Platform::StringToLowerCase(text);
}

const String& AbstractText::GetCaseTransformedString() const
{
    if (cachedStringStale) {
        cachedString = GetString();
        ApplyCaseTransform(cachedString);
        cachedStringStale = false;
    }
    return cachedString;
}

BaseRectangle<float> AbstractText::GetTextBoundingBox()
{
    const boost::shared_ptr<IFont> font = GetFont();
    QX_FAIL_COND_V(!font, traceLayout, BaseRectangle<float>(),
                   "text " << id << " has no font (style " << fontDescriptionId << ")");
    const BaseRectangle<int> box = font->MeasureStringBoundingBox(GetCaseTransformedString());
    return BaseRectangle<float>(static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                                static_cast<float>(box.height));
}

void AbstractText::PrepareGlyphs(const String& text) const
{
    const boost::shared_ptr<IFont> font = GetFont();
    QX_FAIL_COND(!font, traceLayout, "text " << id << " has no font (style " << fontDescriptionId << ")");
    String shown(text);
    ApplyCaseTransform(shown);
    SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().PrepareCharactersInString(font, shown);
}

void AbstractText::DuplicateTo(const boost::shared_ptr<AbstractText>& target) const
{
    AbstractColoredEntity::DuplicateTo(target);
    if (!target)
        return;
    target->fontDescriptionId = fontDescriptionId;
    target->horizontalAlignment = horizontalAlignment;
    target->verticalAlignment = verticalAlignment;
    target->baseHorizontalAlignment = baseHorizontalAlignment;
    target->baseVerticalAlignment = baseVerticalAlignment;
    target->caseTransformOverride = caseTransformOverride;
    target->scrollMode = scrollMode;
    target->scrollPosition = scrollPosition;
    target->scrollDelay = scrollDelay;
    target->needsMeasure = needsMeasure;
    target->measuredExtent = measuredExtent;
    target->scrollClip = scrollClip;
    target->hasScrollClip = hasScrollClip;
    // Its style or override may have changed under a string it cached.
    target->cachedStringStale = true;
}

}  // namespace layout
}  // namespace qx
