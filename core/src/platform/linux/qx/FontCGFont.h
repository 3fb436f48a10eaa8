#pragma once
// A TrueType font loaded from an engine stream (the game's own font files),
// measured and drawn glyph by glyph through FreeType. Its character map
// (qx::TTFInfo) decides which strings it can draw: a string with any
// character the map lacks goes whole to the fallback font, and without a
// fallback is not drawn and measures zero.
//
// Metrics are the face's values in font units times size / units per em,
// each raised to the next whole number of points; boxes carry a margin of 2
// points for rendering. Used by one thread at a time (the scratch vectors
// and the face's glyph slot are overwritten by every string operation).

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/FreeTypeFace.h"
#include "qx/IFont.h"

namespace qx {

class IInputStream;
class TTFInfo;

class FontCGFont : public IFont {
public:
    // Reads the character map from the stream's current position, then the
    // whole stream from its start into memory the font owns: the stream's
    // owner destroys it as soon as Load returns. Null, with a log line, for
    // a stream without a readable character map, bytes FreeType refuses, or
    // a size that is not a positive finite number.
    static boost::shared_ptr<FontCGFont> Load(IInputStream& stream, float size);

    FontCGFont(std::unique_ptr<FreeTypeFace> face, const boost::shared_ptr<TTFInfo>& characterMap, float size);
    ~FontCGFont() override;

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

    float GetSize() const { return m_Size; }
    // Points per font unit: size / units per em.
    float GetScale() const { return m_Scale; }

private:
    // ceil(units x scale) as a whole number.
    int InternalScaledCeil(float units) const;
    // Fills m_Glyphs with the glyphs of s.
    void InternalFillGlyphs(const String& s) const;

    std::unique_ptr<FreeTypeFace> m_Face;
    int m_ID;
    boost::shared_ptr<TTFInfo> m_CharacterMap;
    float m_Size;
    float m_Scale;
    boost::shared_ptr<IFont> m_Fallback;
    // Reused by every string operation so that measuring allocates nothing
    // once they have grown.
    mutable std::vector<uint16_t> m_Glyphs;
    mutable std::vector<int> m_Advances;  // font units
    mutable std::vector<FreeTypeFace::GlyphBox> m_Boxes;
};

}  // namespace qx
