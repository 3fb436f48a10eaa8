#include "qx/TextLayout.h"

#include <cstddef>

#include "qx/Glyph.h"
#include "qx/IFont.h"
#include "qx/log/Guard.h"

namespace qx {

namespace {

constexpr wchar_t kNewline = 10;
constexpr wchar_t kSpace = 32;
constexpr wchar_t kSoftHyphen = 173;

// One past the last glyph of the line that begins at start.
size_t FindLineEnd(const std::vector<Glyph*>& g, size_t start, float width)
{
    const size_t n = g.size();
    if (g[start]->GetCharacter() == kNewline)
        return start + 1;

    float sum = g[start]->GetAdvance();
    // A break position equal to start means none: the line's first glyph
    // is never a place to break after.
    size_t lastSpace = start;
    size_t lastHyphen = start;
    size_t overflow = start;
    if (!(width < sum)) {
        size_t i = start + 1;
        for (; i < n; ++i) {
            const wchar_t c = g[i]->GetCharacter();
            if (c == kNewline)
                return i + 1;  // the newline ends the line and stays in it
            if (c == kSpace)
                lastSpace = i;
            else if (c == kSoftHyphen)
                lastHyphen = i;
            sum += g[i]->GetAdvance();
            if (width < sum)
                break;
        }
        if (i == n)
            return n;
        overflow = i;
    }

    // A space wins over a soft hyphen wherever each lies; the space stays at
    // the end of the line even when it was the glyph that overflowed.
    if (lastSpace != start)
        return lastSpace + 1;
    if (lastHyphen != start)
        return lastHyphen + 1;
    // A line always takes at least one glyph.
    return overflow == start ? start + 1 : overflow;
}

}  // namespace

TextLayout::TextLayout() {}

TextLayout::TextLayout(const std::vector<Glyph*>& glyphs, float width)
{
    Layout(glyphs, width);
}

void TextLayout::Layout(const std::vector<Glyph*>& glyphs, float width)
{
    InternalKeepLines(0);
    for (const Glyph* glyph : glyphs)
        QX_FAIL_COND(!glyph, log::warn, "a null glyph among " << glyphs.size());

    const size_t n = glyphs.size();
    for (size_t start = 0; start < n;) {
        const size_t next = FindLineEnd(glyphs, start, width);
        Line& line = InternalNextLine();
        line.glyphs.reserve(next - start);
        for (size_t i = start; i < next; ++i) {
            Glyph* glyph = glyphs[i];
            // Soft hyphens show only where the line breaks at one.
            if (glyph->GetCharacter() == kSoftHyphen && i + 1 != next)
                continue;
            line.width += glyph->GetAdvance();
            line.glyphs.push_back(glyph);
        }
        start = next;
    }
}

void TextLayout::InternalKeepLines(size_t count)
{
    while (m_Lines.size() > count) {
        m_Spare.push_back(std::move(m_Lines.back()));
        m_Lines.pop_back();
    }
}

TextLayout::Line& TextLayout::InternalNextLine()
{
    if (m_Spare.empty()) {
        m_Lines.emplace_back();
    } else {
        m_Lines.push_back(std::move(m_Spare.back()));
        m_Spare.pop_back();
    }
    Line& line = m_Lines.back();
    line.width = 0.0f;
    line.glyphs.clear();
    return line;
}

float TextLayout::GetHeight() const
{
    if (m_Lines.empty() || m_Lines.front().glyphs.empty())
        return 0.0f;
    const IFont* font = m_Lines.front().glyphs.front()->GetFont();
    if (!font)
        return 0.0f;
    return static_cast<float>(m_Lines.size()) * font->GetLineHeight();
}

float TextLayout::GetGlyphsWidth(const std::vector<Glyph*>& glyphs)
{
    float width = 0.0f;
    for (const Glyph* glyph : glyphs) {
        if (glyph)
            width += glyph->GetAdvance();
    }
    return width;
}

}  // namespace qx
