#include "platform/linux/qx/FontUIFont.h"

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FontFixtures.h"
#include "platform/linux/qx/FreeTypeFace.h"
#include "support/Captured.h"

namespace {

using fontfixtures::RecordingFont;
using Box = qx::BaseRectangle<int>;

// The test font's face behind a system font, so every number is known.
boost::shared_ptr<qx::FontUIFont> PartSystemFont(float size = 16.0f)
{
    std::string whyNot;
    std::unique_ptr<qx::FreeTypeFace> face =
        qx::FreeTypeFace::CreateFromMemory(fontfixtures::PartFont().Build(), whyNot);
    EXPECT_TRUE(face) << whyNot;
    qx::PlatformFont font;
    font.familyName = "Part";
    font.pointSize = size;
    return boost::make_shared<qx::FontUIFont>(font, std::move(face));
}

TEST(FontUIFontTest, MetricsAreTheFacesScaledToTheSizeUnrounded)
{
    const auto font = PartSystemFont();
    ASSERT_TRUE(font->HasFace());
    EXPECT_EQ(font->GetAscent(), 14.484375f);    // 1854 / 128
    EXPECT_EQ(font->GetDescent(), -3.390625f);   // -434 / 128
    // Baseline to baseline: (1854 + 434 + 67) / 128.
    EXPECT_EQ(font->GetLineHeight(), 18.3984375f);
    EXPECT_EQ(font->GetTextureFormat(), 96);
    EXPECT_EQ(font->GetBlending(), 64);
    EXPECT_FALSE(font->GetGlyph(L'A'));
}

TEST(FontUIFontTest, StringMeasuresAsOneLineWithTheBoxRules)
{
    const auto font = PartSystemFont();
    struct Case {
        const wchar_t* s;
        float advance;
        Box box;
    };
    const Case cases[] = {
        // Box: x -2, y -ascent, width advance + 4, height the line height,
        // each truncated toward zero.
        {L"", 0.0f, {-2, -14, 4, 18}},
        {L"A", 9.375f, {-2, -14, 13, 18}},
        {L"ABg", 22.65625f, {-2, -14, 26, 18}},
        {L" ", 3.90625f, {-2, -14, 7, 18}},
        // A character the face lacks measures as its missing glyph.
        {L"Z", 4.6875f, {-2, -14, 8, 18}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font->MeasureStringAdvance(c.s), c.advance) << qx::String(c.s).size();
        EXPECT_EQ(font->MeasureStringBoundingBox(c.s), c.box) << qx::String(c.s).size();
    }
    EXPECT_EQ(font->MeasureCharAdvance(L'A'), 9.375f);
    EXPECT_EQ(font->MeasureCharBoundingBox(L'A'), Box(-2, -14, 13, 18));
}

TEST(FontUIFontTest, FallbackIsKeptButNeverConsulted)
{
    const auto font = PartSystemFont();
    const auto fallback = boost::make_shared<RecordingFont>();
    font->SetFallback(fallback);
    EXPECT_EQ(font->GetFallback(), fallback);
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    // 'Z' is missing from the face: the font still draws it (its missing
    // glyph), and every measure is its own.
    font->DrawString(*context, L"AZ", 8.0f, 30.0f);
    font->DrawChar(*context, L'Z', 40.0f, 30.0f);
    EXPECT_EQ(font->MeasureStringAdvance(L"AZ"), 9.375f + 4.6875f);
    EXPECT_EQ(font->MeasureCharBoundingBox(L'Z'), Box(-2, -14, 8, 18));
    EXPECT_TRUE(fallback->GetCalls().empty());
    // The missing glyph (100, 0, 400, 1000) of the 'Z' drawn at x 40.
    EXPECT_EQ(fontfixtures::CoverageAt(*image, 42, 27), 255);
    EXPECT_EQ(fontfixtures::CoverageAt(*image, 12, 27), 255);
}

TEST(FontUIFontTest, FontWithoutAFaceMeasuresZeroAndDrawsNothing)
{
    qx::PlatformFont asked;
    asked.familyName = "Nothing Installed";
    asked.pointSize = 12.0f;
    const qx::FontUIFont font(asked, nullptr);
    EXPECT_FALSE(font.HasFace());
    EXPECT_EQ(font.GetAscent(), 0.0f);
    EXPECT_EQ(font.GetDescent(), 0.0f);
    EXPECT_EQ(font.GetLineHeight(), 0.0f);
    EXPECT_EQ(font.MeasureStringAdvance(L"Abc"), 0.0f);
    EXPECT_EQ(font.MeasureCharAdvance(L'A'), 0.0f);
    EXPECT_EQ(font.MeasureStringBoundingBox(L"Abc"), Box());
    EXPECT_EQ(font.MeasureCharBoundingBox(L'A'), Box());
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    font.DrawString(*context, L"Abc", 8.0f, 30.0f);
    font.DrawChar(*context, L'A', 8.0f, 30.0f);
    EXPECT_EQ(fontfixtures::TotalCoverage(*image), 0);
    // Still the system font it was asked to be.
    EXPECT_EQ(font.GetPlatformFont().familyName, "Nothing Installed");
    EXPECT_EQ(font.GetPlatformFont().pointSize, 12.0f);
}

TEST(FontUIFontTest, FamilyNamesResolveThroughFontconfig)
{
    // DejaVu Sans as FreeType reports it: 2048 units per em, ascender 1901,
    // descender -483, height 2384; 'A' advances 1401 units, 1585 in bold.
    const auto book = qx::FontUIFont::Create(L"DejaVu Sans", 16.0f);
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->HasFace()) << fontfixtures::kDejaVuSansPath << " is missing (package fonts-dejavu-core)";
    EXPECT_EQ(book->GetAscent(), 1901.0f / 128.0f);
    EXPECT_EQ(book->GetDescent(), -483.0f / 128.0f);
    EXPECT_EQ(book->GetLineHeight(), 2384.0f / 128.0f);
    EXPECT_EQ(book->MeasureCharAdvance(L'A'), 1401.0f / 128.0f);
    EXPECT_EQ(book->GetPlatformFont().familyName, "DejaVu Sans");
    EXPECT_EQ(book->GetPlatformFont().pointSize, 16.0f);

    // The platform's "Family-Style" names pick the style's face.
    const auto bold = qx::FontUIFont::Create(L"DejaVu Sans-Bold", 16.0f);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->MeasureCharAdvance(L'A'), 1585.0f / 128.0f);
    EXPECT_EQ(bold->GetPlatformFont().familyName, "DejaVu Sans-Bold");

    // fontconfig answers some face for any name, the default one included.
    for (const wchar_t* name : {L"Helvetica", L"No Such Family Anywhere", L"Helvetica-Bold"}) {
        const auto font = qx::FontUIFont::Create(name, 12.0f);
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->HasFace());
        EXPECT_GT(font->GetAscent(), 0.0f);
        EXPECT_GT(font->MeasureStringAdvance(L"Abc"), 0.0f);
    }
}

// Every name resolves among DejaVu's faces through the program's own
// configuration: the names of the desktop's other fonts too, so text
// measures and draws the same whatever else the machine has installed, the
// user's and the system's font settings, and the locale.
TEST(FontUIFontTest, EveryNameResolvesToTheSameDejaVuFaceWhateverTheMachineHas)
{
    struct Case {
        const wchar_t* name;
        const char* file;
    };
    const Case cases[] = {
        {L"Helvetica", "DejaVuSans.ttf"},
        {L"", "DejaVuSans.ttf"},
        {L"Helvetica-Bold", "DejaVuSans-Bold.ttf"},
        {L"sans", "DejaVuSans.ttf"},
        {L"sans-serif", "DejaVuSans.ttf"},
        {L"No Such Family Anywhere", "DejaVuSans.ttf"},
        {L"Noto Sans", "DejaVuSans.ttf"},
        {L"Cantarell-Bold", "DejaVuSans-Bold.ttf"},
        {L"Liberation Sans", "DejaVuSans.ttf"},
        {L"Arial", "DejaVuSans.ttf"},
        {L"DejaVu Sans", "DejaVuSans.ttf"},
        {L"Courier", "DejaVuSansMono.ttf"},
        {L"Courier New-Bold", "DejaVuSansMono-Bold.ttf"},
        {L"monospace", "DejaVuSansMono.ttf"},
        {L"Liberation Mono", "DejaVuSans.ttf"},
        {L"Times", "DejaVuSerif.ttf"},
        {L"serif-Bold", "DejaVuSerif-Bold.ttf"},
    };
    for (const Case& c : cases) {
        const std::pair<std::string, int> file = qx::FontUIFont::FaceFileFor(c.name);
        EXPECT_EQ(file.first, std::string("/usr/share/fonts/truetype/dejavu/") + c.file)
            << qx::StringToStdString(c.name);
        EXPECT_EQ(file.second, 0) << qx::StringToStdString(c.name);
    }
}

// A family asked for again, between its other styles and at other sizes,
// gets its own style's face each time, scaled to the size asked for.
TEST(FontUIFontTest, ANameAskedForAgainKeepsItsStylesFaceAtEachSize)
{
    struct Case {
        const wchar_t* name;
        float size;
        float advanceA;  // 'A' in DejaVu Sans: 1401 units of 2048, 1585 in bold
    };
    const Case cases[] = {
        {L"DejaVu Sans-Bold", 16.0f, 1585.0f / 128.0f}, {L"DejaVu Sans", 16.0f, 1401.0f / 128.0f},
        {L"DejaVu Sans-Bold", 32.0f, 1585.0f / 64.0f},  {L"DejaVu Sans", 8.0f, 1401.0f / 256.0f},
        {L"DejaVu Sans-Bold", 16.0f, 1585.0f / 128.0f}, {L"DejaVu Sans", 16.0f, 1401.0f / 128.0f},
    };
    for (const Case& c : cases) {
        const auto font = qx::FontUIFont::Create(c.name, c.size);
        ASSERT_TRUE(font);
        ASSERT_TRUE(font->HasFace()) << fontfixtures::kDejaVuSansPath << " is missing (package fonts-dejavu-core)";
        EXPECT_EQ(font->MeasureCharAdvance(L'A'), c.advanceA) << font->GetPlatformFont().familyName << " at " << c.size;
    }
}

// Fonts are made on loader threads too: threads making the two styles at
// once each get their own style's face.
TEST(FontUIFontTest, ThreadsMakingTwoStylesAtOnceEachGetTheirOwnFace)
{
    constexpr int kThreads = 4;
    constexpr int kFontsPerThread = 8;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &wrong] {
            const bool bold = t % 2 == 1;
            for (int i = 0; i < kFontsPerThread; ++i) {
                const auto font = qx::FontUIFont::Create(bold ? L"DejaVu Sans-Bold" : L"DejaVu Sans", 16.0f);
                if (!font || font->MeasureCharAdvance(L'A') != (bold ? 1585.0f : 1401.0f) / 128.0f)
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}

TEST(FontUIFontTest, SizeThatIsNotAPositiveNumberGivesNoFontWithALogLine)
{
    const float sizes[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float size : sizes) {
        boost::shared_ptr<qx::FontUIFont> font;
        const std::string logged =
            qx::testsupport::CapturedStderr([&] { font = qx::FontUIFont::Create(L"DejaVu Sans", size); });
        EXPECT_FALSE(font) << size;
        EXPECT_NE(logged.find("refused"), std::string::npos) << size << ": " << logged;
    }
}

struct RenderCase {
    const char* name;
    wchar_t c;
    int contentScale;
};

class FontUIFontRenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(FontUIFontRenderTest, CharacterShowsCoverageInsideItsMeasuredBoxAndNoneOutside)
{
    const RenderCase& c = GetParam();
    const auto font = qx::FontUIFont::Create(L"DejaVu Sans", 16.0f);
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->HasFace()) << fontfixtures::kDejaVuSansPath << " is missing (package fonts-dejavu-core)";
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, c.contentScale);
    ASSERT_TRUE(context);
    // As the glyph buffer places it: the box's top-left at (8, 8).
    const Box box = font->MeasureCharBoundingBox(c.c);
    font->DrawChar(*context, c.c, static_cast<float>(8 - box.x), static_cast<float>(8 - box.y));
    const fontfixtures::PixelBox pixels =
        fontfixtures::ToPixels(Box(8, 8, box.width, box.height), c.contentScale);
    EXPECT_GT(fontfixtures::CoverageInside(*image, pixels), 255 * 10);
    EXPECT_EQ(fontfixtures::CoverageOutside(*image, pixels), 0);
}

const RenderCase kRenderCases[] = {
    {"A_Scale1", L'A', 1}, {"A_Scale2", L'A', 2}, {"G_Scale1", L'g', 1},
    {"G_Scale2", L'g', 2}, {"W_Scale1", L'W', 1}, {"W_Scale2", L'W', 2},
};

INSTANTIATE_TEST_SUITE_P(Characters, FontUIFontRenderTest, ::testing::ValuesIn(kRenderCases),
                         fontfixtures::CaseName<RenderCase>);

TEST(FontUIFontTest, BaselineLandsOnThePensY)
{
    const auto font = PartSystemFont();
    const auto [image, context] = fontfixtures::NewCanvas(m3g::Image2D::ALPHA, 1);
    ASSERT_TRUE(context);
    // 'B' (0, 0, 800, 1800) stands on the baseline: rows 16 to 29 (y 15.9375
    // to 30) with the pen at y 30.
    font->DrawChar(*context, L'B', 10.0f, 30.0f);
    EXPECT_EQ(fontfixtures::CoverageAt(*image, 12, 29), 255);
    EXPECT_EQ(fontfixtures::CoverageAt(*image, 12, 30), 0);
    EXPECT_EQ(fontfixtures::CoverageAt(*image, 12, 16), 255);
    EXPECT_EQ(fontfixtures::CoverageAt(*image, 12, 14), 0);
}

}  // namespace
