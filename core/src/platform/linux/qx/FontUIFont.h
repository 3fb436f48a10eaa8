#pragma once
// A system font chosen by family name and size: fontconfig resolves the name
// to one of DejaVu's font files through a configuration of the program's own
// ("Helvetica", the engine's default face, becomes DejaVu Sans whatever else
// the machine has installed or prefers), FreeType measures and draws it. It draws every string itself, whatever it holds: the fallback font is
// kept for those who ask for it, never consulted.
//
// Lengths are the face's values in font units scaled to the size, unrounded;
// a string measures as one line: the sum of its advances, and the line
// height. It is also a system font for platform-facing code
// (IPlatformFontSource): FontToUIFont gives its family and size.
//
// Made on any thread (fontconfig is asked under a lock); then used by one
// thread at a time (the face's glyph slot is scratch).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/FreeTypeFace.h"
#include "platform/linux/qx/IPlatformFontSource.h"
#include "qx/IFont.h"

namespace qx {

class FontUIFont : public IFont, public IPlatformFontSource {
public:
    // The family's face at size points. Null, with a log line, for a size
    // that is not a positive finite number. A name fontconfig does not know
    // gets its nearest face, as any desktop program would; when no face at
    // all can be loaded the font measures 0 and draws nothing, said once in
    // the log here.
    static boost::shared_ptr<FontUIFont> Create(const String& name, float size);
    // The font file a family name (with the platform's "-Style" ending)
    // resolves to, and the face's index in it; an empty path for none.
    static std::pair<std::string, int> FaceFileFor(const String& name);

    // font: the family (UTF-8) and size asked for; face: the face that
    // stands for it, or null for none.
    FontUIFont(const PlatformFont& font, std::unique_ptr<FreeTypeFace> face);
    ~FontUIFont() override;

    int GetID() const override { return m_ID; }
    void DrawChar(IGraphicsContext& context, wchar_t c, float x, float y) const override;
    void DrawString(IGraphicsContext& context, String s, float x, float y) const override;
    boost::shared_ptr<Glyph> GetGlyph(wchar_t c) const override;
    float MeasureCharAdvance(wchar_t c) const override;
    float MeasureStringAdvance(String s) const override;
    BaseRectangle<int> MeasureCharBoundingBox(wchar_t c) const override;
    BaseRectangle<int> MeasureStringBoundingBox(String s) const override;
    float GetAscent() const override;
    float GetDescent() const override;
    float GetLineHeight() const override;
    int GetTextureFormat() const override;
    int GetBlending() const override;
    void SetFallback(boost::shared_ptr<IFont> fallback) override { m_Fallback = fallback; }
    boost::shared_ptr<IFont> GetFallback() const override { return m_Fallback; }

    PlatformFont GetPlatformFont() const override { return m_Font; }
    // False for a font without a face (it measures 0 and draws nothing).
    bool HasFace() const { return m_Face != nullptr; }

private:
    // Font units to points at the font's size.
    float InternalScaled(double units) const;
    // The one-line width of s in points.
    float InternalLineWidth(const String& s) const;
    void InternalFillGlyphs(const String& s) const;

    PlatformFont m_Font;
    std::unique_ptr<FreeTypeFace> m_Face;
    boost::shared_ptr<IFont> m_Fallback;
    int m_ID;
    mutable std::vector<uint16_t> m_Glyphs;
};

}  // namespace qx
