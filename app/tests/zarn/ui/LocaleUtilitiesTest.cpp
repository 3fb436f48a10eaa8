/*
 * Checks the language-dependent codes, addresses, times, amounts and string tables. The separators
 * and the cached texts are shared by the whole program, so the fixtures reset both around each
 * test. Changing the separators does not renew a text already cached; LoadCachedStrings has to
 * follow, or ReloadStrings, which does the whole change. The first fixture needs no files, while
 * the second writes small string tables for three languages and loads them through the normal
 * path.
 */
#include "zarn/ui/LocaleUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "platform/linux/qx/PlatformConfig.h"
#include "qx/VFS.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "support/Captured.h"
#include "support/ProgramResources.h"
#include "support/StringTableBuilder.h"

namespace zarn {
namespace ui {
namespace {

// Gives the checks a standard type to compare by content and to print when they fail.
std::wstring W(const qx::String& text)
{
    return std::wstring(text.c_str());
}

// The separators back to the defaults and the caches emptied, so that each
// test starts as the program does.
class LocaleUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The separators are set first and the caches emptied after, so that no text made with
        // another test's separators is left to be handed out.
        LocaleUtilities::SetFormatOptions(LocaleUtilities::kEnglish);
        LoadCachedStrings();
    }
    void TearDown() override
    {
        // Done again on the way out because the state is static and would otherwise reach tests of
        // other classes.
        LocaleUtilities::SetFormatOptions(LocaleUtilities::kEnglish);
        LoadCachedStrings();
    }
};

TEST_F(LocaleUtilitiesTest, EachLanguageHasItsCodesFolderAndLegalPages)
{
    // The three codes agree for the European languages and part for Japanese, Chinese and Korean,
    // so one can't replace another. Chinese also has its own legal page code, sc. Numbers outside
    // 1 to 8 give the word undefined as code, but an empty folder.
    const struct {
        int locale;
        const wchar_t* code;
        const wchar_t* duelnet;
        const wchar_t* corvid;
        const wchar_t* folder;
        const wchar_t* legal;  // the page code, or "" for no address
    } cases[] = {
        {1, L"en", L"en", L"en", L"ENG_US", L"en"},
        {2, L"fr", L"fr", L"fr", L"FRE_FR", L"fr"},
        {3, L"de", L"de", L"de", L"GER_DE", L"de"},
        {4, L"it", L"it", L"it", L"ITA_IT", L"it"},
        {5, L"ja", L"ja", L"ja_jp", L"JPN_JP", L"ja"},
        {6, L"es", L"es", L"es", L"SPA_ES", L"es"},
        {7, L"zh", L"zh_Hans", L"zh_cn", L"CHS_CN", L"sc"},
        {8, L"ko", L"ko", L"ko_kr", L"KOR_KR", L"ko"},
        {0, L"undefined", L"undefined", L"undefined", L"", L""},
        {9, L"undefined", L"undefined", L"undefined", L"", L""},
        {-1, L"undefined", L"undefined", L"undefined", L"", L""},
    };
    // The paths below are joined on without a slash, so the base address has to end in one.
    const std::wstring base = qx::StringFromStdString(qx::PlatformConfig::kDefaultLegalURL).c_str();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(c.code, W(LocaleUtilities::GetLocaleCode(c.locale)));
        EXPECT_EQ(c.duelnet, W(LocaleUtilities::GetDuelnetLocaleCode(c.locale)));
        EXPECT_EQ(c.corvid, W(LocaleUtilities::GetCorvidLocaleCode(c.locale)));
        EXPECT_EQ(c.folder, W(LocaleUtilities::GetLocalePath(c.locale)));
        const std::wstring page = c.legal;
        // With no page code the whole address is empty, not just the base without a page.
        EXPECT_EQ(page.empty() ? L"" : base + L"legal/terms/" + page + L"/",
                  W(LocaleUtilities::GetTermsOfServiceURL(c.locale)));
        EXPECT_EQ(page.empty() ? L"" : base + L"legal/privacy/" + page + L"/",
                  W(LocaleUtilities::GetPrivacyPolicyURL(c.locale)));
        EXPECT_EQ(page.empty() ? L"" : base + L"legal/eula/" + page + L"/", W(LocaleUtilities::GetEULAURL(c.locale)));
    }
}

TEST_F(LocaleUtilitiesTest, TimesShowHundredthsAndOnlyTheUnitsTheyReach)
{
    // Rounding comes before the split into units. 5.999 s is 599.9 hundredths, which rounds to 600
    // and reads 06.00; splitting first would give 05 and an impossible 100. 3725 s is 1 hour, 2
    // minutes and 5 seconds. Negative times clamp to zero, while NaN and infinity give an empty
    // text.
    const struct {
        const char* name;
        int locale;
        float seconds;
        const wchar_t* text;
    } cases[] = {
        {"under a minute", 1, 5.25f, L"05.25"},
        {"over a minute", 1, 75.5f, L"01:15.50"},
        {"hundredths carry into the seconds", 1, 5.999f, L"06.00"},
        {"hundredths carry into the minute", 1, 59.999f, L"01:00.00"},
        {"past an hour", 1, 3725.0f, L"01:02:05.00"},
        {"zero", 1, 0.0f, L"00.00"},
        {"a clock run past its end", 1, -3.0f, L"00.00"},
        {"not a number", 1, std::nanf(""), L""},
        {"infinite", 1, std::numeric_limits<float>::infinity(), L""},
        {"German", 3, 75.5f, L"01:15,50"},
        {"Spanish", 6, 5.25f, L"05,25"},
        {"French keeps the point", 2, 75.5f, L"01:15.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocaleUtilities::SetFormatOptions(c.locale);
        LoadCachedStrings();
        EXPECT_EQ(c.text, W(LocaleUtilities::GetTimeString(c.seconds)));
    }
}

TEST_F(LocaleUtilitiesTest, BountiesGroupTheirDigitsAsTheLanguageDoes)
{
    const struct {
        const char* name;
        int locale;
        int amount;
        const wchar_t* text;
    } cases[] = {
        {"English", 1, 1234567, L"1,234,567"},
        {"German", 3, 1234567, L"1.234.567"},
        {"French", 2, 1234567, L"1\u00A0234\u00A0567"},
        {"Japanese keeps the defaults", 5, 1234567, L"1,234,567"},
        {"no language keeps the defaults", 0, 1234567, L"1,234,567"},
        {"short of a group", 3, 999, L"999"},
        // -1 is an amount like any other, not "nothing cached".
        {"minus one", 1, -1, L"-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocaleUtilities::SetFormatOptions(c.locale);
        // Needed here: neighbouring cases ask for the same 1234567, and without emptied caches
        // German would get the English text back.
        LoadCachedStrings();
        EXPECT_EQ(c.text, W(LocaleUtilities::GetBountyString(c.amount)));
    }
}

TEST_F(LocaleUtilitiesTest, TheSameValueAgainIsTheCachedText)
{
    // These two calls fill the caches, one for amounts and one for times, with the English forms.
    EXPECT_EQ(L"1,234,567", W(LocaleUtilities::GetBountyString(1234567)));
    EXPECT_EQ(L"01:15.50", W(LocaleUtilities::GetTimeString(75.5f)));
    // Separators changed behind the caches' back: the same values are not
    // formatted again, new ones are.
    LocaleUtilities::SetFormatOptions(LocaleUtilities::kGerman);
    EXPECT_EQ(L"1,234,567", W(LocaleUtilities::GetBountyString(1234567)));
    EXPECT_EQ(L"01:15.50", W(LocaleUtilities::GetTimeString(75.5f)));
    // A new value is formatted with the separators in force now, which also replaces the cached
    // one.
    EXPECT_EQ(L"7.654.321", W(LocaleUtilities::GetBountyString(7654321)));
    EXPECT_EQ(L"01:15,25", W(LocaleUtilities::GetTimeString(75.25f)));
    // A time of -1 clamps to 0: not the emptied cache's value either.
    LoadCachedStrings();
    // The comma shows that emptying the caches leaves the German separators in place.
    EXPECT_EQ(L"00,00", W(LocaleUtilities::GetTimeString(-1.0f)));
}

// The bundle's string folders in the test program's resource folder, where
// the platform reads them; removed again after each test.
class LocaleUtilitiesLoadTest : public LocaleUtilitiesTest {
protected:
    void SetUp() override
    {
        // The base resets the separators and caches before any table is written.
        LocaleUtilitiesTest::SetUp();
        ASSERT_TRUE(Resources().IsValid());
        // ONLY_ENGLISH is in this table alone, so finding it after a change of language would mean
        // that old texts were kept. French leaves out BOUNTY_FORMAT to bring out the default
        // format.
        Table("ENG_US", support::StringTableBuilder()
                            .Pair("MENU_PLAY", "Play")
                            .Pair("ONLY_ENGLISH", "Here in English")
                            .Pair("BOUNTY_FORMAT", "{0:n} points")
                            .Build());
        Table("FRE_FR", support::StringTableBuilder().Pair("MENU_PLAY", "Jouer").Build());
        Table("GER_DE",
              support::StringTableBuilder().Pair("MENU_PLAY", "[DE] Play").Pair("BOUNTY_FORMAT", "${0:n}").Build());
        qx::VFS::GetVFS()->Clear();
    }
    void TearDown() override
    {
        qx::VFS::GetVFS()->Clear();
        // With an error code passed in, remove_all reports a failure there instead of throwing out
        // of TearDown; the result is not looked at.
        std::error_code error;
        std::filesystem::remove_all(Resources().Path("published/stringdata"), error);
        LocaleUtilitiesTest::TearDown();
    }
    static const qx::testsupport::TempDir& Resources() { return qx::testsupport::ProgramResources(); }
    void Table(const std::string& folder, const std::string& bytes)
    {
        // A failed write leaves only this helper, but a fatal failure during SetUp still makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(Resources().WriteFile("published/stringdata/" + folder + "/zarn_sirenrun_iphone.bin", bytes));
    }
    // An id that the loaded table lacks gives an empty text, which the checks below rely on.
    static std::wstring Text(const char* id) { return W(qx::TextManager::GetInstance()->GetString(id)); }
};

TEST_F(LocaleUtilitiesLoadTest, ALanguageChangeReplacesTheTextsAndTheSeparators)
{
    ASSERT_TRUE(LocaleUtilities::LoadStrings(LocaleUtilities::kEnglish));
    EXPECT_EQ(L"Play", Text("MENU_PLAY"));
    EXPECT_EQ(L"1,234,567 points", W(LocaleUtilities::GetBountyString(1234567)));

    ASSERT_TRUE(LocaleUtilities::ReloadStrings(LocaleUtilities::kGerman));
    EXPECT_EQ(L"[DE] Play", Text("MENU_PLAY"));
    // Not the English text: the German folder replaced the English one.
    EXPECT_EQ(L"", Text("ONLY_ENGLISH"));
    // The same amount as before the change, so this also shows that ReloadStrings emptied the
    // cache. The dollar sign comes from the German format and the points from its separators.
    EXPECT_EQ(L"$1.234.567", W(LocaleUtilities::GetBountyString(1234567)));
    EXPECT_EQ(L"01:15,50", W(LocaleUtilities::GetTimeString(75.5f)));

    // French has no bounty format of its own: "{0:n}".
    ASSERT_TRUE(LocaleUtilities::ReloadStrings(LocaleUtilities::kFrench));
    EXPECT_EQ(L"Jouer", Text("MENU_PLAY"));
    // No dollar sign and no "points": a missing format falls back to the default, not to the one
    // loaded before.
    EXPECT_EQ(L"1\u00A0234\u00A0567", W(LocaleUtilities::GetBountyString(1234567)));
}

TEST_F(LocaleUtilitiesLoadTest, NoLanguageOrAnUnknownOneLoadsEnglish)
{
    // 0 and 9 lie just outside the known range of 1 to 8.
    for (const int locale : {0, 9}) {
        SCOPED_TRACE(locale);
        // Loading succeeds and the fallback shows only in the log, so the error output is captured
        // around the call.
        const std::string log =
            qx::testsupport::CapturedStderr([&] { EXPECT_TRUE(LocaleUtilities::LoadStrings(locale)); });
        EXPECT_NE(std::string::npos, log.find("no language " + std::to_string(locale) + "; loading English")) << log;
        EXPECT_EQ(L"Play", Text("MENU_PLAY"));
        // The word after the number proves that the English bounty format came along with the
        // English texts.
        EXPECT_EQ(L"12 points", W(LocaleUtilities::GetBountyString(12)));
    }
}

}  // namespace
}  // namespace ui
}  // namespace zarn
