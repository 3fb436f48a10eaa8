// Texts the screens set: when a new value restarts the scroll, what a reset
// leaves behind, and formatted values with placeholders.

#include "qx/layout/MutableText.h"

#include <gtest/gtest.h>

#include "TextsTestKit.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"

namespace {

using qx::String;
using qx::layout::AbstractText;
using qx::layout::MutableText;
using support::At;
using textstest::MakeText;

// SetText compares the new value with the old one. A different value marks the cache stale and
// restarts whatever scroll is active: a loop at 0, a pass at 1. An equal value keeps the cache and
// only turns a finished pass back into its running mode.
TEST(MutableTextSet, NewTextRestartsTheScrollAndTheSameOneOnlyAFinishedPass)
{
    struct Case {
        const char* name;
        int mode;
        const wchar_t* newText;
        int modeAfter;
        float positionAfter;
        // Whether the display string must be rebuilt after SetText; it depends on the value alone,
        // not on the scroll mode.
        bool stale;
    };
    // For example, kScrollAcrossDone at -0.3 given Lap 1 again becomes kScrollAcross at 1 with its
    // cache intact. With kScrollNone even a new text leaves the position at -0.3.
    const Case cases[] = {
        {"running loop, same text: left alone", AbstractText::kScrollLoop, L"Lap 1", AbstractText::kScrollLoop, -0.3f,
         false},
        {"running loop, new text: restarted", AbstractText::kScrollLoop, L"Lap 2", AbstractText::kScrollLoop, 0.0f,
         true},
        {"running pass, same text: left alone", AbstractText::kScrollAcross, L"Lap 1", AbstractText::kScrollAcross,
         -0.3f, false},
        {"finished pass, same text: again", AbstractText::kScrollAcrossDone, L"Lap 1", AbstractText::kScrollAcross,
         1.0f, false},
        {"finished upward pass, same text: again", AbstractText::kScrollUpDone, L"Lap 1", AbstractText::kScrollUp,
         1.0f, false},
        {"finished pass, new text: again", AbstractText::kScrollAcrossDone, L"Lap 2", AbstractText::kScrollAcross,
         1.0f, true},
        {"no scrolling, new text", AbstractText::kScrollNone, L"Lap 2", AbstractText::kScrollNone, -0.3f, true},
    };
    textstest::StyleTable styles;
    for (const Case& c : cases) {
        const auto text = MakeText(L"Lap 1", {At(0, 0), At(50, 20)});
        text->SetScrollMode(c.mode);
        // A position that is neither 0 nor 1, so a restart of either kind can be told from a
        // scroll left alone.
        text->scrollPosition = -0.3f;
        text->scrollDelay = 0.7f;
        // Builds the cache, so a stale flag seen after SetText can only come from SetText.
        ASSERT_EQ(text->GetCaseTransformedString(), String(L"Lap 1"));
        text->SetText(c.newText);
        EXPECT_EQ(text->scrollMode, c.modeAfter) << c.name;
        EXPECT_FLOAT_EQ(text->scrollPosition, c.positionAfter) << c.name;
        EXPECT_EQ(text->cachedStringStale, c.stale) << c.name;
        // Holds on both paths: the kept string for an equal value, a rebuilt one for a new value.
        EXPECT_EQ(text->GetCaseTransformedString(), String(c.newText)) << c.name;
    }
}

TEST(MutableTextReset, ResetEmptiesTheTextAndItsDisplayString)
{
    textstest::StyleTable styles;
    styles.Add(L"loud", boost::make_shared<qx::testsupport::FakeFont>(), qx::layout::UPPERCASE);
    const auto text = MakeText(L"Lap 3", {At(0, 0)}, L"loud");
    // Puts LAP 3 into the cache, so the checks after Reset can show that it is dropped along with
    // the text.
    ASSERT_EQ(text->GetCaseTransformedString(), String(L"LAP 3"));
    text->Reset();
    EXPECT_EQ(text->GetString(), String());
    EXPECT_TRUE(text->cachedStringStale);
    EXPECT_EQ(text->GetCaseTransformedString(), String()) << "the old value must not stay on screen";
    // And the same value again after the reset is a new text.
    text->SetText(L"Lap 3");
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"LAP 3"));
}

// The placeholders are filled in the string as stored, and the style's upper case is applied when
// the text builds its display string: Lap {0} of {1} becomes Lap 2 of 5, then LAP 2 OF 5. The n
// format groups the digits in threes.
TEST(MutableTextFormat, PlaceholdersAreFilledBeforeTheCaseTransform)
{
    textstest::StyleTable styles;
    styles.Add(L"loud", boost::make_shared<qx::testsupport::FakeFont>(), qx::layout::UPPERCASE);
    const textstest::LanguageFolder language(
        support::StringTableBuilder().Pair("RACE_LAP", "Lap {0} of {1}").Pair("RACE_BOUNTY", "{0:n} bounty"));

    struct Case {
        const char* name;
        const char* id;
        int first;
        int second;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"two placeholders", "RACE_LAP", 2, 5, L"LAP 2 OF 5"},
        {"a grouped number", "RACE_BOUNTY", 1250000, 0, L"1,250,000 BOUNTY"},
    };
    for (const Case& c : cases) {
        // A local copy to work on, since Replace fills the placeholders in place.
        String value = qx::TextManager::GetInstance()->GetString(c.id);
        qx::internal::Replace(qx::FormatOptions::Default, value, 0, c.first);
        // RACE_BOUNTY has no second placeholder, so this call leaves its value as it is and the 0
        // in that case never shows.
        qx::internal::Replace(qx::FormatOptions::Default, value, 1, c.second);
        const auto text = MakeText(value, {At(0, 0)}, L"loud");
        EXPECT_EQ(text->GetCaseTransformedString(), String(c.shown)) << c.name;
    }
}

class MutableTextPixels : public textstest::TextPixelTest {};

TEST_F(MutableTextPixels, ResetTextDrawsNothing)
{
    const auto text = MakeText(L"AB", {At(10, 20)});
    DrawText(*text);
    // Shows that this text does light pixels, so the zero after the reset cannot come from a text
    // that never drew.
    ASSERT_GT(LitPixels(), 0);
    text->Reset();
    DrawText(*text);
    // Also relies on the target being cleared between draws, or the glyphs of the first one would
    // still count.
    EXPECT_EQ(LitPixels(), 0);
}

}  // namespace
