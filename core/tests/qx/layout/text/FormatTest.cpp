/*
 * Checks how placeholders such as {0} or {0:n} are found in a text and exchanged for values.
 * GetReplacePosition reports the start, length and format of the first placeholder of an index.
 * Replace exchanges that one placeholder per call, so a later call also searches the text that
 * earlier values brought in. Fill handles every index in one pass over the format and leaves
 * inserted text alone. The last test ties the two together for values that contain no braces.
 */
#include "qx/layout/text/Format.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Captured.h"

namespace {

using qx::String;
using qx::internal::GetReplacePosition;
using qx::internal::Replace;
using qx::internal::ReplacePosition;

// A position of -1 stands for "not found", and the test then leaves length and format uncompared.
// The length includes both braces, so {0:n} counts 5.
struct SearchCase {
    const char* name;
    const wchar_t* text;
    int index;
    int position;
    int length;
    const wchar_t* format;
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceholderSearch : public ::testing::TestWithParam<SearchCase> {};

// Position is compared first because the other two fields are checked only for a placeholder that
// should exist.
TEST_P(PlaceholderSearch, FindsTheFirstPlaceholderOfTheIndex)
{
    const SearchCase& c = GetParam();
    const ReplacePosition found = GetReplacePosition(c.text, c.index);
    EXPECT_EQ(c.position, found.position);
    if (c.position >= 0) {
        EXPECT_EQ(c.length, found.length);
        EXPECT_EQ(String(c.format), found.format);
    }
}

// A placeholder is an opening brace, one digit, and then either the closing brace or a colon with
// a format. Anything else makes the search go on behind that brace, not behind the whole pair: in
// "{a{0}" the brace at 0 fails and the one at 2 matches. A second digit fails too, so {10} is
// neither index 1 nor index 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlaceholderSearch,
    ::testing::Values(SearchCase{"Plain", L"{0}", 0, 0, 3, L""},
                      SearchCase{"WithFormat", L"Bounty {0:n}!", 0, 7, 5, L"n"},
                      SearchCase{"SecondIndex", L"{0:n}/{1:n}", 1, 6, 5, L"n"},
                      SearchCase{"AdjacentToText", L"{0}{1:n}", 1, 3, 5, L"n"},
                      SearchCase{"ColonThenCloseIsAnEmptyFormat", L"x{0:}", 0, 1, 4, L""},
                      SearchCase{"LongFormat", L"{0:0s2}", 0, 0, 7, L"0s2"},
                      SearchCase{"FirstOfTwo", L"{0} and {0}", 0, 0, 3, L""},
                      SearchCase{"NoPlaceholderOfTheIndex", L"{1} only", 0, -1, 0, L""},
                      SearchCase{"NoBraces", L"plain text", 0, -1, 0, L""},
                      SearchCase{"EmptyText", L"", 0, -1, 0, L""},
                      SearchCase{"EmptyBracesAreSkipped", L"{}{0}", 0, 2, 3, L""},
                      SearchCase{"OpenWithoutCloseEndsTheSearch", L"x{0", 0, -1, 0, L""},
                      SearchCase{"LettersBeforeThePlaceholder", L"{ab} {0}", 0, 5, 3, L""},
                      SearchCase{"OpenInsideABracePair", L"{a{0}", 0, 2, 3, L""},
                      SearchCase{"DoubledOpeningBrace", L"{{0}", 0, 1, 3, L""},
                      SearchCase{"TwoDigitNumberIsNoPlaceholder", L"{10}", 1, -1, 0, L""},
                      SearchCase{"TwoDigitNumberIsNotIndexZeroEither", L"{01}", 0, -1, 0, L""},
                      SearchCase{"BlankAfterTheDigit", L"{0 }", 0, -1, 0, L""},
                      SearchCase{"LetterAfterTheDigit", L"{0x} {0}", 0, 5, 3, L""},
                      SearchCase{"CloseBeforeOpen", L"} {0}", 0, 2, 3, L""},
                      SearchCase{"IndexNine", L"{9:d2}", 9, 0, 6, L"d2"}),
    [](const ::testing::TestParamInfo<SearchCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PlaceholderSearchTest, IndicesOutsideZeroToNineFindNothing)
{
    // L'0' + 10 is L':', so without a range check index 10 would match at position 0 of this text
    // instead of giving -1. The log line is required for the negative index as well.
    for (int index : {-1, 10, 42}) {
        // "{:}" is what index 10's "digit" would be.
        const std::string log =
            qx::testsupport::CapturedStderr([&] { EXPECT_EQ(-1, GetReplacePosition(L"{:} {0}", index).position); });
        EXPECT_NE(std::string::npos, log.find("placeholders are numbered 0 to 9")) << index;
    }
}

TEST(ReplaceTest, TextWithoutThePlaceholderStaysUnchanged)
{
    String text = L"Race {1} of {2}";
    Replace(qx::FormatOptions(), text, 0, 7);
    EXPECT_EQ(String(L"Race {1} of {2}"), text);
}

// Holds because neither value contains a brace; each call finds its own index wherever the other
// call has left it.
TEST(ReplaceTest, OrderOfTheIndicesDoesNotMatter)
{
    String forward = L"{0} {1}";
    Replace(qx::FormatOptions(), forward, 0, 12);
    Replace(qx::FormatOptions(), forward, 1, 34);
    String backward = L"{0} {1}";
    Replace(qx::FormatOptions(), backward, 1, 34);
    Replace(qx::FormatOptions(), backward, 0, 12);
    EXPECT_EQ(String(L"12 34"), forward);
    EXPECT_EQ(forward, backward);
}

TEST(ReplaceTest, OnlyTheFirstPlaceholderOfTheIndexIsReplaced)
{
    String text = L"{0} / {0}";
    Replace(qx::FormatOptions(), text, 0, 5);
    EXPECT_EQ(String(L"5 / {0}"), text);
    // The first {0} is gone by now, so the remaining one has become the first of its index and
    // takes the 6.
    Replace(qx::FormatOptions(), text, 0, 6);
    EXPECT_EQ(String(L"5 / 6"), text);
}

// The same "n" groups both numbers, but the float also gets its two default digits. For a Timespan
// "m" means minutes as the largest unit, and the half second of 65.5 is cut off, not rounded.
TEST(ReplaceTest, TheValueTypeChoosesTheFormatter)
{
    const qx::FormatOptions options;
    String integer = L"[{0:n}]";
    Replace(options, integer, 0, 1234567);
    EXPECT_EQ(String(L"[1,234,567]"), integer);
    String real = L"[{0:n}]";
    Replace(options, real, 0, 1234.5f);
    EXPECT_EQ(String(L"[1,234.50]"), real);
    String time = L"[{0:m}]";
    Replace(options, time, 0, qx::Timespan(65.5f));
    EXPECT_EQ(String(L"[1:05]"), time);
}

TEST(ReplaceTest, TextValuesIgnoreTheFormat)
{
    String text = L"{1:n} drives {0:x4}";
    Replace(qx::FormatOptions(), text, 0, String(L"a {1} car"));
    // The format's own "{1:n}" comes before the one the value brought in.
    EXPECT_EQ(String(L"{1:n} drives a {1} car"), text);
    // The search takes the leftmost match, which is still the format's own {1:n} at position 0.
    // The {1} brought in by the first value survives only because of that; one more Replace for
    // index 1 would overwrite it.
    Replace(qx::FormatOptions(), text, 1, L"Robin");
    EXPECT_EQ(String(L"Robin drives a {1} car"), text);
}

// A colon with nothing behind it gives the same result as no colon: a plain int, a float with two
// digits, and a time with padded seconds and two digits.
TEST(ReplaceTest, PlaceholderWithAnEmptyFormatTakesTheFormattersDefaults)
{
    String text = L"{0:} {1:} {2:}";
    Replace(qx::FormatOptions(), text, 0, 42);
    Replace(qx::FormatOptions(), text, 1, 0.5f);
    Replace(qx::FormatOptions(), text, 2, qx::Timespan(5.5f));
    EXPECT_EQ(String(L"42 0.50 05.50"), text);
}

TEST(ReplaceTest, EveryIndexFromAStringTableFormat)
{
    // A results line as a string table would give it, every argument used
    // once and the tenth (index 9) last.
    String text = L"{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}";
    // The value 9 - i differs from its index and from the other values, so a swapped or skipped
    // placeholder shows in the result.
    for (int i = 0; i < 10; ++i)
        Replace(qx::FormatOptions(), text, i, 9 - i);
    EXPECT_EQ(String(L"9876543210"), text);
}

struct FillCase {
    const char* name;
    const wchar_t* format;
    const wchar_t* expected;
};

// In the row "{0}{3}{9}" the first value writes {1}{2}, which stays as text, and 3 and 9 have no
// value and stay too, giving {1}{2}{3}{9}. In "{2:d}}" the format ends at the first closing brace
// and the second is copied, giving 1200}. The hex row expects 4b0 because 4 * 256 + 11 * 16 is
// 1200.
TEST(FillTest, EveryPlaceholderInOnePassAndInsertedTextsStayAsTheyAre)
{
    // Values: {0} a name that looks like placeholders, {1} a rank, {2} an int.
    const FillCase cases[] = {
        {"a name of placeholders shows literally", L"{0} ({1}, {2})", L"{1}{2} (Rookie, 1200)"},
        {"indices in any order", L"{2}/{1}/{0}", L"1200/Rookie/{1}{2}"},
        {"every placeholder of an index", L"{1} {1}", L"Rookie Rookie"},
        {"an index without a value stays", L"{0}{3}{9}", L"{1}{2}{3}{9}"},
        {"the int takes its format", L"{2:d6} {2:x}", L"001200 4b0"},
        {"a text ignores its format", L"{1:n}", L"Rookie"},
        {"no placeholder", L"plain {} {x} {12} {0", L"plain {} {x} {12} {0"},
        {"a brace inside a placeholder's text", L"{{1}", L"{Rookie"},
        {"the first closing brace ends it", L"{2:d}}", L"1200}"},
        {"empty", L"", L""},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(String(c.expected), qx::internal::Fill(qx::FormatOptions(), String(c.format), String(L"{1}{2}"),
                                                         String(L"Rookie"), 1200));
    }
}

// The second format names index 1 before index 0 although the values are replaced in the order 0,
// 1. In the third only two of ten indices have a value, so both ways must leave {2} to {9} in
// place.
TEST(FillTest, AgreesWithReplaceOnTextsOfSafeValues)
{
    // The callers that replace one index after another get the same text
    // from one pass when no value holds a placeholder.
    const wchar_t* const formats[] = {L"{0} of {1}", L"{1:n} {0:f1}", L"{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}"};
    for (const wchar_t* format : formats) {
        SCOPED_TRACE(qx::StringToStdString(format));
        String replaced = format;
        Replace(qx::FormatOptions(), replaced, 0, 2.5f);
        Replace(qx::FormatOptions(), replaced, 1, 12345);
        EXPECT_EQ(replaced, qx::internal::Fill(qx::FormatOptions(), String(format), 2.5f, 12345));
    }
}

}  // namespace
