#pragma once
// Breaks a run of glyphs into lines no wider than a width, at newlines,
// spaces and soft hyphens. Lines point at the glyph buffer's glyphs, which
// stay valid only for the current draw.

#include <cstddef>
#include <vector>

namespace qx {

class Glyph;

class TextLayout {
public:
    struct Line {
        float width = 0.0f;  // the sum of its glyphs' advances
        std::vector<Glyph*> glyphs;
    };

    TextLayout();
    TextLayout(const std::vector<Glyph*>& glyphs, float width);

    void Layout(const std::vector<Glyph*>& glyphs, float width);
    // Lines times the line height of the first glyph's font; 0 without lines.
    float GetHeight() const;
    const std::vector<Line>& GetLines() const { return m_Lines; }

    // The sum of the advances; 0 for none.
    static float GetGlyphsWidth(const std::vector<Glyph*>& glyphs);

private:
    // The lines past count go to the spares, their storage kept.
    void InternalKeepLines(size_t count);
    // An empty line at the end, a spare one where there is one.
    Line& InternalNextLine();

    std::vector<Line> m_Lines;
    // Lines of earlier layouts, reused by the next: a layout made again and
    // again (a text drawn each frame) allocates nothing once its lines are
    // there.
    std::vector<Line> m_Spare;
};

}  // namespace qx
