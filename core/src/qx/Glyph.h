#pragma once
// One rendered character of the glyph buffer: where it sits on its page,
// its box relative to the pen on the baseline (points, y down) and how far
// the pen moves after it.

#include <boost/intrusive_ptr.hpp>

#include "qx/BaseRectangle.h"

namespace m3g {
class Texture2D;
}

namespace qx {

class IFont;

class Glyph {
public:
    // pixels: the glyph's rectangle on the page image; box: the font's
    // bounding box of the character.
    Glyph(const boost::intrusive_ptr<::m3g::Texture2D>& texture, const BaseRectangle<int>& pixels,
          const BaseRectangle<int>& box, float advance, const IFont& font, wchar_t character);
    ~Glyph();

    const IFont* GetFont() const { return m_Font; }
    ::m3g::Texture2D* GetTexture() const { return m_Texture.get(); }
    const BaseRectangle<int>& GetBox() const { return m_Box; }
    // t runs from the page's top edge down: t0 (the glyph's top) > t1.
    float GetS0() const { return m_S0; }
    float GetT0() const { return m_T0; }
    float GetS1() const { return m_S1; }
    float GetT1() const { return m_T1; }
    float GetAdvance() const { return m_Advance; }
    wchar_t GetCharacter() const { return m_Character; }

private:
    const IFont* m_Font;  // not owned
    boost::intrusive_ptr<::m3g::Texture2D> m_Texture;
    BaseRectangle<int> m_Box;
    float m_S0;
    float m_T0;
    float m_S1;
    float m_T1;
    float m_Advance;
    wchar_t m_Character;
};

}  // namespace qx
