#pragma once
// Builds whole TrueType fonts byte by byte from the sfnt tables (head, hhea,
// maxp, hmtx, loca, glyf and a format-4 cmap), independent of FreeType and
// of our character-map reader, so that a test chooses every number the font
// reports: units per em, ascender, descender and line gap, each glyph's box
// and advance, and which character maps to which glyph. The table directory
// and the cmap come from SfntBuilder and CMapBuilder.
//
// Each glyph is a rectangle (one contour of four on-curve points) or has no
// outline at all. Glyph 0 is the missing-glyph box.
//
//   auto bytes = TrueTypeBuilder().UnitsPerEm(2048).Metrics(1854, -434, 67)
//                    .Glyph(L'A', 1200, {100, -200, 1000, 1600}).Build();

#include <cstdint>
#include <map>
#include <vector>

#include "support/SfntBuilder.h"

namespace qx {
namespace testsupport {

class TrueTypeBuilder {
public:
    using Bytes = SfntBytes;

    // Font units, y up, origin on the baseline at the pen. A box of zero
    // width or height is a glyph without an outline (a space).
    struct Box {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    TrueTypeBuilder& UnitsPerEm(int unitsPerEm);
    // The horizontal header's ascender, descender (negative) and line gap.
    TrueTypeBuilder& Metrics(int ascender, int descender, int lineGap);
    // Glyph 0, drawn for a character the font does not map.
    TrueTypeBuilder& MissingGlyph(int advance, const Box& box);
    // A new glyph (numbered in order from 1) that the character maps to.
    TrueTypeBuilder& Glyph(wchar_t c, int advance, const Box& box);
    // Maps a character to any glyph number, also one the font lacks.
    TrueTypeBuilder& Map(wchar_t c, int glyph);

    Bytes Build() const;

private:
    struct GlyphData {
        int advance = 0;
        Box box;
    };

    Bytes InternalHead() const;
    Bytes InternalHhea() const;
    Bytes InternalMaxp() const;
    Bytes InternalHmtx() const;
    // glyf, and loca with long offsets into it.
    void InternalGlyfLoca(Bytes& glyf, Bytes& loca) const;
    Bytes InternalCmap() const;

    int m_UnitsPerEm = 1000;
    int m_Ascender = 800;
    int m_Descender = -200;
    int m_LineGap = 0;
    std::vector<GlyphData> m_Glyphs = std::vector<GlyphData>(1);
    std::map<uint16_t, uint16_t> m_CharacterMap;
};

}  // namespace testsupport
}  // namespace qx
