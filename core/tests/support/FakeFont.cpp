/*
 * Answers measuring calls from per-character tables with fixed defaults, and draws each glyph as a
 * filled box while counting it. The string methods walk a pen through the characters and build on
 * the single-character ones, so a box or advance set by a test shows up alike in measuring and
 * drawing.
 */
#include "support/FakeFont.h"

#include <algorithm>

#include "platform/linux/qx/GraphicsContextLinux.h"

namespace qx {
namespace testsupport {

FakeFont::FakeFont() : m_ID(IFont::CreateID()) {}

void FakeFont::SetMetrics(float ascent, float descent, float lineHeight)
{
    m_Ascent = ascent;
    m_Descent = descent;
    m_LineHeight = lineHeight;
}

int FakeFont::GetDrawCount(wchar_t c) const
{
    // m_Draws is mutable, so operator[] would compile even here, but it would add a zero entry for
    // each character asked about.
    const auto found = m_Draws.find(c);
    return found == m_Draws.end() ? 0 : found->second;
}

void FakeFont::DrawChar(IGraphicsContext& context, wchar_t c, float x, float y) const
{
    // Counted before the context is looked at, so a draw into another kind of context still counts
    // though it fills nothing.
    ++m_Draws[c];
    ++m_TotalDraws;
    const BaseRectangle<int> box = MeasureCharBoundingBox(c);
    if (GraphicsContextLinux* drawing = dynamic_cast<GraphicsContextLinux*>(&context))
        drawing->FillRect(x + static_cast<float>(box.x), y + static_cast<float>(box.y), static_cast<float>(box.width),
                        static_cast<float>(box.height));
}

void FakeFont::DrawString(IGraphicsContext& context, String s, float x, float y) const
{
    for (wchar_t c : s) {
        DrawChar(context, c, x, y);
        x += MeasureCharAdvance(c);
    }
}

float FakeFont::MeasureCharAdvance(wchar_t c) const
{
    const auto found = m_Advances.find(c);
    return found == m_Advances.end() ? kDefaultAdvance : found->second;
}

float FakeFont::MeasureStringAdvance(String s) const
{
    float advance = 0.0f;
    for (wchar_t c : s)
        advance += MeasureCharAdvance(c);
    return advance;
}

BaseRectangle<int> FakeFont::MeasureCharBoundingBox(wchar_t c) const
{
    const auto found = m_Boxes.find(c);
    return found == m_Boxes.end() ? DefaultBox() : found->second;
}

BaseRectangle<int> FakeFont::MeasureStringBoundingBox(String s) const
{
    // The union of the characters' boxes along the pen's path.
    bool any = false;
    // With the defaults, two characters give boxes spanning 0..8 and 10..18, so the result is (0,
    // -8, 18, 10). An empty string gives an all-zero box.
    int left = 0, top = 0, right = 0, bottom = 0;
    float pen = 0.0f;
    for (wchar_t c : s) {
        const BaseRectangle<int> b = MeasureCharBoundingBox(c);
        // Only this copy of the pen is cut to a whole pixel; the pen itself keeps its fraction, so
        // rounding does not build up.
        const int x = static_cast<int>(pen) + b.x;
        left = any ? std::min(left, x) : x;
        top = any ? std::min(top, b.y) : b.y;
        right = any ? std::max(right, x + b.width) : x + b.width;
        bottom = any ? std::max(bottom, b.y + b.height) : b.y + b.height;
        any = true;
        pen += MeasureCharAdvance(c);
    }
    return BaseRectangle<int>(left, top, right - left, bottom - top);
}

}  // namespace testsupport
}  // namespace qx
