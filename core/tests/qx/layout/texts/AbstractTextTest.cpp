// What a text keeps between draws: its display string (case transform and
// cache), its scroll state, measuring, and what a copy carries over.

#include "qx/layout/AbstractText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TextsTestKit.h"
#include "qx/layout/LayoutTestKit.h"
#include "qx/layout/MutableText.h"
#include "support/Captured.h"

namespace {

using qx::String;
using qx::layout::AbstractText;
using qx::layout::CaseTransform;
using qx::layout::MutableText;
using support::At;
using textstest::MakeText;

struct CaseCase {
    // Becomes the test's name through the generator below, so it must be unique and made of
    // letters and digits.
    const char* name;
    int styleTransform;
    // NONE leaves the choice to the style. MIXEDCASE is a choice of its own: it shows the text as
    // stored even when the style asks for upper case.
    CaseTransform override;
    const wchar_t* stored;
    const wchar_t* shown;
};

class CaseTransformTest : public ::testing::TestWithParam<CaseCase> {
protected:
    // The text receives just a style id, so the style has to be in this table under that id before
    // the display string is first built.
    textstest::StyleTable m_Styles;
};

TEST_P(CaseTransformTest, DisplayStringFollowsTheOverrideElseTheStyle)
{
    const CaseCase& c = GetParam();
    m_Styles.Add(L"style", boost::make_shared<qx::testsupport::FakeFont>(), c.styleTransform);
    const auto text = MakeText(c.stored, {At(0, 0)}, L"style");
    // Set before the first request for the display string, so the first build already sees it.
    text->SetCaseTransformOverride(c.override);
    EXPECT_EQ(text->GetCaseTransformedString(), String(c.shown));
    EXPECT_EQ(text->GetString(), String(c.stored)) << "the stored text stays as it was";
}

// The pairs cover both sources of the transform and their precedence. Letters beyond ASCII are
// written as escapes, so the expected strings do not depend on the encoding the source is read in;
// some of them lie above U+00FF, where a conversion limited to Latin-1 would leave them unchanged.
INSTANTIATE_TEST_SUITE_P(
    Transforms, CaseTransformTest,
    ::testing::Values(
        CaseCase{"UpperStyleMixedOverrideAsStored", qx::layout::UPPERCASE, qx::layout::MIXEDCASE, L"Ready", L"Ready"},
        CaseCase{"UpperStyleNoOverride", qx::layout::UPPERCASE, qx::layout::NONE, L"Ready 3", L"READY 3"},
        CaseCase{"LowerStyleNoOverride", qx::layout::LOWERCASE, qx::layout::NONE, L"GO Go", L"go go"},
        CaseCase{"UpperOverrideOverLowerStyle", qx::layout::LOWERCASE, qx::layout::UPPERCASE, L"go", L"GO"},
        CaseCase{"NoTransformAnywhere", qx::layout::NONE, qx::layout::NONE, L"MiXed", L"MiXed"},
        CaseCase{"MixedStyle", qx::layout::MIXEDCASE, qx::layout::NONE, L"MiXed", L"MiXed"},
        CaseCase{"AccentedUpper", qx::layout::UPPERCASE, qx::layout::NONE, L"\u00e9t\u00e9", L"\u00c9T\u00c9"},
        CaseCase{"LatinOneAndExtendedUpper", qx::layout::NONE, qx::layout::UPPERCASE,
                 L"\u00e0\u00e7\u00f1\u00f8\u00fe \u0142\u0151\u017e",
                 L"\u00c0\u00c7\u00d1\u00d8\u00de \u0141\u0150\u017d"},
        CaseCase{"AccentedLower", qx::layout::NONE, qx::layout::LOWERCASE, L"\u00c9COLE \u0152UVRE \u0160KODA",
                 L"\u00e9cole \u0153uvre \u0161koda"}),
    [](const ::testing::TestParamInfo<CaseCase>& param) { return std::string(param.param.name); });

TEST(AbstractTextCase, StyleThatIsNotThereLeavesTheTextAsStored)
{
    textstest::StyleTable styles;
    const auto text = MakeText(L"Keep", {At(0, 0)}, L"no such style");
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"Keep"));
    String other(L"other \u00e9");
    // Works in place on the caller's string, which must come back unchanged, accent included, when
    // there is no style to ask.
    text->ApplyCaseTransform(other);
    EXPECT_EQ(other, String(L"other \u00e9"));
}

TEST(AbstractTextCache, DisplayStringIsRebuiltOnlyOnceMarkedStale)
{
    textstest::StyleTable styles;
    styles.Add(L"plain", boost::make_shared<qx::testsupport::FakeFont>());
    styles.Add(L"loud", boost::make_shared<qx::testsupport::FakeFont>(), qx::layout::UPPERCASE);
    const auto text = MakeText(L"go", {At(0, 0)});
    EXPECT_TRUE(text->cachedStringStale) << "a new text builds its string on first use";
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"go"));
    EXPECT_FALSE(text->cachedStringStale);

    // A new style does not reach the cached string by itself...
    text->SetFontDescriptionId(L"loud");
    EXPECT_FALSE(text->cachedStringStale);
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"go"));
    // ...a cache clearing (a language change) or a new override does.
    text->ClearCachedString();
    // The rebuild reads the style in force now, so the change of style made earlier takes effect
    // here.
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"GO"));
    text->SetCaseTransformOverride(qx::layout::MIXEDCASE);
    EXPECT_TRUE(text->cachedStringStale);
    // The rebuild starts from the stored "go", not from the cached "GO"; the MIXEDCASE override
    // then keeps it from the upper-case style.
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"go"));
}

// ---------------------------------------------------------------- scrolling

TEST(AbstractTextScroll, RestartPutsEachModeAtItsStart)
{
    struct Case {
        const char* name;
        int mode;
        int modeAfter;
        float position;
        bool measures;
    };
    const Case cases[] = {
        {"none: nothing", AbstractText::kScrollNone, AbstractText::kScrollNone, -0.4f, false},
        {"loop: position and delay 0", AbstractText::kScrollLoop, AbstractText::kScrollLoop, 0.0f, true},
        {"across: from the right edge", AbstractText::kScrollAcross, AbstractText::kScrollAcross, 1.0f, true},
        {"across, finished: again", AbstractText::kScrollAcrossDone, AbstractText::kScrollAcross, 1.0f, true},
        {"up: from the bottom", AbstractText::kScrollUp, AbstractText::kScrollUp, 1.0f, true},
        {"up, finished: again", AbstractText::kScrollUpDone, AbstractText::kScrollUp, 1.0f, true},
    };
    for (const Case& c : cases) {
        // A fresh text for each case, so that a measure requested by one case cannot satisfy the
        // next.
        MutableText text;
        text.SetScrollMode(c.mode);
        // Neither -0.4 nor the delay of 0.3 is a starting value of any mode, so a field the
        // restart leaves alone can be told from one it sets.
        text.scrollPosition = -0.4f;
        text.scrollDelay = 0.3f;
        text.ResetScrolling();
        EXPECT_EQ(text.scrollMode, c.modeAfter) << c.name;
        EXPECT_FLOAT_EQ(text.scrollPosition, c.position) << c.name;
        EXPECT_EQ(text.needsMeasure, c.measures) << c.name;
        // The delay belongs to the loop's wait; the restart of the other modes does not touch it.
        EXPECT_FLOAT_EQ(text.scrollDelay, c.mode == AbstractText::kScrollLoop ? 0.0f : 0.3f) << c.name;
    }
}

TEST(AbstractTextScroll, SwitchingScrollingOnOrOffLeavesTheRestAlone)
{
    MutableText text;
    text.SetScrollMode(AbstractText::kScrollUp);
    // Puts the position at 1, which the switch to a loop must then leave as it is.
    text.ResetScrolling();
    text.SetScrolling(true);
    EXPECT_EQ(text.scrollMode, AbstractText::kScrollLoop) << "an upward pass becomes a loop";
    EXPECT_FLOAT_EQ(text.scrollPosition, 1.0f) << "it moves only after a restart";
    text.SetScrollMode(AbstractText::kScrollAcrossDone);
    text.SetScrolling(false);
    EXPECT_EQ(text.scrollMode, AbstractText::kScrollNone);
}

TEST(AbstractTextScroll, LoopWaitsHalfASecondThenWrapsWithinOneBand)
{
    MutableText text;
    text.SetScrolling(true);
    text.ResetScrolling();
    text.Update(0.25f);
    text.Update(0.2f);
    EXPECT_FLOAT_EQ(text.scrollPosition, 0.0f) << "still waiting at 0.45 s";
    // The wait is now 0.55 seconds. The 0.05 beyond the half second is dropped, not turned into
    // movement.
    text.Update(0.1f);
    EXPECT_FLOAT_EQ(text.scrollPosition, 0.0f) << "the step that ends the wait does not move it";
    // Movement is 0.1 of the period per second: 2 seconds give -0.2, and 9 more give -1.1, which
    // wraps.
    text.Update(2.0f);
    EXPECT_FLOAT_EQ(text.scrollPosition, -0.2f);
    text.Update(9.0f);
    EXPECT_NEAR(text.scrollPosition, -0.1f, 1e-5f) << "-1.1 wraps to -0.1";
    // A step of days (a game resumed after long) folds at once, and a huge
    // one must not count up one by one for ever.
    for (float step : {86400.0f, 1.0e30f, std::numeric_limits<float>::max()}) {
        // At 1e30 the position would be about -1e29, where neighbouring floats lie far more than 1
        // apart. Adding 1 changes nothing there, so wrapping by repeated addition would never end.
        // The result must stay above -1 and at most 0.
        text.Update(step);
        EXPECT_GT(text.scrollPosition, -1.0f) << step;
        EXPECT_LE(text.scrollPosition, 0.0f) << step;
    }
}

TEST(AbstractTextScroll, OnePassRunsDownWithoutLimit)
{
    MutableText text;
    text.SetScrollMode(AbstractText::kScrollAcross);
    text.ResetScrolling();
    // 1 - 25 x 0.1 = -1.5: one-pass modes are neither wrapped like a loop nor stopped at the left
    // edge by Update.
    text.Update(25.0f);
    EXPECT_FLOAT_EQ(text.scrollPosition, -1.5f);
    text.SetScrollMode(AbstractText::kScrollNone);
    text.Update(5.0f);
    EXPECT_FLOAT_EQ(text.scrollPosition, -1.5f) << "no scrolling: nothing moves";
}

TEST(AbstractTextScroll, NonFiniteStepsAndClipsAreRefusedWithALine)
{
    const layouttest::LayoutChannelOn channel;
    MutableText text;
    text.SetScrolling(true);
    text.ResetScrolling();
    // The first second ends the wait without moving; the second one moves the band, so the
    // position kept below is not just the starting 0. The delay stays at the 1.0 it reached when
    // the wait ended.
    text.Update(1.0f);
    text.Update(1.0f);
    const float before = text.scrollPosition;
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // One NaN added to the position would stay in every later sum, so a bad step must be dropped
    // before it touches position or delay. A NaN would also fail the comparisons below, since it
    // equals nothing.
    for (float step : bad) {
        const std::string log = qx::testsupport::CapturedStderr([&] { text.Update(step); });
        EXPECT_NE(log.find("Update: refused, not finite"), std::string::npos) << step << ": " << log;
        EXPECT_FLOAT_EQ(text.scrollPosition, before) << step;
        EXPECT_FLOAT_EQ(text.scrollDelay, 1.0f) << step;
    }
    // One bad component is enough to refuse the whole rectangle, and the text then stays without a
    // scroll clip.
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { text.SetScrollClip(qx::BaseRectangle<float>(0, 0, std::nanf(""), 10)); });
    EXPECT_NE(log.find("SetScrollClip: refused, not finite"), std::string::npos) << log;
    EXPECT_FALSE(text.hasScrollClip);
}

// ---------------------------------------------------------------- measuring

TEST(AbstractTextMeasure, BoundingBoxIsThatOfTheDisplayStringInTheStylesFont)
{
    textstest::StyleTable styles;
    const auto font = boost::make_shared<qx::testsupport::FakeFont>();
    // Given to 'W' alone. Measuring the stored "w" would use the default box and yield a different
    // rectangle.
    font->SetBox(L'W', qx::BaseRectangle<int>(-1, -9, 12, 11));
    styles.Add(L"loud", font, qx::layout::UPPERCASE);
    // "w" shows as "W": the box is the upper-case letter's, then one
    // default glyph an advance further on.
    const auto text = MakeText(L"wa", {At(0, 0)}, L"loud");
    const qx::BaseRectangle<float> box = text->GetTextBoundingBox();
    // 'W' spans x -1 to 11 and y -9 to 2. 'A' starts at the advance of 10 and spans x 10 to 18 and
    // y -8 to 2. Together that is x -1 to 18, 19 wide, and y -9 to 2, 11 high.
    EXPECT_EQ(box, qx::BaseRectangle<float>(-1, -9, 19, 11));
}

TEST(AbstractTextMeasure, WithoutAFontMeasuringIsEmptyAndPreparingDoesNothing)
{
    const layouttest::LayoutChannelOn channel;
    textstest::StyleTable styles;
    styles.Add(L"fontless", boost::shared_ptr<qx::IFont>());
    // A style with a null font and a style that does not exist must end in the same refusal.
    for (const wchar_t* style : {L"fontless", L"never loaded"}) {
        const auto text = MakeText(L"Lap 1", {At(0, 0)}, style);
        // The log line names the text by this id, which the check below looks for.
        text->SetId(L"lap");
        // Filled with other values first, so that the empty rectangle can only come from the call.
        qx::BaseRectangle<float> box(1, 2, 3, 4);
        std::string log = qx::testsupport::CapturedStderr([&] { box = text->GetTextBoundingBox(); });
        EXPECT_EQ(box, qx::BaseRectangle<float>());
        EXPECT_NE(log.find("GetTextBoundingBox: refused, !font: text lap has no font"), std::string::npos) << log;
        log = qx::testsupport::CapturedStderr([&] { text->PrepareGlyphs(L"Lap 2"); });
        EXPECT_NE(log.find("PrepareGlyphs: refused, !font"), std::string::npos) << log;
    }
}

// ---------------------------------------------------------------- copying

TEST(AbstractTextCopy, CopyCarriesStyleAlignmentAndScrollButRebuildsItsOwnString)
{
    textstest::StyleTable styles;
    styles.Add(L"loud", boost::make_shared<qx::testsupport::FakeFont>(), qx::layout::UPPERCASE);
    const auto text = MakeText(L"Finish", {At(2, 3), At(40, 20)}, L"loud");
    text->SetAlignment(qx::TextAlignment::RIGHT, qx::TextAlignment::BOTTOM);
    // Current and base alignment now differ. A copy that set both from one value would lose either
    // the running band's LEFT or the RIGHT it returns to once the text fits.
    text->horizontalAlignment = qx::TextAlignment::LEFT;  // as a loop that scrolled leaves it
    text->SetCaseTransformOverride(qx::layout::LOWERCASE);
    text->SetScrolling(true);
    text->ResetScrolling();
    text->scrollPosition = -0.25f;
    text->scrollDelay = 0.5f;
    // Planted by hand, with no draw to measure it, so the same number in the target can only have
    // been copied.
    text->measuredExtent = 17.0f;
    text->SetScrollClip(qx::BaseRectangle<float>(1, 2, 30, 40));
    text->alphaFactor = 0.5f;
    // Fills the source's cache and confirms that the lower-case override wins over the upper-case
    // style before both are copied.
    ASSERT_EQ(text->GetCaseTransformedString(), String(L"finish"));

    // Into a text that had cached a string of its own.
    const auto target = MakeText(L"old", {At(0, 0)});
    ASSERT_EQ(target->GetCaseTransformedString(), String(L"old"));
    text->DuplicateTo(target);
    EXPECT_EQ(target->fontDescriptionId, String(L"loud"));
    EXPECT_EQ(target->horizontalAlignment, qx::TextAlignment::LEFT);
    EXPECT_EQ(target->verticalAlignment, qx::TextAlignment::BOTTOM);
    EXPECT_EQ(target->baseHorizontalAlignment, qx::TextAlignment::RIGHT);
    EXPECT_EQ(target->baseVerticalAlignment, qx::TextAlignment::BOTTOM);
    EXPECT_EQ(target->caseTransformOverride, qx::layout::LOWERCASE);
    EXPECT_EQ(target->scrollMode, AbstractText::kScrollLoop);
    EXPECT_FLOAT_EQ(target->scrollPosition, -0.25f);
    EXPECT_FLOAT_EQ(target->scrollDelay, 0.5f);
    // Set in the source by ResetScrolling, and copied along with the extent so that the target
    // measures anew.
    EXPECT_TRUE(target->needsMeasure);
    EXPECT_FLOAT_EQ(target->measuredExtent, 17.0f);
    EXPECT_TRUE(target->hasScrollClip);
    EXPECT_EQ(target->scrollClip, qx::BaseRectangle<float>(1, 2, 30, 40));
    EXPECT_FLOAT_EQ(target->alphaFactor, 0.5f);
    EXPECT_EQ(target->GetVertices().size(), 2u);
    // The target had "old" cached and marked fresh. Were the mark not renewed by the copy, the
    // next line would still get "old".
    EXPECT_TRUE(target->cachedStringStale);
    EXPECT_EQ(target->GetCaseTransformedString(), String(L"finish"));
}

}  // namespace
