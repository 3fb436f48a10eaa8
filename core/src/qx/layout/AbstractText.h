#pragma once
// The base of the texts of a layout: a coloured entity that draws its
// string in a font style of the layout database, at its one vertex on one
// line or into the box of its two vertices broken into lines, optionally
// scrolling when the string is too long for the box. The concrete classes
// only say where the string comes from (ImmutableText: a string id of the
// text manager; MutableText: set by the screens).
//
// The display string (the string after the case transform) is cached and
// rebuilt on the first draw or measurement after the cache was marked
// stale, so neither the text manager nor the case conversion is asked every
// frame. The style itself is fetched from the layout database each time,
// so a reloaded database takes effect at once.
//
// Game thread only, no locks, like the layout that owns the text.

#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/QXString.h"
#include "qx/TextAlignment.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/CaseTransform.h"

namespace qx {

class IFont;

namespace layout {

class FontDescription;

class AbstractText : public AbstractColoredEntity {
public:
    // Values of scrollMode.
    static constexpr int kScrollNone = 0;
    static constexpr int kScrollLoop = 1;
    static constexpr int kScrollAcross = 2;  // one pass right to left
    static constexpr int kScrollAcrossDone = 3;
    static constexpr int kScrollUp = 4;  // one pass bottom to top
    static constexpr int kScrollUpDone = 5;

    AbstractText() {}

    // Only with the text bit (2) of the mask; draws nothing for an empty
    // display string or a style without a font.
    void Draw(SpriteGraphics& graphics, const boost::shared_ptr<TexturePack>& pack, float x, float y, float width,
              float height, int mask) override;
    // Advances the scroll; a step that is not finite is refused with a log
    // line.
    void Update(float seconds) override;

    // The string before any case transform.
    virtual String GetString() const = 0;

    // Does not mark the display string stale: the case transform of the new
    // style applies from the next rebuild.
    void SetFontDescriptionId(String descriptionId) { fontDescriptionId = descriptionId; }
    const String& GetFontDescriptionId() const { return fontDescriptionId; }
    // The font of the style; null when the style has none (or no layout
    // database exists any more).
    boost::shared_ptr<IFont> GetFont() const;

    // Both the current and the base alignment.
    void SetAlignment(TextAlignment::HorizontalAlignment horizontal, TextAlignment::VerticalAlignment vertical);

    // Looping (1) or none (0), whatever the mode was; the loop starts to
    // move only after ResetScrolling.
    void SetScrolling(bool on) { scrollMode = on ? kScrollLoop : kScrollNone; }
    // Any mode, e.g. kScrollUp for the credits, followed by ResetScrolling.
    void SetScrollMode(int mode) { scrollMode = mode; }
    int GetScrollMode() const { return scrollMode; }
    // Bounds a looping text must not draw outside of, besides its box.
    void SetScrollClip(const BaseRectangle<float>& bounds);
    // Starts the scroll again from its beginning; the next draw measures the
    // string anew.
    void ResetScrolling();

    // Marks the display string stale (a language change does so for every
    // text).
    void ClearCachedString() { cachedStringStale = true; }
    // NONE uses the style's transform.
    void SetCaseTransformOverride(CaseTransform value);
    // The effective case transform applied in place: the override, else the
    // style's.
    void ApplyCaseTransform(String& text) const;
    // The display string, rebuilt first when stale.
    const String& GetCaseTransformedString() const;

    // The display string's bounding box in the style's font; an empty box
    // (with a log line) when the style has no font.
    BaseRectangle<float> GetTextBoundingBox();
    // Renders the characters of the case-transformed text into the sprite
    // renderer's glyph cache ahead of the first draw; nothing (with a log
    // line) when the style has no font.
    void PrepareGlyphs(const String& text) const;

    // One string in the entity's colour with the style's drop shadow under
    // it, at a point on one line or broken into the box, in the current
    // alignment. The font must already be set on the renderer.
    void DrawString(SpriteGraphics& graphics, const String& text, float x, float y);
    void DrawString(SpriteGraphics& graphics, const String& text, float x, float y, float width, float height);

    // AbstractColoredEntity::DuplicateTo, then style, alignments, case
    // override and scroll state. The display string is not copied: the
    // target rebuilds its own.
    void DuplicateTo(const boost::shared_ptr<AbstractText>& target) const;

    String fontDescriptionId;
    TextAlignment::HorizontalAlignment horizontalAlignment = TextAlignment::LEFT;
    TextAlignment::VerticalAlignment verticalAlignment = TextAlignment::BASELINE;
    // What SetAlignment gave last; a looping text that fits again returns
    // to it.
    TextAlignment::HorizontalAlignment baseHorizontalAlignment = TextAlignment::LEFT;
    TextAlignment::VerticalAlignment baseVerticalAlignment = TextAlignment::BASELINE;
    CaseTransform caseTransformOverride = NONE;
    mutable String cachedString;
    mutable bool cachedStringStale = true;
    int scrollMode = kScrollNone;
    // Loop: 0 down to -1, wrapping; one pass: from 1 downwards.
    float scrollPosition = 0.0f;
    float scrollDelay = 0.0f;  // seconds waited before a loop moves
    bool needsMeasure = false;
    // Pixels: the string's width (modes 1, 2) or laid-out height (mode 4).
    float measuredExtent = 0.0f;
    BaseRectangle<float> scrollClip;
    bool hasScrollClip = false;

private:
    // The style of fontDescriptionId; null only once the layout database
    // has been shut down.
    FontDescription* InternalStyle() const;
    // The style's shadow colour faded with the entity: its alpha times the
    // alpha the entity draws with (which holds the fade factor once).
    Color InternalShadowColor(const FontDescription& style) const;
    void InternalMeasure(SpriteGraphics& graphics, const IFont& font, const String& s, float boxWidth);
    void InternalDrawScrolling(SpriteGraphics& graphics, const String& s, float x0, float y0, float w, float h);
};

}  // namespace layout
}  // namespace qx
