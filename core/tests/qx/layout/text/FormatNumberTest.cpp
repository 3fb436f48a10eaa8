#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "qx/layout/text/Format.h"
#include "support/Captured.h"

namespace {

using qx::FormatOptions;
using qx::String;

// The separators each language sets (the defaults are English).
FormatOptions German()
{
    FormatOptions o;
    o.decimalPoint = L',';
    o.groupSeparator = L'.';
    o.fractionSeparator = L',';
    return o;
}

FormatOptions French()
{
    FormatOptions o;
    o.decimalPoint = L',';
    o.groupSeparator = L'\u00A0';
    return o;
}

FormatOptions GroupSize(int size)
{
    FormatOptions o;
    o.groupSize = size;
    return o;
}

enum class Language { kEnglish, kGerman, kFrench, kNoGroups, kPairs };

FormatOptions OptionsOf(Language language)
{
    switch (language) {
    case Language::kGerman: return German();
    case Language::kFrench: return French();
    case Language::kNoGroups: return GroupSize(0);
    case Language::kPairs: return GroupSize(2);
    case Language::kEnglish: break;
    }
    return FormatOptions();
}

template <class T>
struct NumberCase {
    const char* name;
    T value;
    const wchar_t* format;
    const wchar_t* expected;
    Language language = Language::kEnglish;
    // A line on "TextFormat/warn" says the format was held to its range or
    // the value refused.
    bool logged = false;
};

template <class T>
void PrintTo(const NumberCase<T>& c, std::ostream* os)
{
    *os << c.name;
}

template <class T>
void ExpectFormats(const NumberCase<T>& c)
{
    const FormatOptions options = OptionsOf(c.language);
    String direct;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { direct = qx::internal::FormatValue<T>(options, c.value, c.format); });
    EXPECT_EQ(String(c.expected), direct);
    EXPECT_EQ(c.logged, !log.empty()) << log;
    // The same through a placeholder of a text.
    String text = L"<{3:" + String(c.format) + L"}>";
    qx::internal::Replace(options, text, 3, c.value);
    EXPECT_EQ(L"<" + String(c.expected) + L">", text);
}

using IntCase = NumberCase<int>;
class IntegerFormat : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerFormat, WritesTheValue)
{
    ExpectFormats(GetParam());
}

const String kThirtyTwoDigits = String(31, L'0') + L"7";

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerFormat,
    ::testing::Values(
        IntCase{"Plain", 1234567, L"", L"1234567"},
        IntCase{"Grouped", 1234567, L"n", L"1,234,567"},
        IntCase{"ThreeDigitsHaveNoSeparator", 999, L"n", L"999"},
        IntCase{"FourDigits", 1000, L"n", L"1,000"},
        IntCase{"NegativeGrouped", -1000, L"n", L"-1,000"},
        IntCase{"NoSeparatorAfterTheSign", -123456, L"n", L"-123,456"},
        IntCase{"Zero", 0, L"", L"0"},
        IntCase{"ZeroHex", 0, L"x", L"0"},
        IntCase{"PaddedNegative", -42, L"d5", L"-00042"},
        IntCase{"Hex", 255, L"x", L"ff"},
        IntCase{"HexPadded", 255, L"x4", L"00ff"},
        IntCase{"NegativeHex", -255, L"x", L"-ff"},
        IntCase{"WidthNeedsAKindLetter", 42, L"5", L"42"},
        IntCase{"OtherLettersAreDecimal", 255, L"q3", L"255"},
        IntCase{"UpperCaseXIsDecimal", 255, L"X", L"255"},
        IntCase{"GroupingCountsThePaddingZeros", 42, L"n5", L"00,042"},
        IntCase{"WidthBelowTheDigitsChangesNothing", 123456, L"d2", L"123456"},
        IntCase{"NonNumberWidthReadsAsZero", 7, L"dz", L"7"},
        IntCase{"WidthStopsAtTheFirstNonDigit", 7, L"d3z9", L"007"},
        IntCase{"SmallestInt", INT_MIN, L"", L"-2147483648"},
        IntCase{"SmallestIntGrouped", INT_MIN, L"n", L"-2,147,483,648"},
        IntCase{"SmallestIntHex", INT_MIN, L"x", L"-80000000"},
        IntCase{"LargestIntGrouped", INT_MAX, L"n", L"2,147,483,647"},
        IntCase{"GroupSizeZeroWritesNoSeparators", 1234567, L"n", L"1234567", Language::kNoGroups},
        IntCase{"GroupsOfTwo", 1234567, L"n", L"1,23,45,67", Language::kPairs},
        IntCase{"German", 1234567, L"n", L"1.234.567", Language::kGerman},
        IntCase{"French", 1234567, L"n", L"1\u00A0234\u00A0567", Language::kFrench},
        IntCase{"HugeWidthIsHeldToThirtyTwo", 7, L"d1000", kThirtyTwoDigits.c_str(), Language::kEnglish, true},
        IntCase{"OverflowingWidthIsHeldToThirtyTwo", 7, L"d99999999999999999999", kThirtyTwoDigits.c_str(),
                Language::kEnglish, true},
        IntCase{"NegativeWidthIsZero", 7, L"d-3", L"7", Language::kEnglish, true}),
    [](const ::testing::TestParamInfo<IntCase>& caseInfo) { return std::string(caseInfo.param.name); });

using FloatCase = NumberCase<float>;
class FloatFormat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatFormat, WritesTheValue)
{
    ExpectFormats(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatFormat,
    ::testing::Values(
        FloatCase{"TwoDigitsByDefault", 1234.567f, L"", L"1234.57"},
        FloatCase{"Grouped", 1234.567f, L"n", L"1,234.57"},
        FloatCase{"OneDigit", 1234.567f, L"f1", L"1234.6"},
        FloatCase{"NoDigitsNoPoint", 1234.567f, L"f0", L"1235"},
        FloatCase{"GroupedWithoutDigits", 1234567.0f, L"n0", L"1,234,567"},
        FloatCase{"Half", 0.5f, L"", L"0.50"},
        FloatCase{"RoundsUpToAWholeNumber", 0.999f, L"", L"1.00"},
        FloatCase{"RoundingAddsAGroup", 999.999f, L"n", L"1,000.00"},
        FloatCase{"NegativeRoundingToZeroKeepsTheSign", -0.001f, L"", L"-0.00"},
        FloatCase{"NegativeGrouped", -1234.5f, L"n", L"-1,234.50"},
        FloatCase{"OneCharacterKeepsTwoDigits", 1.5f, L"n", L"1.50"},
        FloatCase{"OtherLettersWriteNoSeparators", 1234.5f, L"q1", L"1234.5"},
        FloatCase{"NonNumberDigitsReadAsZero", 1.25f, L"fz", L"1"},
        FloatCase{"Zero", 0.0f, L"", L"0.00"},
        FloatCase{"German", 1234.567f, L"n", L"1.234,57", Language::kGerman},
        FloatCase{"French", 1234.567f, L"n", L"1\u00A0234,57", Language::kFrench},
        FloatCase{"GroupSizeZero", 1234.567f, L"n", L"1234.57", Language::kNoGroups},
        FloatCase{"LargestFloat", std::numeric_limits<float>::max(), L"n0",
                  L"340,282,346,638,528,859,811,704,183,484,516,925,440"},
        FloatCase{"DigitsAreHeldToNine", 1.5f, L"f40", L"1.500000000", Language::kEnglish, true},
        FloatCase{"NegativeDigitsAreZero", 2.25f, L"f-1", L"2", Language::kEnglish, true},
        FloatCase{"NotANumberWritesNothing", std::nanf(""), L"", L"", Language::kEnglish, true},
        FloatCase{"InfinityWritesNothing", -std::numeric_limits<float>::infinity(), L"n", L"", Language::kEnglish,
                  true}),
    [](const ::testing::TestParamInfo<FloatCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(FormatOptionsTest, DefaultsAreTheEnglishSeparators)
{
    const FormatOptions o;
    EXPECT_EQ(L'.', o.decimalPoint);
    EXPECT_EQ(L',', o.groupSeparator);
    EXPECT_EQ(3, o.groupSize);
    EXPECT_EQ(L':', o.hourSeparator);
    EXPECT_EQ(L':', o.minuteSeparator);
    EXPECT_EQ(L'.', o.fractionSeparator);
    EXPECT_EQ(24u, sizeof(FormatOptions)) << "six 32-bit members";
    const FormatOptions& d = FormatOptions::Default;
    EXPECT_EQ(o.decimalPoint, d.decimalPoint);
    EXPECT_EQ(o.groupSize, d.groupSize);
    EXPECT_EQ(o.fractionSeparator, d.fractionSeparator);
}

}  // namespace
