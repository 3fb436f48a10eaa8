// Texts on real pixels: at a point and in a box, with the style's drop
// shadow, alignment, the first-vertex transform, clipping and the three
// scrolls, in the fake font (every glyph a filled box) and in a real one.

#include "qx/layout/AbstractText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <boost/math/constants/constants.hpp>

#include "TextsTestKit.h"
#include "qx/ClipRectangle.h"
#include "qx/SpriteGraphics.h"
#include "qx/layout/MutableText.h"

namespace {

using qx::Color;
using qx::String;
using qx::TextAlignment;
using qx::layout::AbstractText;
using qx::layout::MutableText;
using support::At;
using textstest::kBlack;
using textstest::kGreen;
using textstest::kRed;
using textstest::MakeText;
using textstest::RedOf;

// Adds nothing to its base, which supplies the canvas, the style table and the fake font; it gives
// the suite its name.
class TextPixels : public textstest::TextPixelTest {};

// "AB" at (10, 20) on its baseline: 'A' covers x 10..17, y 12..21; 'B' one
// advance (10) further.
TEST_F(TextPixels, PointTextSitsOnItsBaselineInTheEntityColour)
{
    m_Styles.Add(L"red style", m_Font).color = Color::RED;  // the style's own colour plays no part
    const auto text = MakeText(L"AB", {At(10, 20)}, L"red style", Color::GREEN);
    DrawText(*text);
    // The fake glyph is 8 wide and 10 high with its top 8 above the baseline, so 'A' ends at
    // column 17 and 'B' covers 20 to 27. The black probes sit one pixel beyond an edge, so a shift
    // by a single pixel fails.
    Expect({
        {"A, top left", 10, 12, kGreen},
        {"A, bottom right", 17, 21, kGreen},
        {"between the glyphs", 18, 15, kBlack},
        {"B", 20, 15, kGreen},
        {"after B", 28, 15, kBlack},
        {"above the glyph box", 12, 11, kBlack},
        {"below the glyph box", 12, 22, kBlack},
    });
}

TEST_F(TextPixels, DrawsOnlyWithTheTextBitOfTheMask)
{
    const auto text = MakeText(L"AB", {At(10, 20)}, textstest::kPlain, Color::GREEN);
    struct Case {
        const char* name;
        int mask;
        uint32_t pixel;
    };
    // The text is drawn when the mask has the bit of value 2: 1 lacks it, 2 is that bit alone, and
    // 255 contains it.
    const Case cases[] = {{"mask 1: images only", 1, kBlack}, {"mask 2", 2, kGreen}, {"mask 255", 255, kGreen}};
    for (const Case& c : cases) {
        DrawText(*text, c.mask);
        EXPECT_EQ(PixelAt(12, 15), c.pixel) << c.name;
    }
}

TEST_F(TextPixels, NothingIsDrawnWithoutStringFontOrShapeAndTheStacksStayWhole)
{
    // A style that exists but holds a null font. It is a different case from "never loaded" below,
    // where the lookup finds no style at all.
    m_Styles.Add(L"fontless", boost::shared_ptr<qx::IFont>());
    struct Case {
        const char* name;
        boost::shared_ptr<MutableText> text;
    };
    // One vertex makes a point text and two make a box; zero or three are neither, and must draw
    // nothing.
    const Case cases[] = {
        {"empty string", MakeText(L"", {At(10, 20)})},
        {"style without a font", MakeText(L"AB", {At(10, 20)}, L"fontless")},
        {"style never loaded", MakeText(L"AB", {At(10, 20)}, L"never loaded")},
        {"no vertex", MakeText(L"AB", {})},
        {"three vertices", MakeText(L"AB", {At(10, 20), At(40, 40), At(50, 50)})},
    };
    for (const Case& c : cases) {
        // Starts false so that the check also fails if the drawing callback never runs.
        bool balanced = false;
        Draw([&](qx::SpriteGraphics& graphics) {
            const boost::shared_ptr<qx::IFont> font = graphics.GetAttribute().font;
            const boost::shared_ptr<qx::IClipRegion> clip = graphics.GetAttribute().clipRegion;
            const Vectormath::Aos::Matrix4 transform = graphics.GetTransform();
            c.text->Draw(graphics, boost::shared_ptr<qx::TexturePack>(), 0, 0, kWidth, kHeight, 255);
            // An early return that left a font, clip or transform pushed would not show in the
            // pixels, so the state is compared with the snapshots taken before the draw. Of the
            // matrix, the x of the translation and the x of the first axis are compared.
            balanced = graphics.GetAttribute().font == font && graphics.GetAttribute().clipRegion == clip &&
                       graphics.GetTransform().getCol(3).getX() == transform.getCol(3).getX() &&
                       graphics.GetTransform().getCol(0).getX() == transform.getCol(0).getX();
        });
        EXPECT_EQ(LitPixels(), 0) << c.name;
        EXPECT_TRUE(balanced) << c.name;
    }
}

// The shadow is offset by (2, 2): to the right of and below each glyph
// only the shadow shows. The box form is aligned (left, top) in a box whose
// top is 12, which puts its baseline at 20 as well.
struct ShadowForm {
    const char* name;
    // The number of vertices selects the form: one for a point, two for a box.
    std::vector<qx::layout::Vertex> vertices;
};

const ShadowForm kShadowForms[] = {
    {"point", {At(10, 20)}},
    {"box", {At(10, 12), At(60, 40)}},
};

boost::shared_ptr<MutableText> ShadowedText(const ShadowForm& form, Color colour)
{
    const auto text = MakeText(L"A", form.vertices, L"shadowed", colour);
    text->SetAlignment(TextAlignment::LEFT, TextAlignment::TOP);
    // A point text is placed by its baseline. With TOP left in force, the two forms would not put
    // their glyph on the same rows and could not share one list of expected pixels.
    if (form.vertices.size() == 1)
        text->SetAlignment(TextAlignment::LEFT, TextAlignment::BASELINE);
    return text;
}

TEST_F(TextPixels, DropShadowIsDrawnFirstAtItsOffsetInBothForms)
{
    m_Styles.AddShadowed(L"shadowed", m_Font, Color::RED, 2, 2);
    for (const ShadowForm& form : kShadowForms) {
        SCOPED_TRACE(form.name);
        DrawText(*ShadowedText(form, Color::GREEN));
        // The glyph covers x 10 to 17 and y 12 to 21, its shadow x 12 to 19 and y 14 to 23. Both
        // cover (13, 15), so green there proves the glyph was drawn after the shadow; (18, 15) and
        // (14, 22) belong to the shadow alone.
        Expect({
            {"the glyph over its shadow", 13, 15, kGreen},
            {"the glyph's own top left", 10, 12, kGreen},
            {"shadow alone, right", 18, 15, kRed},
            {"shadow alone, below", 14, 22, kRed},
            {"shadow's far corner", 19, 23, kRed},
            {"past the shadow", 20, 15, kBlack},
            {"left of the glyph", 9, 15, kBlack},
        });
    }
}

TEST_F(TextPixels, ShadowFadesWithTheTextOnceInBothForms)
{
    m_Styles.AddShadowed(L"shadowed", m_Font, Color::RED, 2, 2);
    struct Case {
        const char* name;
        float alphaFactor;
        Color colour;
        int red;  // of the shadow alone, over black
    };
    // The fade reaches the shadow by two ways, the alpha factor and the alpha of the text's own
    // colour. The shadow's red is opaque, so the expected value is 255 times the fade: 0.25 x 255
    // = 63.75, listed as 63.
    const Case cases[] = {
        {"opaque", 1.0f, Color::WHITE, 255},
        // 127 of 255 left after the factor: not 0.5 x 127 again.
        {"half faded", 0.5f, Color::WHITE, 127},
        {"quarter faded", 0.25f, Color::WHITE, 63},
        {"half-transparent colour", 1.0f, Color(255, 255, 255, 128), 128},
        {"faded out", 0.0f, Color::WHITE, 0},
    };
    for (const ShadowForm& form : kShadowForms) {
        for (const Case& c : cases) {
            const auto text = ShadowedText(form, c.colour);
            text->SetAlphaFactor(c.alphaFactor);
            DrawText(*text);
            // The tolerance of 2 absorbs rounding yet still catches a fade applied twice: half
            // faded would then give about 64 instead of 127.
            EXPECT_NEAR(RedOf(PixelAt(18, 15)), c.red, 2) << form.name << ", " << c.name;
        }
    }
}

TEST_F(TextPixels, BoxTextBreaksIntoLinesOneLineHeightApart)
{
    // 35 wide holds three advances: "ab " on the first line, "cd" on the
    // second, baselines 18 and 30.
    const auto text = MakeText(L"ab cd", {At(10, 10), At(45, 60)}, textstest::kPlain, Color::GREEN);
    text->SetAlignment(TextAlignment::LEFT, TextAlignment::TOP);
    DrawText(*text);
    // Three advances take 30 of the 35, a fourth would need 40. The lines fill rows 10 to 19 and
    // 22 to 31, which leaves rows 20 and 21 dark between them. The space shows as a box because
    // the fake font fills it like other glyphs.
    Expect({
        {"a", 12, 12, kGreen},
        {"the space", 32, 12, kGreen},
        {"c, second line", 12, 24, kGreen},
        {"d", 22, 24, kGreen},
        {"nothing after d", 32, 24, kBlack},
        {"between the lines", 12, 20, kBlack},
    });
}

TEST_F(TextPixels, BoxTextIsPlacedByItsAlignment)
{
    struct Case {
        const char* name;
        TextAlignment::HorizontalAlignment horizontal;
        TextAlignment::VerticalAlignment vertical;
        int left;      // first glyph's left column
        int top;       // its top row
    };
    // Box (10, 6) to (60, 44); "AB" is 20 advances wide, 10 high; at the
    // bottom its descent (2) ends on the edge.
    const Case cases[] = {
        {"left, top", TextAlignment::LEFT, TextAlignment::TOP, 10, 6},
        {"centre, top", TextAlignment::CENTER, TextAlignment::TOP, 25, 6},
        {"right, top", TextAlignment::RIGHT, TextAlignment::TOP, 40, 6},
        {"right, bottom", TextAlignment::RIGHT, TextAlignment::BOTTOM, 40, 34},
    };
    // Placement goes by the advances (20), not by the visible width (18). Centred: 10 + (50 - 20)
    // / 2 = 25. Right: 60 - 20 = 40, so the last lit column is 57. Bottom: the baseline is 44 - 2
    // = 42 and the top row 42 - 8 = 34.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = MakeText(L"AB", {At(10, 6), At(60, 44)}, textstest::kPlain, Color::GREEN);
        text->SetAlignment(c.horizontal, c.vertical);
        DrawText(*text);
        Expect({
            {"first glyph's corner", c.left, c.top, kGreen},
            {"left of it", c.left - 1, c.top + 2, kBlack},
            {"above it", c.left + 2, c.top - 1, kBlack},
            {"last glyph's far corner", c.left + 17, c.top + 9, kGreen},
            {"right of it", c.left + 18, c.top + 2, kBlack},
        });
    }
}

TEST_F(TextPixels, TransformTurnsAndScalesAboutTheFirstVertexNotThePivot)
{
    const float pi = boost::math::constants::pi<float>();
    struct Case {
        const char* name;
        float scale;
        float rotation;
        support::PixelExpectation inside;
        support::PixelExpectation outside;
    };
    // Each case pairs a pixel that is lit only if the transform took effect with one that must
    // stay dark, so drawing the glyph untransformed fails both cases.
    const Case cases[] = {
        // The glyph box (0, -8, 8, 10) about (10, 20): x 10..26, y 4..24.
        {"scale 2", 2.0f, 0.0f, {"past the glyph's own right edge", 20, 16, kGreen}, {"above it", 12, 3, kBlack}},
        // Half a turn: x 2..10, y 18..28.
        {"half a turn", 1.0f, pi, {"the turned glyph", 5, 25, kGreen}, {"where it stood", 14, 15, kBlack}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = MakeText(L"A", {At(10, 20)}, textstest::kPlain, Color::GREEN);
        text->transformed = true;
        text->scaleX = text->scaleY = c.scale;
        text->rotation = c.rotation;
        text->pivotX = text->pivotY = 3.0f;  // would move it far off if it counted
        DrawText(*text);
        Expect({c.inside, c.outside});
    }
}

TEST_F(TextPixels, ClipRegionCutsAnUnscrolledBoxText)
{
    const auto text = MakeText(L"AB", {At(10, 10), At(60, 50)}, textstest::kPlain, Color::GREEN);
    text->SetAlignment(TextAlignment::LEFT, TextAlignment::TOP);
    // The rectangle is x, y, width, height, so columns 0 to 13 stay visible. The cut falls inside
    // 'A' (10 to 17), which shows that glyphs are cut and not merely dropped whole.
    text->SetClipRegion(boost::make_shared<qx::ClipRectangle>(qx::BaseRectangle<float>(0, 0, 14, 64)));
    bool clipCleared = false;
    Draw([&](qx::SpriteGraphics& graphics) {
        text->Draw(graphics, boost::shared_ptr<qx::TexturePack>(), 0, 0, kWidth, kHeight, 255);
        // Read inside the callback, right after the text's draw, because the clip must be gone
        // before anything else is drawn in the same frame.
        clipCleared = !graphics.GetAttribute().clipRegion;
    });
    Expect({{"inside the clip", 12, 12, kGreen}, {"outside it", 15, 12, kBlack}, {"B, outside it", 22, 12, kBlack}});
    EXPECT_TRUE(clipCleared);
}

// ---------------------------------------------------------------- scrolling

// Box (10, 10) to (62, 40): 52 wide, 30 high. A scrolling text is centred
// on y = 25, which puts the fake font's baseline at 28 (glyphs y 20..29).
const std::vector<qx::layout::Vertex> kScrollBox = {At(10, 10), At(62, 40)};

TEST_F(TextPixels, LoopNeverRestartedDrawsUnscrolledWithItsBaseAlignment)
{
    const auto text = MakeText(L"ABCDEFGH", kScrollBox, textstest::kPlain, Color::GREEN);
    text->SetAlignment(TextAlignment::LEFT, TextAlignment::TOP);
    text->SetScrolling(true);
    // Well past the half-second wait of a running loop, yet the glyphs must still stand at the
    // box's corner: without ResetScrolling there is no band.
    text->Update(3.0f);
    DrawText(*text);
    EXPECT_FLOAT_EQ(text->measuredExtent, 0.0f) << "no restart, no measure";
    EXPECT_EQ(text->verticalAlignment, TextAlignment::TOP) << "not centred for a band";
    // Five advances (50) fit in 52, so the unbroken word is split after 'E' and 'F' starts the
    // second line at row 22.
    Expect({
        {"first glyph at the box's corner", 10, 10, kGreen},
        {"the line's end, as a box breaks it", 12, 22, kGreen},
    });
}

TEST_F(TextPixels, LongLoopWaitsThenMovesLeftAsOneBandInsideItsBox)
{
    // 78 wide (seven advances and the last glyph's 8): 78 + 21 exceeds 52,
    // so it scrolls with a period of 99 + 0.25 x 52 = 112.
    const auto text = MakeText(L"ABCDEFGH", kScrollBox, textstest::kPlain, Color::GREEN);
    text->SetAlignment(TextAlignment::RIGHT, TextAlignment::TOP);
    text->SetScrolling(true);
    text->ResetScrolling();
    // The first draw after the restart measures the text and, as it is too long, replaces RIGHT
    // and TOP with the LEFT and VCENTER a moving band needs. The alignment that was set is kept
    // apart as the base alignment.
    DrawText(*text);
    EXPECT_FLOAT_EQ(text->measuredExtent, 78.0f);
    EXPECT_EQ(text->horizontalAlignment, TextAlignment::LEFT);
    EXPECT_EQ(text->verticalAlignment, TextAlignment::VCENTER);
    Expect({
        {"A at the left edge", 10, 22, kGreen},
        {"A's last column", 17, 22, kGreen},
        {"E", 55, 22, kGreen},
        {"F, up to the right edge", 61, 22, kGreen},
        {"right of the box", 63, 22, kBlack},
        {"above the band", 12, 19, kBlack},
    });

    // The pause, then 1.25 seconds: 14 to the left; B now runs 6 to 14.
    text->Update(0.5f);
    // A separate step, because the one that ends the wait does not move the band. At a tenth of
    // the period per second, 1.25 seconds make 0.125 x 112 = 14 pixels.
    text->Update(1.25f);
    DrawText(*text);
    // 'B' covers 6 to 13, but the box starts at 10: column 12 is lit, while column 9 is cut off
    // although the glyph reaches it.
    Expect({
        {"B", 12, 22, kGreen},
        {"gap after B, where A stood", 14, 22, kBlack},
        {"C", 17, 22, kGreen},
        {"left of the box", 9, 22, kBlack},
    });

    // Near the end of the period the second copy comes in: A at 24.
    text->scrollPosition = -0.875f;
    // 0.875 x 112 = 98, so the first copy starts at 10 - 98 = -88 and ends left of the box. The
    // second follows one period later, at -88 + 112 = 24.
    DrawText(*text);
    Expect({{"the first copy has gone", 12, 22, kBlack}, {"the second copy's A", 26, 22, kGreen}});
}

TEST_F(TextPixels, LoopThatFitsAgainReturnsToItsBaseAlignment)
{
    const auto text = MakeText(L"ABCDEFGH", kScrollBox, textstest::kPlain, Color::GREEN);
    text->SetAlignment(TextAlignment::RIGHT, TextAlignment::TOP);
    text->SetScrolling(true);
    text->ResetScrolling();
    DrawText(*text);
    // Without this the checks below would prove nothing, since a text that never left its base
    // alignment would pass them too.
    ASSERT_EQ(text->horizontalAlignment, TextAlignment::LEFT);

    // 18 + 21 fits in 52.
    text->SetText(L"AB");
    DrawText(*text);
    EXPECT_EQ(text->horizontalAlignment, TextAlignment::RIGHT);
    EXPECT_EQ(text->verticalAlignment, TextAlignment::TOP);
    // Right-aligned by its two advances: 62 - 20 = 42.
    Expect({{"A, right-aligned at the top", 42, 10, kGreen}, {"no band", 12, 22, kBlack}});
}

TEST_F(TextPixels, LoopStaysInsideItsScrollClip)
{
    struct Case {
        const char* name;
        qx::BaseRectangle<float> clip;
        uint32_t leftPart;
        uint32_t rightPart;
    };
    // What shows is the overlap of box and clip. The first clip leaves columns 30 to 61, where 'C'
    // stands. The second starts at 70, beyond the box, and an empty overlap must hide the text
    // rather than leave it unclipped.
    const Case cases[] = {
        {"overlapping the right half", qx::BaseRectangle<float>(30, 0, 90, 64), kBlack, kGreen},
        {"apart from the box", qx::BaseRectangle<float>(70, 0, 20, 64), kBlack, kBlack},
    };
    for (const Case& c : cases) {
        const auto text = MakeText(L"ABCDEFGH", kScrollBox, textstest::kPlain, Color::GREEN);
        text->SetScrolling(true);
        text->ResetScrolling();
        text->SetScrollClip(c.clip);
        DrawText(*text);
        EXPECT_EQ(PixelAt(12, 22), c.leftPart) << c.name;
        EXPECT_EQ(PixelAt(32, 22), c.rightPart) << c.name;
        EXPECT_EQ(PixelAt(63, 22), kBlack) << c.name << ": never outside the box";
    }
}

TEST_F(TextPixels, AcrossPassEntersOnTheRightAndEndsOnceItHasLeft)
{
    // "AB" is 18 wide in a box 52 wide: done when 52 x position < -18, that
    // is after (1 + 18 / 52) x 10 = 13.46 seconds.
    const auto text = MakeText(L"AB", kScrollBox, textstest::kPlain, Color::GREEN);
    // The text's left edge is 10 + 52 x position. Position 1 puts it at 62, the box's right edge,
    // and it falls by 0.1 a second.
    text->SetScrollMode(AbstractText::kScrollAcross);
    text->ResetScrolling();
    DrawText(*text);
    EXPECT_EQ(LitPixels(), 0) << "it starts beyond the right edge";

    text->Update(5.0f);  // half way: A at 36
    DrawText(*text);
    Expect({{"A", 37, 22, kGreen}, {"before A", 35, 22, kBlack}});

    // Together 13.4 seconds, position -0.34: 52 x -0.34 = -17.7, not yet below -18.
    text->Update(8.4f);
    DrawText(*text);
    EXPECT_EQ(text->scrollMode, AbstractText::kScrollAcross) << "13.4 s: the end of B is still in the box";
    // Position -0.35 gives 52 x -0.35 = -18.2, below -18, and the pass ends at the draw that
    // follows.
    text->Update(0.1f);
    DrawText(*text);
    EXPECT_EQ(text->scrollMode, AbstractText::kScrollAcrossDone);
    text->Update(-20.0f);  // back inside the box, but the pass is over
    DrawText(*text);
    EXPECT_EQ(LitPixels(), 0);

    text->SetText(L"AB");
    EXPECT_EQ(text->scrollMode, AbstractText::kScrollAcross) << "the same text starts a finished pass again";
    EXPECT_FLOAT_EQ(text->scrollPosition, 1.0f);
}

TEST_F(TextPixels, UpwardPassRollsItsLinesUpUntilTheyHavePassedTheTop)
{
    // "ab cd" in 35 breaks into two lines: 24 high; in a box 30 high it
    // is done when 30 x position < -24, after 18 seconds.
    const auto text = MakeText(L"ab cd", {At(10, 10), At(45, 40)}, textstest::kPlain, Color::GREEN);
    text->SetAlignment(TextAlignment::LEFT, TextAlignment::TOP);
    // The lines are shifted down by 30 x position, so position 1 places the first line's top at
    // 40, the bottom edge.
    text->SetScrollMode(AbstractText::kScrollUp);
    text->ResetScrolling();
    DrawText(*text);
    EXPECT_FLOAT_EQ(text->measuredExtent, 24.0f);
    EXPECT_EQ(LitPixels(), 0) << "it starts below the box";

    text->Update(10.0f);  // position 0: where an unscrolled text stands
    DrawText(*text);
    Expect({{"first line", 12, 12, kGreen}, {"second line", 12, 24, kGreen}, {"below the box", 12, 41, kBlack}});

    // 17.9 seconds, position -0.79: the shift is -23.7, not yet below -24, so the pass still runs.
    // Nothing shows any more, because a line is 12 high but its glyph only 10, and the last two
    // rows to leave are empty.
    text->Update(7.9f);
    DrawText(*text);
    EXPECT_EQ(text->scrollMode, AbstractText::kScrollUp);
    EXPECT_EQ(LitPixels(), 0) << "above the top edge, clipped";
    // Position -0.81 shifts by -24.3, which completes the pass.
    text->Update(0.2f);
    DrawText(*text);
    EXPECT_EQ(text->scrollMode, AbstractText::kScrollUpDone);

    text->ResetScrolling();
    EXPECT_EQ(text->scrollMode, AbstractText::kScrollUp);
    EXPECT_FLOAT_EQ(text->scrollPosition, 1.0f);
}

// ---------------------------------------------------------------- glyphs, copies, a real font

TEST_F(TextPixels, PreparedGlyphsAreCaseTransformedAndNotRenderedAgainWhenDrawn)
{
    m_Styles.Add(L"loud", m_Font, qx::layout::UPPERCASE);
    const auto text = MakeText(L"ab", {At(10, 20)}, L"loud", Color::GREEN);
    // The string is given as stored, in lower case. Preparing must apply the style's transform
    // itself, or it would render 'a', which the later draw never uses.
    Draw([&](qx::SpriteGraphics&) { text->PrepareGlyphs(L"ab"); });
    EXPECT_EQ(m_Font->GetDrawCount(L'A'), 1);
    EXPECT_EQ(m_Font->GetDrawCount(L'a'), 0);
    // The total over all glyphs, so that a rendering of any letter during the draw is noticed, not
    // just one of 'A'.
    const int prepared = m_Font->GetDrawCount();
    DrawText(*text);
    EXPECT_EQ(m_Font->GetDrawCount(), prepared);
    EXPECT_EQ(PixelAt(12, 15), kGreen);
}

TEST_F(TextPixels, CopyDrawsWhatTheOriginalDraws)
{
    // Shadow, upper case, centring and rotation are combined so that a copy that loses one of them
    // gives a different frame.
    m_Styles.AddShadowed(L"shadowed", m_Font, Color::RED, 1, 1).caseTransform = qx::layout::UPPERCASE;
    const auto text = MakeText(L"go", {At(10, 10), At(60, 40)}, L"shadowed", Color::GREEN);
    text->SetAlignment(TextAlignment::CENTER, TextAlignment::VCENTER);
    text->transformed = true;
    text->rotation = 0.3f;
    DrawText(*text);
    const std::vector<uint32_t> original = Frame();
    // Two blank frames would also be equal, so the original must have drawn something first.
    ASSERT_GT(LitPixels(), 100);

    const boost::shared_ptr<qx::layout::Entity> copy = text->Duplicate();
    DrawText(*copy);
    EXPECT_TRUE(Frame() == original);
}

TEST_F(TextPixels, RealFontDrawsTheUpperCaseOfAnAccentedLetter)
{
    // Needs the font installed on the machine; the assertion stops the test here, before a null
    // font is used.
    const boost::shared_ptr<qx::IFont> font = qx::IFont::CreatePlatformFont(L"DejaVu Sans", 24.0f);
    ASSERT_TRUE(font) << "DejaVu Sans is missing (package fonts-dejavu-core)";
    m_Styles.Add(L"real", font);
    m_Styles.Add(L"real loud", font, qx::layout::UPPERCASE);

    DrawText(*MakeText(L"\u00c9", {At(20, 40)}, L"real"));
    const std::vector<uint32_t> capital = Frame();
    ASSERT_GT(LitPixels(), 40) << "the capital shows";
    DrawText(*MakeText(L"\u00e9", {At(20, 40)}, L"real"));
    const std::vector<uint32_t> small = Frame();
    ASSERT_GT(LitPixels(), 40);
    // The two letters must look different in the plain style, otherwise the match after the
    // transform would say nothing.
    EXPECT_FALSE(small == capital);

    DrawText(*MakeText(L"\u00e9", {At(20, 40)}, L"real loud"));
    EXPECT_TRUE(Frame() == capital) << "\"\u00e9\" in an upper-case style draws as \"\u00c9\"";
}

}  // namespace
