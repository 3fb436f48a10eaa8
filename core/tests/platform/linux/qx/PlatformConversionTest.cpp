/*
 * Checks how colours, rectangles and fonts of the qx types turn into their platform counterparts,
 * and rectangles back again. The tests share no state and can run in any order. Rectangles are
 * built by one small helper, and fonts come from two fakes of which the second adds a platform
 * font source to the first, so the pair shows what that extra interface changes in the result.
 */
#include "platform/linux/qx/PlatformConversion.h"

#include <limits>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "platform/linux/qx/IPlatformFontSource.h"
#include "qx/IFont.h"

namespace {

// A font with nothing behind it but the interface, like one loaded from a
// font file.
class FileLikeFont : public qx::IFont {
public:
    // The number is drawn once, at construction, so GetID gives the same answer for the object's
    // whole life.
    FileLikeFont() : m_ID(CreateID()) {}
    int GetID() const override { return m_ID; }
    void DrawChar(qx::IGraphicsContext&, wchar_t, float, float) const override {}
    void DrawString(qx::IGraphicsContext&, qx::String, float, float) const override {}
    // A null glyph and zero measures are enough here, since no test draws or measures text.
    boost::shared_ptr<qx::Glyph> GetGlyph(wchar_t) const override { return boost::shared_ptr<qx::Glyph>(); }
    float MeasureCharAdvance(wchar_t) const override { return 0.0f; }
    float MeasureStringAdvance(qx::String) const override { return 0.0f; }
    qx::BaseRectangle<int> MeasureCharBoundingBox(wchar_t) const override { return qx::BaseRectangle<int>(); }
    qx::BaseRectangle<int> MeasureStringBoundingBox(qx::String) const override { return qx::BaseRectangle<int>(); }
    float GetAscent() const override { return 0.0f; }
    float GetDescent() const override { return 0.0f; }
    float GetLineHeight() const override { return 0.0f; }
    int GetTextureFormat() const override { return 96; }
    int GetBlending() const override { return 64; }
    // The fallback is held by shared ownership, so it lives at least as long as this font refers
    // to it.
    void SetFallback(boost::shared_ptr<qx::IFont> fallback) override { m_Fallback = fallback; }
    boost::shared_ptr<qx::IFont> GetFallback() const override { return m_Fallback; }

private:
    int m_ID;
    boost::shared_ptr<qx::IFont> m_Fallback;
};

// A font backed by a system font.
class SystemLikeFont : public FileLikeFont, public qx::IPlatformFontSource {
public:
    // The font is copied into the member, so later changes to the caller's object do not show
    // here.
    explicit SystemLikeFont(const qx::PlatformFont& font) : m_Font(font) {}
    qx::PlatformFont GetPlatformFont() const override { return m_Font; }

private:
    qx::PlatformFont m_Font;
};

TEST(PlatformConversionTest, ColourComponentsAreBytesOver255InTheSharedDeviceRGBSpace)
{
    // 255/255 and 0/255 are exact floats and can be compared exactly. 128/255, about 0.502, is
    // rounded, hence the tolerant comparison for alpha.
    const qx::PlatformColor c = qx::ColorToCGColor(qx::Color(255, 0, 0, 128));
    EXPECT_EQ(c.red, 1.0f);
    EXPECT_EQ(c.green, 0.0f);
    EXPECT_EQ(c.blue, 0.0f);
    EXPECT_FLOAT_EQ(c.alpha, 128.0f / 255.0f);

    // This must stay a reference: a copy would have an address of its own, and the pointer
    // comparisons below would fail.
    const qx::PlatformColorSpace& space = qx::GetDeviceRGBColorSpace();
    EXPECT_EQ(space.model, qx::PlatformColorSpace::kDeviceRGB);
    EXPECT_EQ(space.componentCount, 3);
    EXPECT_EQ(c.colorSpace, &space);
    EXPECT_EQ(qx::ColorToCGColor(qx::Color::WHITE).colorSpace, &space);
}

TEST(PlatformConversionTest, InterfaceColourHasTheSameComponents)
{
    // Four different components, so that two swapped channels would show.
    const qx::Color colour(64, 128, 192, 255);
    const qx::PlatformColor a = qx::ColorToCGColor(colour);
    const qx::PlatformColor b = qx::ColorToUIColor(colour);
    EXPECT_EQ(a.red, b.red);
    EXPECT_EQ(a.green, b.green);
    EXPECT_EQ(a.blue, b.blue);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_FLOAT_EQ(b.green, 128.0f / 255.0f);
    EXPECT_EQ(b.alpha, 1.0f);
}

qx::PlatformRect Rect(float x, float y, float w, float h)
{
    qx::PlatformRect r;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    return r;
}

TEST(PlatformConversionTest, RectangleFromPlatformTruncatesTowardZero)
{
    struct Case {
        qx::PlatformRect in;
        qx::BaseRectangle<int> expected;
    };
    // Truncation and rounding down differ below zero: -1.9 gives -1, not -2, and -0.5 gives 0, not
    // -1. In the last row 2147483520 is the largest float below 2^31, as floats lie 128 apart
    // there.
    const Case cases[] = {
        {Rect(1.9f, -1.9f, 10.5f, 3.99f), {1, -1, 10, 3}},
        {Rect(-0.5f, 0.5f, -10.99f, 0.0f), {0, 0, -10, 0}},
        // The extremes that still fit an int.
        {Rect(2147483520.0f, -2147483648.0f, 0.0f, 0.0f), {2147483520, std::numeric_limits<int>::min(), 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::RectangleFromCGRect(c.in), c.expected) << c.in.x << ", " << c.in.y;
}

TEST(PlatformConversionTest, RectangleThatDoesNotFitIntegersBecomesEmpty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each row has a single bad value among three good ones, so one is enough to empty the whole
    // rectangle. The range has to be tested before the cast, because converting a float that does
    // not fit an int is undefined in C++.
    const qx::PlatformRect bad[] = {
        Rect(nan, 0, 1, 1),
        Rect(0, inf, 1, 1),
        Rect(0, 0, -inf, 1),
        Rect(0, 0, 1, 2147483648.0f),  // 2^31: one past the largest int
        Rect(-3e9f, 0, 1, 1),
        Rect(0, 1e30f, 1, 1),
    };
    for (const qx::PlatformRect& r : bad)
        EXPECT_EQ(qx::RectangleFromCGRect(r), qx::BaseRectangle<int>()) << r.x << ", " << r.y << ", " << r.width
                                                                         << ", " << r.height;
}

TEST(PlatformConversionTest, RectangleToPlatformConvertsEachValue)
{
    const qx::PlatformRect r = qx::RectangleToCGRect(qx::BaseRectangle<int>(1, -1, 10, 3));
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.y, -1.0f);
    EXPECT_EQ(r.width, 10.0f);
    EXPECT_EQ(r.height, 3.0f);
    // The round trip is exact because floats hold whole numbers up to 2^24 exactly; 16777217 would
    // come back as 16777216.
    const qx::BaseRectangle<int> back(-7, 8, 640, 480);
    EXPECT_EQ(qx::RectangleFromCGRect(qx::RectangleToCGRect(back)), back);
}

TEST(PlatformConversionTest, FontWithoutSystemFontGivesHelvetica12)
{
    // Two ways to have no system font: no font at all, and a font that does not implement
    // IPlatformFontSource.
    const boost::shared_ptr<qx::IFont> cases[] = {boost::shared_ptr<qx::IFont>(), boost::make_shared<FileLikeFont>()};
    for (const boost::shared_ptr<qx::IFont>& font : cases) {
        const qx::PlatformFont f = qx::FontToUIFont(font);
        EXPECT_EQ(f.familyName, "Helvetica");
        EXPECT_EQ(f.pointSize, 12.0f);
    }
}

TEST(PlatformConversionTest, FontBackedBySystemFontGivesThatFont)
{
    qx::PlatformFont courier;
    courier.familyName = "Courier";
    courier.pointSize = 20.0f;
    // Held as a plain IFont, so the conversion has to find the second interface from the object
    // itself. The fallback set next has no system font: a conversion that looked there would give
    // Helvetica 12 instead of Courier 20.
    boost::shared_ptr<qx::IFont> font = boost::make_shared<SystemLikeFont>(courier);
    // A fallback is not the font's own system font.
    font->SetFallback(boost::make_shared<FileLikeFont>());
    const qx::PlatformFont f = qx::FontToUIFont(font);
    EXPECT_EQ(f.familyName, "Courier");
    EXPECT_EQ(f.pointSize, 20.0f);
}

}  // namespace
