#pragma once
// The cache of rendered characters per font, packed into alpha-only texture
// pages. A character is drawn once per font until its page is reused; pages
// not touched since the last ReleaseAllGlyphs are emptied and reused when
// the pages run out, otherwise a new page is added.
//
// Game thread only, no locks.

#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "qx/BaseRectangle.h"
#include "qx/BoxAllocator.h"
#include "qx/QXString.h"

namespace m3g {
class Texture2D;
}

namespace qx {

class Glyph;
class IFont;
class IGraphicsContext;

class GlyphBuffer {
public:
    class BufferedGlyphPage {
    public:
        BufferedGlyphPage(const boost::intrusive_ptr<::m3g::Texture2D>& texture, int format, int width, int height,
                          int scale);
        ~BufferedGlyphPage();

        int m_Format;
        boost::intrusive_ptr<::m3g::Texture2D> m_Texture;
        boost::shared_ptr<IGraphicsContext> m_Context;  // null when the image could not be drawn into
        BoxAllocator m_Allocator;
        bool m_InUse;
    };

    struct BufferedGlyph {
        BufferedGlyphPage* page;  // not owned
        boost::shared_ptr<Glyph> glyph;
    };

    typedef boost::unordered_map<wchar_t, boost::shared_ptr<BufferedGlyph>> GlyphMap;

    GlyphBuffer();
    ~GlyphBuffer();
    GlyphBuffer(const GlyphBuffer&) = delete;
    GlyphBuffer& operator=(const GlyphBuffer&) = delete;

    // Appends the glyph of every character, in order, rendering those not
    // cached yet; does not empty the vector first.
    void GetGlyphs(const IFont& font, const String& s, std::vector<Glyph*>& glyphs);
    void PrepareCharactersInString(const boost::shared_ptr<IFont>& font, const String& s);
    boost::shared_ptr<BufferedGlyph> PrepareGlyph(GlyphMap& glyphs, const IFont& font, wchar_t c);
    // A page of that format with room, and the rectangle in points.
    BufferedGlyphPage* Alloc(int format, int width, int height, BaseRectangle<int>& out);
    // scale 0: the platform's default content scale.
    void AddTexturePage(int format, int width, int height, int scale);
    void ClearBufferedGlyphPage(const boost::shared_ptr<BufferedGlyphPage>& page);
    void ClearAllGlyphs();
    void ReleaseAllGlyphs();

    const std::vector<boost::shared_ptr<BufferedGlyphPage>>& GetPages() const { return m_Pages; }

private:
    std::vector<boost::shared_ptr<BufferedGlyphPage>> m_Pages;
    boost::unordered_map<int, GlyphMap> m_Glyphs;  // by font id
    int m_MinimumPageWidth;
    int m_MinimumPageHeight;
};

}  // namespace qx
