#pragma once
// A font as the glyph buffer sees it: measures characters and strings and
// draws them into a drawing context over an image. Lengths are points; the
// y axis points down and a pen position lies on the baseline, so ascent is
// above it and descent (negative) below.

#include <boost/shared_ptr.hpp>

#include "qx/BaseRectangle.h"
#include "qx/QXString.h"

namespace qx {

class Glyph;
class IGraphicsContext;
class IInputStream;

class IFont {
public:
    virtual ~IFont() {}

    // Everything but SetFallback is const: the glyph buffer renders and
    // measures through a const reference to the font.

    // Unique among live fonts: the glyph buffer keys its cache by it.
    virtual int GetID() const = 0;
    virtual void DrawChar(IGraphicsContext& context, wchar_t c, float x, float y) const = 0;
    virtual void DrawString(IGraphicsContext& context, String s, float x, float y) const = 0;
    // Glyphs are made by the glyph buffer; fonts hand back none.
    virtual boost::shared_ptr<Glyph> GetGlyph(wchar_t c) const = 0;
    virtual float MeasureCharAdvance(wchar_t c) const = 0;
    virtual float MeasureStringAdvance(String s) const = 0;
    // Relative to the pen position, with room around the glyph for rendering.
    virtual BaseRectangle<int> MeasureCharBoundingBox(wchar_t c) const = 0;
    virtual BaseRectangle<int> MeasureStringBoundingBox(String s) const = 0;
    virtual float GetAscent() const = 0;
    virtual float GetDescent() const = 0;
    virtual float GetLineHeight() const = 0;
    // The image format of glyph pages for this font.
    virtual int GetTextureFormat() const = 0;
    // The blend mode its glyphs are drawn with.
    virtual int GetBlending() const = 0;
    virtual void SetFallback(boost::shared_ptr<IFont> fallback) = 0;
    virtual boost::shared_ptr<IFont> GetFallback() const = 0;

    // The factory, defined by the platform layer. Each gives an empty pointer,
    // with a log line, for a size that is not a positive finite number.
    //
    // The system's default face ("Helvetica") at size points.
    static boost::shared_ptr<IFont> CreateDefaultFont(float size);
    // The system font of that name at size points. A name the system does
    // not know gets its nearest face.
    static boost::shared_ptr<IFont> CreatePlatformFont(const String& name, float size);
    // A TrueType font read from the stream (its character map from the
    // current position, then the whole file from the start). The font takes
    // what it needs before returning: the caller may destroy the stream at
    // once. Empty for a stream without a readable character map or with
    // bytes the rasteriser refuses.
    static boost::shared_ptr<IFont> CreateFontFromStream(IInputStream& stream, float size);

    // 1, 2, 3 ... in order of calls; every font takes one in its constructor.
    // Fonts are made on several threads, so the counter is atomic.
    static int CreateID();
};

}  // namespace qx
