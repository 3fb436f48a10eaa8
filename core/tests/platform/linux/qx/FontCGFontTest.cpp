/*
 * Loads FontCGFont from font bytes, most of them built in memory, and compares its measurements
 * and drawn pixels with worked numbers. Font units are scaled by size over units per em; the
 * scaled values are rounded up for measuring but stay unrounded for placing glyphs. Drawing goes
 * to a small canvas whose coverage is read back per pixel or summed. A string with a character
 * missing from the font's map goes whole to the fallback font, and without one it draws nothing
 * and measures zero. A stream or size that cannot make a font gives a null pointer and a log line.
 */
#include "platform/linux/qx/FontCGFont.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FontFixtures.h"
#include "platform/linux/qx/GraphicsContextLinux.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/MemoryInputStream.h"
#include "support/Captured.h"
#include "support/SfntBuilder.h"

namespace {

using fontfixtures::RecordingFont;
using Box = qx::BaseRectangle<int>;

// Loads from a stream over a copy of the bytes, and wipes and frees the copy
// before returning, as the stream's owner does right after Load.
boost::shared_ptr<qx::FontCGFont> LoadFromBytes(const std::vector<uint8_t>& bytes, float size)
{
    std::unique_ptr<std::vector<uint8_t>> copy(new std::vector<uint8_t>(bytes));
    std::unique_ptr<qx::MemoryInputStream> stream(new qx::MemoryInputStream(copy->data(), copy->size()));
    boost::shared_ptr<qx::FontCGFont> font = qx::FontCGFont::Load(*stream, size);
    stream.reset();
    // Freed memory often keeps its old contents. Overwriting it first makes a font that still
    // reads from the stream's bytes fail visibly instead of passing by luck.
    std::fill(copy->begin(), copy->end(), 0xEE);
    copy.reset();
    return font;
}

// At the default size of 16 one font unit is 1/128 point, so the expected positions are exact
// binary fractions.
boost::shared_ptr<qx::FontCGFont> LoadPartFont(float size = 16.0f)
{
    return LoadFromBytes(fontfixtures::PartFont().Build(), size);
}

TEST(FontCGFontTest, MetricsAreCeilingsOfFontUnitsTimesSizeOverUnitsPerEm)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    // 16 points over 2048 units per em.
    EXPECT_EQ(font->GetScale(), 0.0078125f);
    EXPECT_EQ(font->GetSize(), 16.0f);
    EXPECT_EQ(font->GetAscent(), 15.0f);
    // -434 / 128 is -3.39, and its ceiling is -3: for negative values rounding up goes towards
    // zero.
    EXPECT_EQ(font->GetDescent(), -3.0f);
    // 15 + ceil(67 / 128) - ceil(-434 / 128): each term's ceiling on its own.
    EXPECT_EQ(font->GetLineHeight(), 19.0f);
    EXPECT_EQ(font->GetTextureFormat(), 96);
    EXPECT_EQ(font->GetBlending(), 64);
    // Nothing comes back for 'A', which the font has, just as for 'Z', which it lacks. Its
    // characters are reached through the draw and measure calls instead.
    EXPECT_FALSE(font->GetGlyph(L'A'));
    EXPECT_FALSE(font->GetGlyph(L'Z'));
}

TEST(FontCGFontTest, CharacterBoxEnclosesTheGlyphWithTwoPointsOnEverySide)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    struct Case {
        wchar_t c;
        Box expected;
    };
    // For 'A' the left edge is 100 / 128 = 0.78, up to 1, less the margin of 2: -1. The top lies
    // 1400 / 128 = 10.94 above the baseline; y grows downwards, so -10.94 goes up to -10, less 2:
    // -12. The width 7.81 becomes 8 plus 4, and the height 12.5 becomes 13 plus 4.
    const Case cases[] = {
        // (100, -200, 1000, 1600) font units at 1/128.
        {L'A', {-1, -12, 12, 17}},
        {L'B', {-2, -16, 11, 19}},
        {L'g', {-1, -9, 10, 15}},
        // No outline: the margin alone.
        {L' ', {-2, -2, 4, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->MeasureCharBoundingBox(c.c), c.expected) << static_cast<char>(c.c);
}

TEST(FontCGFontTest, StringAdvanceTakesOneCeilingForTheWholeString)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    struct Case {
        const wchar_t* s;
        float expected;
    };
    // 'A' advances 1200 units, 9.375 points, so alone it measures 10. "AA" is 18.75 and measures
    // 19, not 20, because the sum is rounded once.
    const Case cases[] = {
        {L"", 0.0f},  {L"A", 10.0f}, {L"B", 8.0f},  {L"g", 7.0f}, {L" ", 4.0f},
        // 2900 / 128 = 22.66: 23, where the characters' own ceilings add to 25.
        {L"ABg", 23.0f},
        {L"AA", 19.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->MeasureStringAdvance(c.s), c.expected) << qx::String(c.s).size();
    EXPECT_EQ(font->MeasureCharAdvance(L'A'), 10.0f);
    EXPECT_EQ(font->MeasureCharAdvance(L'B') + font->MeasureCharAdvance(L'A') + font->MeasureCharAdvance(L'g'), 25.0f);
}

TEST(FontCGFontTest, StringBoxSpansTheHighestTopToTheLowestBottomWithoutVerticalMargin)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    struct Case {
        const wchar_t* s;
        Box expected;
    };
    // For "A" x is the left margin, -2, and the width is the advance 10 plus 2 on each side, 14.
    // The top is -10 and the bottom 200 / 128 = 1.56, up to 2, so the height is 12. Unlike a
    // character's box, this one has no margin above or below.
    const Case cases[] = {
        // The baseline is always inside: top 0, bottom 0 for no glyph.
        {L"", {-2, 0, 4, 0}},
        {L" ", {-2, 0, 8, 0}},
        {L"A", {-2, -10, 14, 12}},
        {L"B", {-2, -14, 12, 14}},
        // 'B' gives the top (-14), 'g' the bottom (4), the advance 23.
        {L"ABg", {-2, -14, 27, 18}},
        {L"gA", {-2, -10, 20, 14}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->MeasureStringBoundingBox(c.s), c.expected) << qx::String(c.s).size();
}

TEST(FontCGFontTest, DejaVuSansMeasuresAsFreeTypeReportsIt)
{
    // FreeType's own answers for the file: 2048 units per em, ascender 1901,
    // descender -483, height 2384 (no line gap); 'A' box (16, 0, 1368, 1493)
    // advance 1401; 'g' box (113, -426, 1001, 1573); 'W' advance 2025, 'i' 569.
    qx::PosixFileSystem fs;
    qx::InputStreamPtr file = fs.OpenInputStream(qx::String(L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(file) << fontfixtures::kDejaVuSansPath << " is missing (package fonts-dejavu-core)";
    const auto font = qx::FontCGFont::Load(*file, 16.0f);
    // The stream is closed before anything is measured, so the font has to have taken what it
    // needs during Load.
    file.reset();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetScale(), 1.0f / 128.0f);
    EXPECT_EQ(font->GetAscent(), 15.0f);
    EXPECT_EQ(font->GetDescent(), -3.0f);
    EXPECT_EQ(font->GetLineHeight(), 18.0f);
    EXPECT_EQ(font->MeasureCharBoundingBox(L'A'), Box(-1, -13, 15, 16));
    EXPECT_EQ(font->MeasureCharBoundingBox(L'g'), Box(-1, -10, 12, 17));
    EXPECT_EQ(font->MeasureCharAdvance(L'A'), 11.0f);
    EXPECT_EQ(font->MeasureStringAdvance(L"Wi"), 21.0f);
    // 'A' gives the top, 1493 / 128 = 11.66 above the baseline, so -11. 'g' gives the bottom, 426
    // / 128 = 3.33 below it, up to 4. Together they make the height of 15.
    EXPECT_EQ(font->MeasureStringBoundingBox(L"Ag"), Box(-2, -11, 26, 15));
}

// Each string operation of a font whose map lacks 'Z', and what the
// fallback font is asked for.
struct FallbackCase {
    const char* name;
    // Runs in both tests below, with a fallback and without. The measuring operations check their
    // own result and use GetFallback() to choose which value to expect.
    std::function<void(const qx::IFont&, qx::IGraphicsContext&)> operation;
    // The text RecordingFont notes for the call, with the string and, for drawing, the pen.
    std::string fallbackCall;
};

class FontCGFontFallbackTest : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(FontCGFontFallbackTest, StringWithAMissingCharacterGoesWholeToTheFallback)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    const auto fallback = boost::make_shared<RecordingFont>();
    font->SetFallback(fallback);
    EXPECT_EQ(font->GetFallback(), fallback);
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    GetParam().operation(*font, *context);
    // One call for the whole string, not one per character: a string is never shown in a mix of
    // two fonts.
    ASSERT_EQ(fallback->GetCalls().size(), 1u);
    EXPECT_EQ(fallback->GetCalls()[0], GetParam().fallbackCall);
    // The font drew nothing itself, not even the characters it has.
    EXPECT_EQ(fontfixtures::TotalCoverage(*image), 0);
}

TEST_P(FontCGFontFallbackTest, WithoutFallbackNothingIsDrawnAndEverythingMeasuresZero)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->GetFallback());
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    // A lambda cannot capture a structured binding in C++17, so the context gets a plain reference
    // first.
    qx::IGraphicsContext& target = *context;
    const std::string logged = qx::testsupport::CapturedStderr([&] { GetParam().operation(*font, target); });
    EXPECT_EQ(fontfixtures::TotalCoverage(*image), 0);
    // A missing character is an ordinary case and is not logged.
    EXPECT_EQ(logged, "");
}

// The missing 'Z' stands last in "AZ" and first in "ZA", so the whole string has to be looked at
// before anything is drawn or added up. A single character is passed on as a string of one for
// drawing and for its advance, but its box is asked for as a character's box.
const FallbackCase kFallbackCases[] = {
    {"DrawString",
     [](const qx::IFont& f, qx::IGraphicsContext& c) { f.DrawString(c, L"AZ", 20, 30); },
     "DrawString AZ 20,30"},
    {"DrawChar",
     [](const qx::IFont& f, qx::IGraphicsContext& c) { f.DrawChar(c, L'Z', 20, 30); },
     "DrawString Z 20,30"},
    {"MeasureStringAdvance",
     [](const qx::IFont& f, qx::IGraphicsContext&) {
         EXPECT_EQ(f.MeasureStringAdvance(L"AZ"), f.GetFallback() ? RecordingFont::kAdvance : 0.0f);
     },
     "MeasureStringAdvance AZ"},
    {"MeasureCharAdvance",
     [](const qx::IFont& f, qx::IGraphicsContext&) {
         EXPECT_EQ(f.MeasureCharAdvance(L'Z'), f.GetFallback() ? RecordingFont::kAdvance : 0.0f);
     },
     "MeasureStringAdvance Z"},
    {"MeasureStringBoundingBox",
     [](const qx::IFont& f, qx::IGraphicsContext&) {
         EXPECT_EQ(f.MeasureStringBoundingBox(L"ZA"), f.GetFallback() ? RecordingFont::kStringBox : Box());
     },
     "MeasureStringBoundingBox ZA"},
    {"MeasureCharBoundingBox",
     [](const qx::IFont& f, qx::IGraphicsContext&) {
         EXPECT_EQ(f.MeasureCharBoundingBox(L'Z'), f.GetFallback() ? RecordingFont::kCharBox : Box());
     },
     "MeasureCharBoundingBox Z"},
};

INSTANTIATE_TEST_SUITE_P(Operations, FontCGFontFallbackTest, ::testing::ValuesIn(kFallbackCases),
                         fontfixtures::CaseName<FallbackCase>);

// Draws c the way the glyph buffer does: its box allocated with the top-left
// corner at (8, 8) points, the pen at (8 - box x, 8 - box y).
Box DrawInAllocatedBox(const qx::IFont& font, qx::IGraphicsContext& context, wchar_t c)
{
    // The pen is set off by the box's own corner, so the box lands at (8, 8). For 'A' of the built
    // font the box starts at (-1, -12), which puts the pen at (9, 20).
    const Box box = font.MeasureCharBoundingBox(c);
    const int left = 8;
    const int top = 8;
    context.Reset();
    font.DrawChar(context, c, static_cast<float>(left - box.x), static_cast<float>(top - box.y));
    return Box(left, top, box.width, box.height);
}

// The flag chooses between the installed DejaVu Sans and the font built in memory. The content
// scale is the number of pixels to a point.
struct RenderCase {
    const char* name;
    bool dejaVu;
    wchar_t c;
    int contentScale;
};

class FontCGFontRenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(FontCGFontRenderTest, CharacterShowsCoverageInsideItsMeasuredBoxAndNoneOutside)
{
    const RenderCase& c = GetParam();
    const std::vector<uint8_t> bytes =
        c.dejaVu ? fontfixtures::ReadFile(fontfixtures::kDejaVuSansPath) : fontfixtures::PartFont().Build();
    ASSERT_FALSE(bytes.empty()) << fontfixtures::kDejaVuSansPath << " is missing (package fonts-dejavu-core)";
    const auto font = LoadFromBytes(bytes, 16.0f);
    ASSERT_TRUE(font);
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, c.contentScale);
    ASSERT_TRUE(context);
    const fontfixtures::PixelBox box = fontfixtures::ToPixels(DrawInAllocatedBox(*font, *context, c.c), c.contentScale);
    // Demands the coverage of more than ten full pixels, so an empty or nearly empty image cannot
    // pass on the strength of the check for nothing outside.
    EXPECT_GT(fontfixtures::CoverageInside(*image, box), 255 * 10);
    // Ink outside the measured box would be cut off, or would run into a neighbour, where glyphs
    // are drawn into boxes allocated by this measure.
    EXPECT_EQ(fontfixtures::CoverageOutside(*image, box), 0);
}

const RenderCase kRenderCases[] = {
    {"PartA_Scale1", false, L'A', 1}, {"PartA_Scale2", false, L'A', 2}, {"PartG_Scale1", false, L'g', 1},
    {"PartG_Scale2", false, L'g', 2}, {"DejaVuA_Scale1", true, L'A', 1}, {"DejaVuA_Scale2", true, L'A', 2},
    {"DejaVuG_Scale1", true, L'g', 1}, {"DejaVuG_Scale2", true, L'g', 2},
};

INSTANTIATE_TEST_SUITE_P(Characters, FontCGFontRenderTest, ::testing::ValuesIn(kRenderCases),
                         fontfixtures::CaseName<RenderCase>);

TEST(FontCGFontTest, GlyphLandsWhereItsUnroundedPenPutsIt)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    for (int scale : {1, 2}) {
        const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, scale);
        ASSERT_TRUE(context);
        // 'A' is the rectangle x 9.78125 to 17.59375, y 9.0625 to 21.5625
        // points with its pen at (9, 20).
        font->DrawChar(*context, L'A', 9.0f, 20.0f);
        // A plain reference again, because the lambda below cannot capture the structured binding.
        const m3g::Image2D& drawn = *image;
        // Takes points, scales them and cuts to the pixel that holds them: y 8.5 is row 8 at scale
        // 1 and row 17 at scale 2.
        const auto at = [&](double x, double y) {
            return fontfixtures::CoverageAt(drawn, static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        EXPECT_EQ(at(13, 15), 255) << scale;
        EXPECT_EQ(at(16, 20), 255) << scale;
        // The first clear column right of the glyph at either scale. At scale 2 its edge lies at
        // 35.19 pixels, so column 35 is partly covered and 36, which is 18.0 points, is empty.
        EXPECT_EQ(at(18.0, 15), 0) << scale;
        EXPECT_EQ(at(13, 8.5), 0) << scale;
        EXPECT_EQ(at(13, 22.0), 0) << scale;
        // The partly covered edge pixels carry the covered fraction.
        if (scale == 1) {
            EXPECT_NEAR(at(9, 15), 0.21875 * 255, 2);   // x 9.78125 to 10
            EXPECT_NEAR(at(17, 15), 0.59375 * 255, 2);  // x 17 to 17.59375
            EXPECT_NEAR(at(13, 9), 0.9375 * 255, 2);    // y 9.0625 to 10
        }
    }
}

TEST(FontCGFontTest, PenBetweenPixelsMovesTheGlyphByTheFraction)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    // Pen (9.25, 20.5): the rectangle x 10.03125 to 17.84375, y 9.5625 to
    // 22.0625.
    font->DrawChar(*context, L'A', 9.25f, 20.5f);
    struct Case {
        int x;
        int y;
        double covered;
    };
    // The glyph ends at x 17.84375, so column 17 is covered by 0.84375; it ends at y 22.0625, so
    // row 22 keeps 0.0625. A pen rounded down to x 9 would leave 0.21875 in column 9, where
    // nothing is expected. The tolerance of 2 in 255 leaves room for the rasteriser's rounding.
    const Case cases[] = {
        {10, 15, 0.96875}, {17, 15, 0.84375}, {13, 9, 0.4375}, {13, 22, 0.0625},
        {13, 15, 1.0},     {9, 15, 0.0},      {13, 8, 0.0},    {13, 23, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(fontfixtures::CoverageAt(*image, c.x, c.y), c.covered * 255, 2) << c.x << ", " << c.y;
}

TEST(FontCGFontTest, StringAdvancesThePenByEachGlyphsUnroundedAdvance)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    // "AA" from (4, 20): the second 'A' starts 1200 / 128 = 9.375 points on,
    // at x 14.15625; the first ends at 12.59375.
    font->DrawString(*context, L"AA", 4.0f, 20.0f);
    // Column 13 lies in the gap between the two letters, so both have to keep clear of it.
    EXPECT_EQ(fontfixtures::CoverageAt(*image, 13, 15), 0);
    // An advance rounded up to 10 would start the second letter at 14.78125 and leave 0.21875 of
    // this column covered instead of 0.84375.
    EXPECT_NEAR(fontfixtures::CoverageAt(*image, 14, 15), (1.0 - 0.15625) * 255, 2);
    EXPECT_EQ(fontfixtures::CoverageAt(*image, 16, 15), 255);
}

TEST(FontCGFontTest, RgbaDrawingUsesTheFillColourPremultiplied)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::RGBA, 1);
    ASSERT_TRUE(context);
    auto& surface = static_cast<qx::GraphicsContextLinux&>(*context);
    surface.SetFillColor(1.0f, 0.5f, 0.0f, 0.5f);
    font->DrawChar(*context, L'A', 9.0f, 20.0f);
    // The image is 64 pixels wide with 4 bytes to a pixel, and its rows are stored bottom first,
    // so row 15 from the top is stored row 63 - 15 = 48. Column 13 lies well inside the letter.
    const unsigned char* inside = image->GetMipMapData(0) + ((63 - 15) * 64 + 13) * 4;
    // Each colour is multiplied by the alpha of 0.5: red is 0.5 * 255 = 127.5, stored as 128, and
    // green is 0.25 * 255 = 63.75, stored as 64.
    EXPECT_EQ(inside[0], 128);
    EXPECT_EQ(inside[1], 64);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(inside[3], 128);
    // Column 30 is to the right of the letter, which ends at 17.59, and all four channels are
    // still zero there.
    const unsigned char* outside = image->GetMipMapData(0) + ((63 - 15) * 64 + 30) * 4;
    EXPECT_EQ(outside[0] + outside[1] + outside[2] + outside[3], 0);
    // After Reset the fill is white.
    context->Reset();
    font->DrawChar(*context, L'A', 30.0f, 40.0f);
    // With the pen at (30, 40) the letter covers x 30.78 to 38.59 and y 29.06 to 41.56. Pixel (34,
    // 35) is inside it and clear of the first letter.
    const unsigned char* white = image->GetMipMapData(0) + ((63 - 35) * 64 + 34) * 4;
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[1], 255);
    EXPECT_EQ(white[2], 255);
    EXPECT_EQ(white[3], 255);
}

TEST(FontCGFontTest, PenOffTheImageOrNotFiniteDrawsNothing)
{
    const auto font = LoadPartFont();
    ASSERT_TRUE(font);
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 2, 16);
    ASSERT_TRUE(context);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // At x -40 the string's 22.66 points of advance end near -17, still left of the image. The
    // last pen is finite but huge: at the scale of 2 its pixel position is beyond the largest
    // float, about 3.4e38, so it cannot simply be turned into a pixel index.
    const float pens[][2] = {{-40, 10}, {40, 10}, {4, -20}, {4, 40}, {nan, 10}, {4, inf}, {-3e38f, 3e38f}};
    for (const auto& pen : pens)
        font->DrawString(*context, L"ABg", pen[0], pen[1]);
    EXPECT_EQ(fontfixtures::TotalCoverage(*image), 0);
    // Partly on the image: the part that is on it is drawn, nothing breaks.
    font->DrawString(*context, L"ABg", -4.0f, 4.0f);
    EXPECT_GT(fontfixtures::TotalCoverage(*image), 0);
}

TEST(FontCGFontTest, CharacterMappedToAGlyphTheFontLacksMeasuresAsAnEmptyGlyph)
{
    // 'X' is in the map but points to glyph 999, which the font does not have. That differs from
    // 'Z', which is not in the map at all: 'X' counts as present and gets the margin box of an
    // empty glyph, not the empty box of a missing character.
    const auto font = LoadFromBytes(fontfixtures::PartFont().Map(L'X', 999).Build(), 16.0f);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->MeasureCharBoundingBox(L'X'), Box(-2, -2, 4, 4));
    EXPECT_EQ(font->MeasureStringAdvance(L"X"), 0.0f);
    // The empty glyph adds nothing, so the result equals that of "A" alone.
    EXPECT_EQ(font->MeasureStringAdvance(L"AX"), 10.0f);
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    font->DrawString(*context, L"X", 20.0f, 30.0f);
    EXPECT_EQ(fontfixtures::TotalCoverage(*image), 0);
}

TEST(FontCGFontTest, BadStreamsAndSizesGiveNoFontWithALogLine)
{
    const std::vector<uint8_t> good = fontfixtures::PartFont().Build();
    // A table directory with a character map but none of the tables that
    // make a font: TTFInfo reads it, FreeType refuses it.
    qx::testsupport::CMapBuilder cmap;
    // The first segment maps just 0x41, 'A', to glyph 1, since 0x41 - 0x40 = 1. The second, at
    // 0xFFFF, is the closing segment that a format 4 table has to end with.
    cmap.Add(3, 1, qx::testsupport::Format4Subtable::FromSegments({{0x41, 0x41, -0x40, {}}, {0xFFFF, 0xFFFF, 1, {}}})
                       .Build());
    const std::vector<uint8_t> cmapOnly = qx::testsupport::SfntBuilder().AddTable("cmap", cmap.Build()).Build();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        float size;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows with a bad size use good bytes, so the size is the one reason to refuse them. NaN
    // has a row of its own because comparisons such as size <= 0 are false for it.
    const Case cases[] = {
        {"empty", {}, 16.0f},
        {"not a font", std::vector<uint8_t>(200, 0x5A), 16.0f},
        {"character map alone", cmapOnly, 16.0f},
        {"size 0", good, 0.0f},
        {"negative size", good, -12.0f},
        {"size NaN", good, nan},
        {"size infinite", good, inf},
        {"size minus infinity", good, -inf},
    };
    for (const Case& c : cases) {
        boost::shared_ptr<qx::FontCGFont> font;
        const std::string logged = qx::testsupport::CapturedStderr([&] { font = LoadFromBytes(c.bytes, c.size); });
        EXPECT_FALSE(font) << c.name;
        EXPECT_NE(logged.find("refused"), std::string::npos) << c.name << ": " << logged;
    }
}

// A cut file may be refused or may load. The test does not fix which length does what, just that a
// font which does load behaves.
TEST(FontCGFontTest, EveryTruncationLoadsConsistently)
{
    const std::vector<uint8_t> whole = fontfixtures::PartFont().Build();
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        boost::shared_ptr<qx::FontCGFont> font;
        // Captured to keep the refusal lines out of the test output; the text itself is not
        // checked.
        qx::testsupport::CapturedStderr([&] { font = LoadFromBytes(cut, 16.0f); });
        if (!font)
            continue;
        // A font made of a cut file still answers every call with a number,
        // as FreeType reads what is there.
        context->Clear();
        font->DrawString(*context, L"ABg", 8.0f, 30.0f);
        EXPECT_TRUE(std::isfinite(font->MeasureStringAdvance(L"ABg"))) << length;
        // 4 is the margin alone, 2 on each side with no advance. A width of 0 would mean a
        // character missing from the map, as such a string has an empty box when there is no
        // fallback.
        EXPECT_GE(font->MeasureStringBoundingBox(L"ABg").width, 4) << length;
        EXPECT_TRUE(std::isfinite(font->GetLineHeight())) << length;
    }
    // The uncut bytes do load, so the loop above was cutting a good font.
    EXPECT_TRUE(LoadFromBytes(whole, 16.0f));
}

// Compares the two IDs with each other and not with fixed numbers, so the result does not hang on
// how many fonts were loaded before.
TEST(FontCGFontTest, EachFontTakesTheNextID)
{
    const auto first = LoadPartFont();
    const auto second = LoadPartFont();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_GT(second->GetID(), first->GetID());
}

}  // namespace
