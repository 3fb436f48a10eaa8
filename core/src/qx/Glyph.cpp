#include "qx/Glyph.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"

namespace qx {

Glyph::Glyph(const boost::intrusive_ptr<m3g::Texture2D>& texture, const BaseRectangle<int>& pixels,
             const BaseRectangle<int>& box, float advance, const IFont& font, wchar_t character)
    : m_Font(&font), m_Texture(texture), m_Box(box), m_S0(0.0f), m_T0(0.0f), m_S1(0.0f), m_T1(0.0f),
      m_Advance(advance), m_Character(character)
{
    // A glyph the buffer could not place has no page: it keeps zero
    // coordinates rather than dividing by a size it does not have.
    const m3g::Image2D* image = texture ? texture->GetImage() : nullptr;
    if (!image || image->GetWidth() < 1 || image->GetHeight() < 1)
        return;
    const float w = static_cast<float>(image->GetWidth());
    const float h = static_cast<float>(image->GetHeight());
    // Images are stored bottom row first, so the glyph's top edge has the
    // larger t.
    m_S0 = static_cast<float>(pixels.x) / w;
    m_T0 = 1.0f - static_cast<float>(pixels.y) / h;
    m_S1 = m_S0 + static_cast<float>(pixels.width) / w;
    m_T1 = m_T0 - static_cast<float>(pixels.height) / h;
}

Glyph::~Glyph() {}

}  // namespace qx
