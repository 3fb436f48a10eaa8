// The glyph cache: keys, the cell and spare row of each glyph, its pixel
// rectangle and texture coordinates, where pages come from (reuse or a new
// one), what clearing forgets, and the refusals of bad font answers and of
// pages that cannot be drawn into. Pixels are read from the pages' images,
// which the fake font fills box by box.

#include "qx/GlyphBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/Glyph.h"
#include "qx/IGraphicsContext.h"
#include "qx/Platform.h"
#include "support/Captured.h"
#include "support/FakeFont.h"

namespace {

using qx::BaseRectangle;
using qx::Glyph;
using qx::GlyphBuffer;
using qx::testsupport::CapturedStderr;
using qx::testsupport::FakeFont;

// A shorthand for the one-byte-per-pixel format that most pages here use.
constexpr int kAlpha = m3g::Image2D::ALPHA;

m3g::Image2D& PageImage(const GlyphBuffer& buffer, size_t page)
{
    // The checked access throws when the page does not exist, so a missing page fails the test
    // instead of reading past the list.
    return *buffer.GetPages().at(page)->m_Texture->GetImage();
}

// The coverage byte at a pixel counted from the image's top-left corner
// (images are stored bottom row first).
int Coverage(const m3g::Image2D& image, int column, int row)
{
    // In an image 512 high, row 0 from the top is stored row 511. The index counts one byte per
    // pixel, so this holds for alpha pages only.
    return image.GetMipMapData(0)[(image.GetHeight() - 1 - row) * image.GetWidth() + column];
}

// Non-zero bytes of the image: covered pixels of an alpha page.
int CoveredBytes(const m3g::Image2D& image)
{
    // Counts bytes, not pixels: a covered pixel of an RGBA page can add four.
    const unsigned char* p = image.GetMipMapData(0);
    return static_cast<int>(
        std::count_if(p, p + image.GetMipMapDataSize(0), [](unsigned char b) { return b != 0; }));
}

// Every pixel of the rectangle (pixels, from the top-left) is fully covered.
bool FullyCovered(const m3g::Image2D& image, const BaseRectangle<int>& r)
{
    // Stops at the first pixel that is not 255. A rectangle without width or height passes, as
    // there is nothing to check.
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (Coverage(image, x, y) != 255)
                return false;
    return true;
}

// The glyph's pixel rectangle back from its texture coordinates.
BaseRectangle<int> PixelsOf(const Glyph& glyph)
{
    // The t coordinate is 1 at the top of the image and falls downwards, so a row is (1 - t) *
    // height. On a page 512 high, t = 1 - 62/512 gives row 62. Adding 0.5 before the cast rounds
    // to the nearest pixel, so a float just under 62 does not become 61. The glyph must have a
    // texture, which a refused one does not.
    const m3g::Image2D& image = *glyph.GetTexture()->GetImage();
    const float w = static_cast<float>(image.GetWidth());
    const float h = static_cast<float>(image.GetHeight());
    const int x = static_cast<int>(glyph.GetS0() * w + 0.5f);
    const int y = static_cast<int>((1.0f - glyph.GetT0()) * h + 0.5f);
    return BaseRectangle<int>(x, y, static_cast<int>(glyph.GetS1() * w + 0.5f) - x,
                              static_cast<int>((1.0f - glyph.GetT1()) * h + 0.5f) - y);
}

// Pages that the buffer makes by itself have this scale, so sizes in points are multiplied by it
// to get the expected pixels. Pages added by a test can have a scale of their own.
int DefaultScale()
{
    return qx::Platform::GetPlatform().GetDefaultContentScale();
}

class GlyphBufferTest : public ::testing::Test {
protected:
    // Takes the same path as real drawing: a glyph not yet cached is rendered, and in either case
    // its page is marked as in use. Calling this is therefore not a neutral look at the cache.
    Glyph* Get(const FakeFont& font, wchar_t c)
    {
        std::vector<Glyph*> glyphs;
        m_Buffer.GetGlyphs(font, qx::String(1, c), glyphs);
        return glyphs.at(0);
    }

    // A font whose 'F' takes a whole 256 x 256 page (its cell adds the
    // spare row), and whose 's' is a small glyph.
    void SetUpFullPageFont(FakeFont& font)
    {
        // 255 rows and the spare one make 256, so nothing else fits on the page beside this glyph.
        font.SetBox(L'F', BaseRectangle<int>(0, -200, 256, 255));
        font.SetBox(L's', BaseRectangle<int>(0, -10, 10, 10));
    }

    // The test framework builds a new fixture for each test, so every test starts without pages
    // and with draw counts of zero.
    GlyphBuffer m_Buffer;
    FakeFont m_Font;
};

TEST_F(GlyphBufferTest, GlyphsAreKeyedByFontAndCharacter)
{
    // At scale 1 a point is a pixel, so the box sizes can be compared with pixel counts directly.
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 1);
    FakeFont other;
    std::vector<Glyph*> glyphs;
    m_Buffer.GetGlyphs(m_Font, L"AA", glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0], glyphs[1]);
    // The character was asked for twice in one call but rendered once: the second lookup already
    // finds the first one's glyph.
    EXPECT_EQ(m_Font.GetDrawCount(L'A'), 1);

    // The vector is appended to, not emptied.
    m_Buffer.GetGlyphs(other, L"A", glyphs);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NE(glyphs[2], glyphs[0]);
    EXPECT_EQ(glyphs[2]->GetFont(), &other);
    EXPECT_EQ(other.GetDrawCount(L'A'), 1);
    EXPECT_EQ(m_Font.GetDrawCount(L'A'), 1);

    m_Buffer.PrepareCharactersInString(boost::shared_ptr<qx::IFont>(new FakeFont()), L"B");
    EXPECT_EQ(Get(m_Font, L'A'), glyphs[0]) << "still cached";
    EXPECT_EQ(m_Font.GetDrawCount(), 1);
    // The page holds three glyphs of 8 x 10 pixels: an 'A' for each of two fonts and the 'B' of
    // the third.
    EXPECT_EQ(CoveredBytes(PageImage(m_Buffer, 0)), 3 * 8 * 10);
}

TEST_F(GlyphBufferTest, PrepareCharactersInStringWarmsTheCache)
{
    boost::shared_ptr<FakeFont> font(new FakeFont());
    m_Buffer.PrepareCharactersInString(font, L"0123");
    EXPECT_EQ(font->GetDrawCount(), 4);
    // The count stays at 4 below, which shows that the prepared glyph was found and not rendered
    // again.
    Get(*font, L'2');
    EXPECT_EQ(font->GetDrawCount(), 4);
    ASSERT_EQ(m_Buffer.GetPages().size(), 1u) << "the first glyph made a page";

    const std::string logged =
        CapturedStderr([&] { m_Buffer.PrepareCharactersInString(boost::shared_ptr<qx::IFont>(), L"x"); });
    EXPECT_EQ(logged, "PrepareCharactersInString: refused, !font\n");
}

// A 20 x 30 box at content scale 2: a 20 x 31 cell, a 40 x 60 pixel
// rectangle, the box's top-left corner on the cell's, and the spare row
// empty below it.
TEST_F(GlyphBufferTest, GlyphCellPixelsAndTextureCoordinatesAtScaleTwo)
{
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 2);
    m3g::Image2D& image = PageImage(m_Buffer, 0);
    ASSERT_EQ(image.GetWidth(), 512);
    ASSERT_EQ(image.GetHeight(), 512);
    const BaseRectangle<int> box(-2, -25, 20, 30);
    m_Font.SetBox(L'A', box);
    m_Font.SetAdvance(L'A', 17.5f);
    m_Font.SetBox(L'B', BaseRectangle<int>(1, -30, 10, 30));
    // Clears the record of changed pixels, so that the region read further down holds only what
    // rendering 'A' touched.
    image.Validate();

    const Glyph& a = *Get(m_Font, L'A');
    EXPECT_EQ(a.GetBox(), box);
    EXPECT_EQ(a.GetAdvance(), 17.5f);
    EXPECT_EQ(a.GetCharacter(), L'A');
    EXPECT_EQ(a.GetFont(), &m_Font);
    EXPECT_EQ(a.GetTexture(), m_Buffer.GetPages()[0]->m_Texture.get());
    EXPECT_FLOAT_EQ(a.GetS0(), 0.0f);
    EXPECT_FLOAT_EQ(a.GetT0(), 1.0f);
    // 20 points at scale 2 are 40 of the page's 512 pixels. Downwards, 30 points are 60 pixels,
    // taken off the top value of 1.
    EXPECT_FLOAT_EQ(a.GetS1(), 40.0f / 512.0f);
    EXPECT_FLOAT_EQ(a.GetT1(), 1.0f - 60.0f / 512.0f);
    EXPECT_EQ(image.GetInvalidRegion(), (m3g::Image2D::Region(0, 0, 40, 60))) << "only the glyph's pixels";
    EXPECT_TRUE(FullyCovered(image, BaseRectangle<int>(0, 0, 40, 60)));
    EXPECT_EQ(CoveredBytes(image), 40 * 60);

    // The next glyph goes below, past the spare row: 31 points down.
    const Glyph& b = *Get(m_Font, L'B');
    // The cell of 'A' is 31 points high, which at scale 2 puts 'B' at row 62. Its 10 x 30 box
    // becomes 20 x 60 pixels.
    EXPECT_EQ(PixelsOf(b), (BaseRectangle<int>(0, 62, 20, 60)));
    EXPECT_FLOAT_EQ(b.GetT0(), 1.0f - 62.0f / 512.0f);
    // One spare point is two pixel rows at this scale, 60 and 61. With linear filtering, a sample
    // at the lower edge of 'A' could blend in the top of 'B' if they touched.
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(Coverage(image, x, 60), 0) << "spare row, column " << x;
        EXPECT_EQ(Coverage(image, x, 61), 0) << "spare row, column " << x;
    }
    EXPECT_TRUE(FullyCovered(image, BaseRectangle<int>(0, 62, 20, 60)));
    EXPECT_EQ(CoveredBytes(image), 40 * 60 + 20 * 60);
}

TEST_F(GlyphBufferTest, AddTexturePageMakesAClampedSingleLevelAlphaPage)
{
    // The sides differ, so a page made with width and height swapped would fail the size checks
    // below.
    m_Buffer.AddTexturePage(kAlpha, 512, 128, 0);
    ASSERT_EQ(m_Buffer.GetPages().size(), 1u);
    const GlyphBuffer::BufferedGlyphPage& page = *m_Buffer.GetPages()[0];
    const m3g::Texture2D& texture = *page.m_Texture;
    const m3g::Image2D& image = *texture.GetImage();
    EXPECT_EQ(page.m_Format, kAlpha);
    // Adding a page does not count as using it; only preparing a glyph does.
    EXPECT_FALSE(page.m_InUse);
    ASSERT_TRUE(page.m_Context);
    EXPECT_EQ(page.m_Context->GetContentScale(), DefaultScale()) << "scale 0: the platform's default";
    EXPECT_EQ(image.GetFormat(), 96u | 0x8000u);
    EXPECT_EQ(image.GetWidth(), 512 * DefaultScale());
    EXPECT_EQ(image.GetHeight(), 128 * DefaultScale());
    EXPECT_EQ(texture.GetWrappingS(), m3g::Texture2D::WRAP_CLAMP);
    EXPECT_EQ(texture.GetWrappingT(), m3g::Texture2D::WRAP_CLAMP);
    EXPECT_EQ(texture.GetLevelFilter(), m3g::Texture2D::FILTER_BASE_LEVEL);
    EXPECT_EQ(texture.GetImageFilter(), m3g::Texture2D::FILTER_LINEAR);
    EXPECT_EQ(CoveredBytes(image), 0);
}

TEST_F(GlyphBufferTest, GlyphsPackIntoThePageInOrder)
{
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 1);
    m_Font.SetBox(L'a', BaseRectangle<int>(0, -30, 20, 30));
    m_Font.SetBox(L'b', BaseRectangle<int>(0, -30, 10, 30));
    m_Font.SetBox(L'c', BaseRectangle<int>(0, -30, 30, 30));
    EXPECT_EQ(PixelsOf(*Get(m_Font, L'a')), (BaseRectangle<int>(0, 0, 20, 30)));
    // 'b' starts at row 31, below the 30 rows of 'a' and the spare one. 'c' goes to the right of
    // 'a' at x = 20, directly against it, as a cell has no spare column.
    EXPECT_EQ(PixelsOf(*Get(m_Font, L'b')), (BaseRectangle<int>(0, 31, 10, 30)));
    EXPECT_EQ(PixelsOf(*Get(m_Font, L'c')), (BaseRectangle<int>(20, 0, 30, 30)));
    EXPECT_EQ(m_Buffer.GetPages().size(), 1u);
}

// Every page is full and was used in this drawing: a new page, 256 x 256
// or larger for a glyph that needs it.
TEST_F(GlyphBufferTest, FullPagesInUseGetANewPageBigEnoughForTheGlyph)
{
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 1);
    SetUpFullPageFont(m_Font);
    m_Font.SetBox(L'T', BaseRectangle<int>(0, -300, 10, 300));
    Get(m_Font, L'F');
    ASSERT_EQ(m_Buffer.GetPages().size(), 1u);

    // 'F' fills the first page and was asked for in this same drawing, so that page may not be
    // emptied and the small glyph needs a second one.
    const Glyph& small = *Get(m_Font, L's');
    ASSERT_EQ(m_Buffer.GetPages().size(), 2u);
    EXPECT_EQ(small.GetTexture(), m_Buffer.GetPages()[1]->m_Texture.get());
    EXPECT_EQ(PageImage(m_Buffer, 1).GetWidth(), 256 * DefaultScale());
    EXPECT_EQ(PageImage(m_Buffer, 1).GetHeight(), 256 * DefaultScale());

    // With its spare row 'T' needs 301 rows, more than the 256 of the second page, however empty
    // that is. The new page doubles its height to 512 and keeps the width of 256.
    const Glyph& tall = *Get(m_Font, L'T');
    ASSERT_EQ(m_Buffer.GetPages().size(), 3u);
    EXPECT_EQ(tall.GetTexture(), m_Buffer.GetPages()[2]->m_Texture.get());
    EXPECT_EQ(PageImage(m_Buffer, 2).GetWidth(), 256 * DefaultScale());
    EXPECT_EQ(PageImage(m_Buffer, 2).GetHeight(), 512 * DefaultScale());
    EXPECT_EQ(PixelsOf(tall), (BaseRectangle<int>(0, 0, 10 * DefaultScale(), 300 * DefaultScale()))) << "at scale " << DefaultScale();
    for (const auto& page : m_Buffer.GetPages())
        EXPECT_TRUE(page->m_InUse);
    EXPECT_EQ(m_Font.GetDrawCount(L'F'), 1) << "no page was emptied";
}

TEST_F(GlyphBufferTest, APageNotUsedSinceTheReleaseIsEmptiedAndReused)
{
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 1);
    SetUpFullPageFont(m_Font);
    Get(m_Font, L'F');
    // Only takes the in-use marks off. The glyphs stay cached and their pixels stay on the page
    // until its room is needed.
    m_Buffer.ReleaseAllGlyphs();
    EXPECT_FALSE(m_Buffer.GetPages()[0]->m_InUse);
    // Empties the record of changed pixels, so the region checked below can only come from
    // clearing the page and drawing the new glyph.
    PageImage(m_Buffer, 0).Validate();

    const Glyph& small = *Get(m_Font, L's');
    ASSERT_EQ(m_Buffer.GetPages().size(), 1u);
    EXPECT_TRUE(m_Buffer.GetPages()[0]->m_InUse);
    m3g::Image2D& image = PageImage(m_Buffer, 0);
    EXPECT_EQ(PixelsOf(small), (BaseRectangle<int>(0, 0, 10 * DefaultScale(), 10 * DefaultScale())));
    EXPECT_EQ(CoveredBytes(image), 100 * DefaultScale() * DefaultScale()) << "the old glyph's pixels are gone";
    EXPECT_EQ(image.GetInvalidRegion(), (m3g::Image2D::Region(0, 0, image.GetWidth(), image.GetHeight())))
        << "the cleared page is uploaded whole";

    // 'F' was forgotten: asking again renders it again (on a new page, as
    // the only page is in use now).
    Get(m_Font, L'F');
    EXPECT_EQ(m_Font.GetDrawCount(L'F'), 2);
    EXPECT_EQ(m_Buffer.GetPages().size(), 2u);
}

TEST_F(GlyphBufferTest, AGlyphFoundInTheCacheKeepsItsPageFromReuse)
{
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 1);
    SetUpFullPageFont(m_Font);
    Glyph* full = Get(m_Font, L'F');
    m_Buffer.ReleaseAllGlyphs();
    // The release left 'F' in the cache, so the same glyph comes back, and finding it is enough to
    // mark its page as in use again.
    EXPECT_EQ(Get(m_Font, L'F'), full);
    EXPECT_TRUE(m_Buffer.GetPages()[0]->m_InUse);

    // The only page is full and in use once more, so the small glyph gets a new page instead of
    // wiping 'F'.
    Get(m_Font, L's');
    EXPECT_EQ(m_Buffer.GetPages().size(), 2u);
    EXPECT_EQ(m_Font.GetDrawCount(L'F'), 1);
    EXPECT_TRUE(FullyCovered(PageImage(m_Buffer, 0), BaseRectangle<int>(0, 0, 256, 255)));
}

TEST_F(GlyphBufferTest, TheFirstUnusedPageOfTheFontsFormatIsReused)
{
    SetUpFullPageFont(m_Font);
    FakeFont rgba;
    rgba.SetTextureFormat(m3g::Image2D::RGBA);
    rgba.SetBox(L'F', BaseRectangle<int>(0, -200, 256, 255));
    // The order of these three calls fixes the page numbers that the rest of the test relies on.
    Get(rgba, L'F');  // page 0, of another format
    Get(m_Font, L'F');  // page 1
    Get(m_Font, L's');  // page 2: page 1 is full and in use
    ASSERT_EQ(m_Buffer.GetPages().size(), 3u);
    EXPECT_EQ(m_Buffer.GetPages()[0]->m_Format, m3g::Image2D::RGBA);

    m_Buffer.ReleaseAllGlyphs();
    Get(m_Font, L's');  // still on page 2, which is now in use again
    // With its spare row this glyph needs 250 x 251 points. Page 2 already holds 's' in a 10 x 11
    // cell, which leaves 246 points beside it and 245 below, so neither place is big enough. Page
    // 0 is unused but has the wrong format, which leaves page 1.
    m_Font.SetBox(L't', BaseRectangle<int>(0, -250, 250, 250));
    const Glyph& big = *Get(m_Font, L't');
    EXPECT_EQ(big.GetTexture(), m_Buffer.GetPages()[1]->m_Texture.get()) << "page 1 emptied for it";
    EXPECT_EQ(m_Buffer.GetPages().size(), 3u);
    // An RGBA pixel has four bytes, and all four are set in each of the 256 x 255 covered points,
    // hence the factor of 4.
    EXPECT_EQ(CoveredBytes(PageImage(m_Buffer, 0)), 4 * 256 * 255 * DefaultScale() * DefaultScale())
        << "the other format's page is untouched";
    Get(rgba, L'F');
    EXPECT_EQ(rgba.GetDrawCount(L'F'), 1);
}

// An unused page too small even when empty is neither cleared nor given
// the glyph: a page big enough for it is added.
TEST_F(GlyphBufferTest, AGlyphTooBigForAnyEmptiedPageGetsANewPage)
{
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 1);
    SetUpFullPageFont(m_Font);
    // 300 rows and the spare one can never fit in a page of 256, so emptying the first page would
    // lose 'F' for nothing.
    m_Font.SetBox(L'T', BaseRectangle<int>(0, -300, 10, 300));
    Get(m_Font, L'F');
    m_Buffer.ReleaseAllGlyphs();

    const Glyph& tall = *Get(m_Font, L'T');
    ASSERT_EQ(m_Buffer.GetPages().size(), 2u);
    EXPECT_EQ(tall.GetTexture(), m_Buffer.GetPages()[1]->m_Texture.get());
    EXPECT_EQ(PixelsOf(tall), (BaseRectangle<int>(0, 0, 10 * DefaultScale(), 300 * DefaultScale())));
    EXPECT_TRUE(FullyCovered(PageImage(m_Buffer, 1), PixelsOf(tall)));
    EXPECT_EQ(PageImage(m_Buffer, 1).GetHeight(), 512 * DefaultScale());

    // The release left the page unmarked, so nothing but its size kept it from being cleared. A
    // draw count still at 1 shows that 'F' was never forgotten.
    Get(m_Font, L'F');
    EXPECT_EQ(m_Font.GetDrawCount(L'F'), 1) << "the small page kept its glyph";
    EXPECT_TRUE(FullyCovered(PageImage(m_Buffer, 0), BaseRectangle<int>(0, 0, 256, 255)));
}

TEST_F(GlyphBufferTest, ClearingOnePageForgetsExactlyItsGlyphs)
{
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 1);
    SetUpFullPageFont(m_Font);
    FakeFont other;
    Glyph* full = Get(m_Font, L'F');  // page 0, full
    Get(m_Font, L's');  // page 1
    Get(other, L'o');  // page 1
    ASSERT_EQ(m_Buffer.GetPages().size(), 2u);

    // Page 1 holds glyphs of two fonts. Both have to be forgotten, or a later lookup would return
    // a glyph whose pixels are gone.
    m_Buffer.ClearBufferedGlyphPage(m_Buffer.GetPages()[1]);
    EXPECT_EQ(m_Buffer.GetPages().size(), 2u) << "the page stays, empty";
    EXPECT_EQ(CoveredBytes(PageImage(m_Buffer, 1)), 0);
    EXPECT_EQ(Get(m_Font, L'F'), full);
    EXPECT_EQ(m_Font.GetDrawCount(L'F'), 1);
    Get(m_Font, L's');
    Get(other, L'o');
    EXPECT_EQ(m_Font.GetDrawCount(L's'), 2);
    EXPECT_EQ(other.GetDrawCount(L'o'), 2);
    // 's' was asked for before 'o' after the clearing, so it takes the top-left corner of the
    // empty page. These lookups find it in the cache and draw nothing.
    EXPECT_EQ(PixelsOf(*Get(m_Font, L's')).x, 0) << "its room is free again";
    EXPECT_EQ(PixelsOf(*Get(m_Font, L's')).y, 0);

    const std::string logged = CapturedStderr(
        [&] { m_Buffer.ClearBufferedGlyphPage(boost::shared_ptr<GlyphBuffer::BufferedGlyphPage>()); });
    EXPECT_EQ(logged, "ClearBufferedGlyphPage: refused, !page\n");
}

TEST_F(GlyphBufferTest, ClearAllGlyphsEmptiesEveryPageAndForgetsEveryGlyph)
{
    m_Buffer.AddTexturePage(kAlpha, 256, 256, 1);
    SetUpFullPageFont(m_Font);
    FakeFont other;
    Get(m_Font, L'F');
    Get(m_Font, L's');
    Get(other, L'o');

    // No release comes before this: clearing everything also empties the pages that are marked as
    // in use.
    m_Buffer.ClearAllGlyphs();
    ASSERT_EQ(m_Buffer.GetPages().size(), 2u);
    EXPECT_EQ(CoveredBytes(PageImage(m_Buffer, 0)), 0);
    EXPECT_EQ(CoveredBytes(PageImage(m_Buffer, 1)), 0);
    Get(m_Font, L'F');
    Get(m_Font, L's');
    Get(other, L'o');
    EXPECT_EQ(m_Font.GetDrawCount(L'F'), 2);
    EXPECT_EQ(m_Font.GetDrawCount(L's'), 2);
    EXPECT_EQ(other.GetDrawCount(L'o'), 2);
    // 'F' fills one page again, and the two small glyphs share the other.
    EXPECT_EQ(m_Buffer.GetPages().size(), 2u) << "the emptied pages had room again";
}

// A font answering a negative or absurd box: one line, and a glyph that
// keeps its advance but draws nothing and takes no room.
TEST_F(GlyphBufferTest, ABrokenBoxIsRefusedAndCachedAsAnEmptyGlyph)
{
    struct Case {
        const char* name;
        BaseRectangle<int> box;
    };
    // 2049 is one past the largest side that is accepted. In the last case the sizes must be
    // checked before the spare row is added, because 0x7FFFFFFF + 1 overflows an int.
    const Case cases[] = {
        {"negative width", {0, -10, -5, 10}},
        {"negative height", {0, -10, 5, -1}},
        {"too wide", {0, -10, 2049, 10}},
        {"too high", {0, -3000, 10, 3000}},
        {"both huge", {0, 0, 0x7FFFFFFF, 0x7FFFFFFF}},
    };
    for (const Case& c : cases) {
        // A new buffer and font for each case, so the page list and the draw count at the end
        // speak for that case alone.
        GlyphBuffer buffer;
        FakeFont font;
        font.SetBox(L'x', c.box);
        font.SetAdvance(L'x', 7.0f);
        std::vector<Glyph*> glyphs;
        // The character is asked for twice but only one line is logged: the refusal is cached too,
        // so a broken glyph does not log again each time it is drawn.
        const std::string logged = CapturedStderr([&] { buffer.GetGlyphs(font, L"xx", glyphs); });
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << c.name << ": " << logged;
        EXPECT_NE(logged.find("refused the " + std::to_string(c.box.width) + " x " + std::to_string(c.box.height)),
                  std::string::npos)
            << c.name << ": " << logged;
        ASSERT_EQ(glyphs.size(), 2u);
        EXPECT_EQ(glyphs[0], glyphs[1]) << c.name << ": cached";
        const Glyph& g = *glyphs[0];
        EXPECT_EQ(g.GetAdvance(), 7.0f) << c.name;
        EXPECT_EQ(g.GetBox(), BaseRectangle<int>()) << c.name;
        EXPECT_EQ(g.GetTexture(), nullptr) << c.name;
        // Equal coordinates on both sides give the glyph no area on a texture, in line with its
        // empty box.
        EXPECT_EQ(g.GetS0(), g.GetS1()) << c.name;
        EXPECT_EQ(g.GetT0(), g.GetT1()) << c.name;
        EXPECT_EQ(font.GetDrawCount(), 0) << c.name;
        EXPECT_TRUE(buffer.GetPages().empty()) << c.name;
    }
}

TEST_F(GlyphBufferTest, TheLargestAcceptedBoxGetsItsOwnPage)
{
    // 2048 is the largest side a box may have. The spare row makes the cell 2049 high, so the page
    // height doubles to 4096 while the width stays at 2048.
    m_Font.SetBox(L'x', BaseRectangle<int>(0, -2048, 2048, 2048));
    const Glyph& g = *Get(m_Font, L'x');
    ASSERT_EQ(m_Buffer.GetPages().size(), 1u);
    EXPECT_EQ(PageImage(m_Buffer, 0).GetWidth(), 2048 * DefaultScale());
    EXPECT_EQ(PageImage(m_Buffer, 0).GetHeight(), 4096 * DefaultScale()) << "the spare row takes it past 2048";
    EXPECT_EQ(PixelsOf(g), (BaseRectangle<int>(0, 0, 2048 * DefaultScale(), 2048 * DefaultScale())));
}

// Pages that cannot be drawn into are not kept; a glyph with nowhere to
// go is cached empty with its advance, and the font is never asked to draw.
TEST_F(GlyphBufferTest, APageWithoutADrawingContextIsNotKept)
{
    struct Case {
        const char* name;
        int format, width, height, scale;
    };
    // Each case fails for its own reason. The last one is about pixels and not points: 32768
    // points at scale 2 would be an image 65536 pixels wide.
    const Case cases[] = {
        {"RGB, no context for it", m3g::Image2D::RGB, 64, 64, 1},
        {"negative scale", kAlpha, 64, 64, -1},
        {"no width", kAlpha, 0, 64, 1},
        {"negative height", kAlpha, 64, -64, 1},
        {"larger than an image may be", kAlpha, 32768, 64, 2},
    };
    for (const Case& c : cases) {
        GlyphBuffer buffer;
        const std::string logged =
            CapturedStderr([&] { buffer.AddTexturePage(c.format, c.width, c.height, c.scale); });
        EXPECT_TRUE(buffer.GetPages().empty()) << c.name;
        // The refusals come with different messages, so this only asks that something was logged.
        EXPECT_FALSE(logged.empty()) << c.name;
    }

    // The font now asks for a format that has no drawing context, so the buffer cannot make a page
    // for its glyphs by itself either.
    m_Font.SetTextureFormat(m3g::Image2D::RGB);
    m_Font.SetAdvance(L'x', 4.0f);
    std::vector<Glyph*> glyphs;
    const std::string logged = CapturedStderr([&] { m_Buffer.GetGlyphs(m_Font, L"xx", glyphs); });
    EXPECT_NE(logged.find("no drawing context for a page of format 99"), std::string::npos) << logged;
    EXPECT_TRUE(m_Buffer.GetPages().empty());
    ASSERT_EQ(glyphs.size(), 2u);
    // The empty glyph is cached like any other, so the second 'x' gets the same one and no second
    // page is attempted.
    EXPECT_EQ(glyphs[0], glyphs[1]);
    EXPECT_EQ(glyphs[0]->GetAdvance(), 4.0f);
    EXPECT_EQ(glyphs[0]->GetTexture(), nullptr);
    EXPECT_EQ(glyphs[0]->GetBox(), BaseRectangle<int>());
    EXPECT_EQ(m_Font.GetDrawCount(), 0);
}

TEST_F(GlyphBufferTest, AllocRefusesImpossibleSizes)
{
    // Starts with values other than zero, so the check after the refusal proves that the rectangle
    // was reset and not just left alone.
    BaseRectangle<int> out(1, 2, 3, 4);
    EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(m_Buffer.Alloc(kAlpha, -1, 5, out), nullptr); }),
              "Alloc: refused, width < 0 || height < 0 || width > kMaxPageSidePoints || height > "
              "kMaxPageSidePoints: -1 x 5 points\n");
    EXPECT_EQ(out, BaseRectangle<int>());
    EXPECT_EQ(m_Buffer.Alloc(kAlpha, 10, 5000, out), nullptr);
    // Both sizes were refused before a page was made for them, so a bad request leaves nothing
    // behind.
    EXPECT_TRUE(m_Buffer.GetPages().empty());

    GlyphBuffer::BufferedGlyphPage* page = m_Buffer.Alloc(kAlpha, 30, 40, out);
    ASSERT_NE(page, nullptr);
    // The rectangle has exactly the size asked for. The spare row is not added at this level, so a
    // caller that wants one has to include it in the height.
    EXPECT_EQ(out, (BaseRectangle<int>(0, 0, 30, 40)));
    EXPECT_FALSE(page->m_InUse) << "only preparing a glyph marks its page";
}

}  // namespace
