// Texts of a string id: looked up in the current language through the text
// manager, cached until marked stale, and copied with their id.

#include "qx/layout/ImmutableText.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "TextsTestKit.h"

namespace {

using qx::String;
using qx::layout::AbstractText;
using qx::layout::ImmutableText;
using support::At;
using support::StringTableBuilder;
using textstest::LanguageFolder;

// This table and the French one share their ids, so a test can swap one for the other and look up
// the same text again.
StringTableBuilder English()
{
    return StringTableBuilder().Pair("MENU_PLAY", "Play").Pair("MENU_QUIT", "Quit").Pair("CAFE", "caf\xC3\xA9");
}

StringTableBuilder French()
{
    return StringTableBuilder().Pair("MENU_PLAY", "Jouer").Pair("MENU_QUIT", "Quitter").Pair("CAFE", "caf\xC3\xA9");
}

boost::shared_ptr<ImmutableText> MakeIdText(const wchar_t* stringId, const wchar_t* style = textstest::kPlain)
{
    const auto text = boost::make_shared<ImmutableText>();
    text->GetVertices() = {At(10, 20)};
    text->SetFontDescriptionId(style);
    text->SetStringId(stringId);
    return text;
}

// Each test gets a fresh fixture with the English table loaded and two styles in place, so a test
// that changes to French leaves nothing behind for the next.
class ImmutableTextTest : public ::testing::Test {
protected:
    ImmutableTextTest() : m_Language(English())
    {
        m_Styles.Add(textstest::kPlain, boost::make_shared<qx::testsupport::FakeFont>());
        m_Styles.Add(L"loud", boost::make_shared<qx::testsupport::FakeFont>(), qx::layout::UPPERCASE);
    }

    textstest::StyleTable m_Styles;
    LanguageFolder m_Language;
};

TEST_F(ImmutableTextTest, ShowsTheTextOfItsStringIdInItsStylesCase)
{
    struct Case {
        const char* name;
        const wchar_t* id;
        const wchar_t* style;
        const wchar_t* shown;
    };
    // An id without an entry gives an empty string, not the id itself, and the lookup does not
    // fold case: menu_play misses the MENU_PLAY entry.
    const Case cases[] = {
        {"as stored", L"MENU_PLAY", textstest::kPlain, L"Play"},
        {"upper-case style", L"MENU_QUIT", L"loud", L"QUIT"},
        {"accented, upper-case style", L"CAFE", L"loud", L"CAF\u00c9"},
        {"an id no table holds", L"MENU_NONE", L"loud", L""},
        {"ids are case-sensitive", L"menu_play", textstest::kPlain, L""},
    };
    for (const Case& c : cases) {
        const auto text = MakeIdText(c.id, c.style);
        EXPECT_EQ(text->GetCaseTransformedString(), String(c.shown)) << c.name;
    }
}

// GetString asks the manager on each call, while GetCaseTransformedString keeps what it built.
// After the change to French the first gives Jouer and the second still PLAY, until the cache is
// cleared and rebuilt as JOUER.
TEST_F(ImmutableTextTest, LanguageChangeShowsOnceTheCacheIsCleared)
{
    const auto text = MakeIdText(L"MENU_PLAY", L"loud");
    // This call fills the cache. Without it the later check for PLAY would have no old string to
    // find.
    ASSERT_EQ(text->GetCaseTransformedString(), String(L"PLAY"));
    m_Language.ChangeTo(French());
    EXPECT_EQ(text->GetString(), String(L"Jouer"));
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"PLAY")) << "the manager is not asked every frame";
    text->ClearCachedString();
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"JOUER"));
}

TEST_F(ImmutableTextTest, NewIdMarksTheStringStaleButKeepsTheScroll)
{
    const auto text = MakeIdText(L"MENU_PLAY");
    text->SetScrolling(true);
    text->ResetScrolling();
    // Set by hand after ResetScrolling, so that the reset cannot overwrite the value the test
    // looks for at the end.
    text->scrollPosition = -0.4f;
    // Building the string clears the stale flag, which the two checks after SetStringId depend on.
    ASSERT_EQ(text->GetCaseTransformedString(), String(L"Play"));

    text->SetStringId(L"MENU_PLAY");
    EXPECT_FALSE(text->cachedStringStale) << "the same id changes nothing";
    text->SetStringId(L"MENU_QUIT");
    EXPECT_TRUE(text->cachedStringStale);
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"Quit"));
    EXPECT_FLOAT_EQ(text->scrollPosition, -0.4f);
    EXPECT_EQ(text->scrollMode, AbstractText::kScrollLoop);
}

TEST_F(ImmutableTextTest, CopyIsAnImmutableTextOfTheSameIdThatFollowsTheLanguage)
{
    const auto text = MakeIdText(L"MENU_QUIT", L"loud");
    text->SetColor(qx::Color::RED);
    ASSERT_EQ(text->GetCaseTransformedString(), String(L"QUIT"));
    // Duplicate hands back a more general pointer, so the cast proves that the copy kept its
    // dynamic type.
    const auto copy = boost::dynamic_pointer_cast<ImmutableText>(text->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetStringId(), String(L"MENU_QUIT"));
    EXPECT_EQ(copy->fontDescriptionId, String(L"loud"));
    EXPECT_EQ(copy->color, qx::Color::RED);
    // The source has built its string by now, yet the copy starts stale and must look its own up.
    EXPECT_TRUE(copy->cachedStringStale);
    m_Language.ChangeTo(French());
    EXPECT_EQ(copy->GetCaseTransformedString(), String(L"QUITTER")) << "its own cache, built after the change";
    EXPECT_EQ(text->GetCaseTransformedString(), String(L"QUIT"));
}

class ImmutableTextPixels : public textstest::TextPixelTest {};

TEST_F(ImmutableTextPixels, MissingIdDrawsNothingAndAKnownOneDraws)
{
    // The pixel fixture supplies only the plain style, so the string table has to be loaded here
    // and kept until the last draw.
    const LanguageFolder language(English());
    DrawText(*MakeIdText(L"MENU_NONE"));
    EXPECT_EQ(LitPixels(), 0);
    // Glyphs advance by 10 but are 8 wide, so their boxes do not overlap and the lit pixels simply
    // add up to 320.
    DrawText(*MakeIdText(L"MENU_PLAY"));
    // "Play": four glyphs of the fake font, 8 x 10 each.
    EXPECT_EQ(LitPixels(), 4 * 8 * 10);
}

}  // namespace
