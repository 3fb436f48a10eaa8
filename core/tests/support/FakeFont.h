#pragma once
// A font for tests of the glyph buffer, text layout and text drawing: every
// character's box and advance, the metrics and the page format are set by
// the test, and DrawChar fills the character's box with the context's fill
// colour (a Linux drawing context), so page pixels show where each glyph
// landed. Draws are counted per character.

#include <map>

#include "qx/IFont.h"

namespace qx {
namespace testsupport {

class FakeFont : public IFont {
public:
    // Boxes and advances for characters not set: DefaultBox and
    // kDefaultAdvance. Metrics: ascent 8, descent -2, line height 12.
    static constexpr float kDefaultAdvance = 10.0f;
    static BaseRectangle<int> DefaultBox() { return BaseRectangle<int>(0, -8, 8, 10); }

    FakeFont();

    void SetBox(wchar_t c, const BaseRectangle<int>& box) { m_Boxes[c] = box; }
    void SetAdvance(wchar_t c, float advance) { m_Advances[c] = advance; }
    void SetMetrics(float ascent, float descent, float lineHeight);
    void SetTextureFormat(int format) { m_TextureFormat = format; }

    // How often DrawChar drew the character, and every character together.
    int GetDrawCount(wchar_t c) const;
    int GetDrawCount() const { return m_TotalDraws; }

    int GetID() const override { return m_ID; }
    void DrawChar(IGraphicsContext& context, wchar_t c, float x, float y) const override;
    void DrawString(IGraphicsContext& context, String s, float x, float y) const override;
    boost::shared_ptr<Glyph> GetGlyph(wchar_t) const override { return boost::shared_ptr<Glyph>(); }
    float MeasureCharAdvance(wchar_t c) const override;
    float MeasureStringAdvance(String s) const override;
    BaseRectangle<int> MeasureCharBoundingBox(wchar_t c) const override;
    BaseRectangle<int> MeasureStringBoundingBox(String s) const override;
    float GetAscent() const override { return m_Ascent; }
    float GetDescent() const override { return m_Descent; }
    float GetLineHeight() const override { return m_LineHeight; }
    int GetTextureFormat() const override { return m_TextureFormat; }
    int GetBlending() const override { return 64; }
    void SetFallback(boost::shared_ptr<IFont> fallback) override { m_Fallback = fallback; }
    boost::shared_ptr<IFont> GetFallback() const override { return m_Fallback; }

private:
    int m_ID;
    std::map<wchar_t, BaseRectangle<int>> m_Boxes;
    std::map<wchar_t, float> m_Advances;
    float m_Ascent = 8.0f;
    float m_Descent = -2.0f;
    float m_LineHeight = 12.0f;
    int m_TextureFormat = 96;  // alpha-only pages
    boost::shared_ptr<IFont> m_Fallback;
    mutable std::map<wchar_t, int> m_Draws;
    mutable int m_TotalDraws = 0;
};

}  // namespace testsupport
}  // namespace qx
