#include "qx/GlyphBuffer.h"

#include <algorithm>
#include <cstdint>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/Glyph.h"
#include "qx/IFont.h"
#include "qx/IGraphicsContext.h"
#include "qx/NextPowerOfTwo.h"
#include "qx/Platform.h"
#include "qx/log/Guard.h"

namespace qx {

namespace {

log::LogBuffer g_GlyphBufferWarn("glyphbuffer/warn", &log::warn, true, false);

// A glyph box beyond this many points on a side is a broken font, not a
// character: refusing it keeps one bad answer from allocating a page of
// hundreds of megabytes.
constexpr int kMaxGlyphSidePoints = 2048;
// The largest page Alloc makes: room for the largest glyph and its spare
// row, rounded up to a power of two.
constexpr int kMaxPageSidePoints = 4096;

// Every glyph has this many empty rows reserved below it, so that linear
// filtering at its bottom edge never picks up the glyph below.
constexpr int kSpareRows = 1;

// The page's size in points, from its image and the scale it was drawn at.
void PagePointSize(const GlyphBuffer::BufferedGlyphPage& page, int& width, int& height)
{
    const m3g::Image2D* image = page.m_Texture ? page.m_Texture->GetImage() : nullptr;
    const int scale = page.m_Context ? page.m_Context->GetContentScale() : 0;
    if (!image || scale < 1) {
        width = height = 0;
        return;
    }
    width = image->GetWidth() / scale;
    height = image->GetHeight() / scale;
}

// Makes every pixel of the page transparent and all its room free again.
// The whole image is marked for upload, since every pixel changed: otherwise
// the rows the next glyphs leave unmarked (the spare rows) keep what the
// driver's copy held before.
void EmptyPage(GlyphBuffer::BufferedGlyphPage& page)
{
    if (page.m_Context) {
        page.m_Context->Clear();
        if (m3g::Image2D* image = page.m_Texture ? page.m_Texture->GetImage() : nullptr)
            image->Invalidate(m3g::Image2D::Region(0, 0, image->GetWidth(), image->GetHeight()));
    }
    page.m_Allocator.Clear();
}

}  // namespace

GlyphBuffer::BufferedGlyphPage::BufferedGlyphPage(const boost::intrusive_ptr<m3g::Texture2D>& texture, int format,
                                                  int width, int height, int scale)
    : m_Format(format),
      m_Texture(texture),
      m_Context(IGraphicsContext::Create(
          boost::intrusive_ptr<m3g::Image2D>(texture ? texture->GetImage() : nullptr), scale)),
      m_Allocator(width, height),
      m_InUse(false)
{
    if (m_Context)
        m_Context->Clear();
}

GlyphBuffer::BufferedGlyphPage::~BufferedGlyphPage() {}

GlyphBuffer::GlyphBuffer() : m_MinimumPageWidth(256), m_MinimumPageHeight(256) {}

GlyphBuffer::~GlyphBuffer() {}

void GlyphBuffer::GetGlyphs(const IFont& font, const String& s, std::vector<Glyph*>& glyphs)
{
    GlyphMap& map = m_Glyphs[font.GetID()];
    glyphs.reserve(glyphs.size() + s.size());
    for (wchar_t c : s)
        glyphs.push_back(PrepareGlyph(map, font, c)->glyph.get());
}

void GlyphBuffer::PrepareCharactersInString(const boost::shared_ptr<IFont>& font, const String& s)
{
    QX_FAIL_COND(!font, g_GlyphBufferWarn);
    GlyphMap& map = m_Glyphs[font->GetID()];
    for (wchar_t c : s)
        PrepareGlyph(map, *font, c);
}

boost::shared_ptr<GlyphBuffer::BufferedGlyph> GlyphBuffer::PrepareGlyph(GlyphMap& glyphs, const IFont& font, wchar_t c)
{
    const GlyphMap::iterator cached = glyphs.find(c);
    if (cached != glyphs.end()) {
        if (BufferedGlyphPage* page = cached->second->page)
            page->m_InUse = true;
        return cached->second;
    }

    BaseRectangle<int> box = font.MeasureCharBoundingBox(c);
    BaseRectangle<int> pixels;
    BufferedGlyphPage* page = nullptr;
    if (box.width < 0 || box.height < 0 || box.width > kMaxGlyphSidePoints || box.height > kMaxGlyphSidePoints) {
        // The glyph is still cached, with its advance, so text around it
        // lays out and the font is not asked again; it draws nothing.
        QX_LOG(g_GlyphBufferWarn) << "GlyphBuffer: refused the " << box.width << " x " << box.height
                                  << " box of character " << static_cast<uint32_t>(c) << " of font " << font.GetID()
                                  << "\n";
        box = BaseRectangle<int>();
    } else {
        page = Alloc(font.GetTextureFormat(), box.width, box.height + kSpareRows, pixels);
    }

    if (page) {
        pixels.height -= kSpareRows;
        page->m_InUse = true;
        // Alloc hands out only pages that have a drawing context.
        IGraphicsContext& context = *page->m_Context;
        context.Reset();
        // The box's top-left corner lands on the rectangle's.
        font.DrawChar(context, c, static_cast<float>(pixels.x - box.x), static_cast<float>(pixels.y - box.y));
        const int scale = context.GetContentScale();
        pixels = BaseRectangle<int>(pixels.x * scale, pixels.y * scale, pixels.width * scale, pixels.height * scale);
        page->m_Texture->GetImage()->Invalidate(pixels);
    } else {
        // Nothing to draw into: an empty glyph without a texture.
        pixels = BaseRectangle<int>();
        box = BaseRectangle<int>();
    }

    const float advance = font.MeasureCharAdvance(c);
    const boost::intrusive_ptr<m3g::Texture2D> texture = page ? page->m_Texture : boost::intrusive_ptr<m3g::Texture2D>();
    boost::shared_ptr<BufferedGlyph> buffered = boost::make_shared<BufferedGlyph>();
    buffered->page = page;
    buffered->glyph = boost::make_shared<Glyph>(texture, pixels, box, advance, font, c);
    glyphs.emplace(c, buffered);
    return buffered;
}

GlyphBuffer::BufferedGlyphPage* GlyphBuffer::Alloc(int format, int width, int height, BaseRectangle<int>& out)
{
    out = BaseRectangle<int>();
    QX_FAIL_COND_V(width < 0 || height < 0 || width > kMaxPageSidePoints || height > kMaxPageSidePoints,
                   g_GlyphBufferWarn, nullptr, width << " x " << height << " points");

    for (const boost::shared_ptr<BufferedGlyphPage>& page : m_Pages) {
        if (page->m_Format == format && page->m_Allocator.Alloc(width, height, out))
            return page.get();
    }

    // Reuse a page no glyph of the current drawing is on. A page too small
    // to hold the box even when empty is left alone: clearing it would
    // forget its glyphs for nothing.
    for (const boost::shared_ptr<BufferedGlyphPage>& page : m_Pages) {
        if (page->m_Format != format || page->m_InUse)
            continue;
        int pageWidth = 0;
        int pageHeight = 0;
        PagePointSize(*page, pageWidth, pageHeight);
        if (pageWidth < width || pageHeight < height)
            continue;
        ClearBufferedGlyphPage(page);
        if (page->m_Allocator.Alloc(width, height, out))
            return page.get();
    }

    // A new page big enough for the box, however small the others are.
    const size_t before = m_Pages.size();
    AddTexturePage(format, static_cast<int>(NextPowerOfTwo(static_cast<unsigned int>(std::max(m_MinimumPageWidth, width)))),
                   static_cast<int>(NextPowerOfTwo(static_cast<unsigned int>(std::max(m_MinimumPageHeight, height)))), 0);
    if (m_Pages.size() > before && m_Pages.back()->m_Allocator.Alloc(width, height, out))
        return m_Pages.back().get();
    out = BaseRectangle<int>();
    return nullptr;
}

void GlyphBuffer::AddTexturePage(int format, int width, int height, int scale)
{
    if (scale == 0)
        scale = Platform::GetPlatform().GetDefaultContentScale();
    QX_FAIL_COND(scale < 1 || width < 1 || height < 1 ||
                     static_cast<int64_t>(width) * scale > m3g::Image2D::kMaxSide ||
                     static_cast<int64_t>(height) * scale > m3g::Image2D::kMaxSide,
                 g_GlyphBufferWarn, "page of " << width << " x " << height << " points at scale " << scale);

    boost::intrusive_ptr<m3g::Image2D> image(
        new m3g::Image2D(static_cast<int>(static_cast<uint32_t>(format) | m3g::Image2D::kSingleLevelFlag),
                         width * scale, height * scale));
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(image.get()));
    texture->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_CLAMP);
    texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_LINEAR);
    boost::shared_ptr<BufferedGlyphPage> page =
        boost::make_shared<BufferedGlyphPage>(texture, format, width, height, scale);
    // A page nothing can be drawn into would only ever hand out glyphs that
    // show garbage; it is not kept, so every page in the list has a context.
    QX_FAIL_COND(!page->m_Context, g_GlyphBufferWarn, "no drawing context for a page of format " << format);
    m_Pages.push_back(page);
}

void GlyphBuffer::ClearBufferedGlyphPage(const boost::shared_ptr<BufferedGlyphPage>& page)
{
    QX_FAIL_COND(!page, g_GlyphBufferWarn);
    EmptyPage(*page);
    for (auto& font : m_Glyphs) {
        GlyphMap& map = font.second;
        for (GlyphMap::iterator i = map.begin(); i != map.end();) {
            if (i->second->page == page.get())
                i = map.erase(i);
            else
                ++i;
        }
    }
}

void GlyphBuffer::ClearAllGlyphs()
{
    for (const boost::shared_ptr<BufferedGlyphPage>& page : m_Pages)
        EmptyPage(*page);
    // The fonts' maps stay, empty: they live as long as the buffer.
    for (auto& font : m_Glyphs)
        font.second.clear();
}

void GlyphBuffer::ReleaseAllGlyphs()
{
    for (const boost::shared_ptr<BufferedGlyphPage>& page : m_Pages)
        page->m_InUse = false;
}

}  // namespace qx
