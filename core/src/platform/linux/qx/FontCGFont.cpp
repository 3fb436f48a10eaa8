/*
 * Loads a font from a stream, then measures and draws text with its FreeType face. Each string is
 * first checked against the character map; it then goes whole to the fallback, or its glyph
 * numbers are put in m_Glyphs for the face to use. Measurements are summed or compared and turned
 * from font units into whole points by InternalScaledCeil. The const methods overwrite shared
 * scratch vectors, so even measuring changes state.
 */
#include "platform/linux/qx/FontCGFont.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Image2D.h"
#include "platform/linux/qx/GraphicsContextLinux.h"
#include "platform/linux/qx/TTFInfo.h"
#include "qx/IInputStream.h"
#include "qx/log/Guard.h"

namespace qx {

namespace {
log::LogBuffer g_Warn("font/FontCGFont/warn", &log::warn, true, false);
}  // namespace

boost::shared_ptr<FontCGFont> FontCGFont::Load(IInputStream& stream, float size)
{
    const boost::shared_ptr<FontCGFont> none;
    // Written as a negated test so that NaN is refused too, before the stream is touched.
    QX_FAIL_COND_V(!(std::isfinite(size) && size > 0.0f), g_Warn, none, "font size " << size);
    boost::shared_ptr<TTFInfo> characterMap = TTFInfo::CreateFromStream(stream);
    QX_FAIL_COND_V(!characterMap, g_Warn, none, "the font has no readable character map");
    // Reading the character map has moved the stream, and FreeType needs the font's bytes from the
    // start.
    QX_FAIL_COND_V(!stream.SetPosition(0, IInputStream::SeekStart), g_Warn, none,
                   "the font stream does not rewind");
    std::vector<uint8_t> bytes;
    stream.Read(bytes);
    // Taken before the move below, which hands the bytes away, so that the log line can still give
    // their number.
    const size_t byteCount = bytes.size();
    std::string whyNot;
    std::unique_ptr<FreeTypeFace> face = FreeTypeFace::CreateFromMemory(std::move(bytes), whyNot);
    QX_FAIL_COND_V(!face, g_Warn, none, "no font of the stream's " << byteCount << " bytes: " << whyNot);
    return boost::shared_ptr<FontCGFont>(new FontCGFont(std::move(face), characterMap, size));
}

// The face must not be null. The scale reads it through m_Face, since the parameter is already
// moved from, so m_Face has to stay declared before m_Scale.
FontCGFont::FontCGFont(std::unique_ptr<FreeTypeFace> face, const boost::shared_ptr<TTFInfo>& characterMap,
                       float size)
    : m_Face(std::move(face)),
      m_ID(CreateID()),
      m_CharacterMap(characterMap),
      m_Size(size),
      m_Scale(size / static_cast<float>(m_Face->GetUnitsPerEm()))
{
}

FontCGFont::~FontCGFont() {}

// The ceiling goes towards positive infinity, so negative values move towards zero: at size 10
// with 1000 units per em, 718 units give 8 and -207 give -2.
int FontCGFont::InternalScaledCeil(float units) const
{
    return SaturateToInt(std::ceil(units * m_Scale));
}

void FontCGFont::InternalFillGlyphs(const String& s) const
{
    m_Glyphs.clear();
    m_CharacterMap->GetGlyphsInString(s, m_Glyphs);
}

void FontCGFont::DrawChar(IGraphicsContext& context, wchar_t c, float x, float y) const
{
    DrawString(context, String(1, c), x, y);
}

void FontCGFont::DrawString(IGraphicsContext& context, String s, float x, float y) const
{
    if (!m_CharacterMap->HasGlyphsInString(s)) {
        if (m_Fallback)
            m_Fallback->DrawString(context, s, x, y);
        return;
    }
    // Checked only after the fallback has had its turn, so a fallback font may still draw into
    // another kind of context.
    GraphicsContextLinux* surface = dynamic_cast<GraphicsContextLinux*>(&context);
    QX_FAIL_COND(!surface, g_Warn, "FontCGFont draws only into the Linux drawing context");
    InternalFillGlyphs(s);
    // The face mirrors the y axis itself: the pen is on the baseline of a
    // context whose y axis points down, and glyphs come out upright in it.
    m_Face->DrawGlyphs(*surface, m_Glyphs.data(), m_Glyphs.size(), m_Size, x, y);
}

// Gives null for every character; this font draws through DrawString, not through Glyph objects.
boost::shared_ptr<Glyph> FontCGFont::GetGlyph(wchar_t) const
{
    return boost::shared_ptr<Glyph>();
}

float FontCGFont::MeasureCharAdvance(wchar_t c) const
{
    return MeasureStringAdvance(String(1, c));
}

float FontCGFont::MeasureStringAdvance(String s) const
{
    if (!m_CharacterMap->HasGlyphsInString(s))
        return m_Fallback ? m_Fallback->MeasureStringAdvance(s) : 0.0f;
    InternalFillGlyphs(s);
    m_Advances.resize(m_Glyphs.size());
    for (size_t i = 0; i < m_Glyphs.size(); ++i)
        m_Advances[i] = m_Face->GetAdvance(m_Glyphs[i]);
    // One ceiling for the whole string, not one per character.
    long long sum = 0;
    for (int advance : m_Advances)
        sum += advance;
    // Two advances of 510 units at a scale of 0.01 give ceil(10.2) = 11, where a ceiling for each
    // would give 12.
    return static_cast<float>(InternalScaledCeil(static_cast<float>(sum)));
}

BaseRectangle<int> FontCGFont::MeasureCharBoundingBox(wchar_t c) const
{
    if (!m_CharacterMap->HasGlyph(c))
        return m_Fallback ? m_Fallback->MeasureCharBoundingBox(c) : BaseRectangle<int>();
    // The box's y is its lower edge with y pointing up, so the top is -(y + height). At a scale of
    // 0.01, y -200 and height 900 give a top of -7, which the margin makes -9, and a height of 9 +
    // 4 = 13.
    const FreeTypeFace::GlyphBox box = m_Face->GetGlyphBox(static_cast<unsigned>(m_CharacterMap->GetGlyph(c)));
    // The glyph's top mirrored into the y-down system, then a margin of 2
    // points on every side.
    return BaseRectangle<int>(InternalScaledCeil(static_cast<float>(box.x)) - 2,
                              InternalScaledCeil(static_cast<float>(-box.y - box.height)) - 2,
                              InternalScaledCeil(static_cast<float>(box.width)) + 4,
                              InternalScaledCeil(static_cast<float>(box.height)) + 4);
}

BaseRectangle<int> FontCGFont::MeasureStringBoundingBox(String s) const
{
    if (!m_CharacterMap->HasGlyphsInString(s))
        return m_Fallback ? m_Fallback->MeasureStringBoundingBox(s) : BaseRectangle<int>();
    InternalFillGlyphs(s);
    m_Boxes.assign(m_Glyphs.size(), FreeTypeFace::GlyphBox());
    for (size_t i = 0; i < m_Glyphs.size(); ++i)
        m_Boxes[i] = m_Face->GetGlyphBox(m_Glyphs[i]);
    // The baseline is always inside the box.
    int top = 0;
    // Starting both edges at 0 keeps the baseline in, even for glyphs wholly above or below it. A
    // glyph with y -200 and height 900 at a scale of 0.01 gives top -7 and bottom 2, so a height
    // of 9.
    int bottom = 0;
    for (const FreeTypeFace::GlyphBox& box : m_Boxes) {
        top = std::min(top, InternalScaledCeil(static_cast<float>(-box.y - box.height)));
        bottom = std::max(bottom, InternalScaledCeil(static_cast<float>(-box.y)));
    }
    // The width comes from the advances, not from the glyph boxes. This call refills m_Glyphs,
    // which is harmless here because the boxes have already been reduced to top and bottom.
    const int advance = SaturateToInt(MeasureStringAdvance(s));
    // No vertical margin, unlike the character box.
    return BaseRectangle<int>(-2, top, SaturateToInt(static_cast<double>(advance) + 4.0),
                              SaturateToInt(static_cast<double>(bottom) - top));
}

float FontCGFont::GetAscent() const
{
    return static_cast<float>(InternalScaledCeil(static_cast<float>(m_Face->GetAscender())));
}

float FontCGFont::GetDescent() const
{
    return static_cast<float>(InternalScaledCeil(static_cast<float>(m_Face->GetDescender())));
}

// The descender counts as negative below the baseline, hence the plus in the leading and the minus
// in the sum. With ascender 905, descender -212, height 1150 and a scale of 0.01, the leading is
// 33 units and the result is 10 + 1 + 2 = 13, although 11.5 points would round up to 12.
float FontCGFont::GetLineHeight() const
{
    // What lies between one line's descent and the next line's ascent.
    const int leading = m_Face->GetHeight() - m_Face->GetAscender() + m_Face->GetDescender();
    // Each term's ceiling taken on its own.
    const double height = static_cast<double>(InternalScaledCeil(static_cast<float>(m_Face->GetAscender()))) +
                          InternalScaledCeil(static_cast<float>(leading)) -
                          InternalScaledCeil(static_cast<float>(m_Face->GetDescender()));
    return static_cast<float>(SaturateToInt(height));
}

int FontCGFont::GetTextureFormat() const
{
    return m3g::Image2D::ALPHA;
}

// Goes with the alpha-only format from GetTextureFormat; change the two together.
int FontCGFont::GetBlending() const
{
    return m3g::CompositingMode::ALPHA;
}

}  // namespace qx
