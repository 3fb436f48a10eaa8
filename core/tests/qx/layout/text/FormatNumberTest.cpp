/*
 * Checks the text written for int and float values under many formats and separator sets. A table
 * row holds a value, its format and the expected text, and may add a function that builds the
 * options and a flag saying that a log line is due. Both suites pass their rows to
 * formattest::ExpectFormats, which formats the value directly, compares text and logging, and then
 * repeats the conversion through a placeholder. A new rule for numbers therefore needs just a new
 * row here.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "FormatTestKit.h"
#include "qx/layout/text/Format.h"

namespace {

using formattest::French;
using formattest::German;
using qx::FormatOptions;
using qx::String;

// Zero switches separators off even where the format asks for grouping with "n".
FormatOptions NoGroups()
{
    FormatOptions o;
    o.groupSize = 0;
    return o;
}

// The size holds for the leading groups too: 1234567 is cut from the right into 67, 45, 23 and 1,
// giving 1,23,45,67.
FormatOptions Pairs()
{
    FormatOptions o;
    o.groupSize = 2;
    return o;
}

using IntCase = formattest::FormatCase<int>;
class IntegerFormat : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerFormat, WritesTheValue)
{
    formattest::ExpectFormats(GetParam());
}

// Thirty-one zeros and the 7 make the 32 digits at which widths are capped. The rows keep only the
// pointer from c_str(), so this string must outlive the tests; a temporary in its place would
// leave them dangling.
const String kThirtyTwoDigits = String(31, L'0') + L"7";

// The width counts digits, not the sign or the separators: -42 with "d5" gives -00042, and 42 with
// "n5" is padded to 00042 before grouping makes it 00,042. Hex is a sign and a magnitude, so -255
// is -ff, and the magnitude of INT_MIN, 2147483648, does not fit in an int. The nullptr in the
// last rows keeps the default options so that the logged flag can follow it.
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
        IntCase{"GroupSizeZeroWritesNoSeparators", 1234567, L"n", L"1234567", NoGroups},
        IntCase{"GroupsOfTwo", 1234567, L"n", L"1,23,45,67", Pairs},
        IntCase{"German", 1234567, L"n", L"1.234.567", German},
        IntCase{"French", 1234567, L"n", L"1\u00A0234\u00A0567", French},
        IntCase{"HugeWidthIsHeldToThirtyTwo", 7, L"d1000", kThirtyTwoDigits.c_str(), nullptr, true},
        IntCase{"OverflowingWidthIsHeldToThirtyTwo", 7, L"d99999999999999999999", kThirtyTwoDigits.c_str(),
                nullptr, true},
        IntCase{"NegativeWidthIsZero", 7, L"d-3", L"7", nullptr, true}),
    formattest::CaseName<int>);

using FloatCase = formattest::FormatCase<float>;
class FloatFormat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatFormat, WritesTheValue)
{
    formattest::ExpectFormats(GetParam());
}

// Rounding comes before grouping: 999.999 becomes 1000.00 and only then gains its separator. The
// sign is that of the value before rounding, hence -0.00 for -0.001. A lone letter leaves the two
// default digits, while a second character that is no digit, as in "fz", asks for none.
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
        FloatCase{"German", 1234.567f, L"n", L"1.234,57", German},
        FloatCase{"French", 1234.567f, L"n", L"1\u00A0234,57", French},
        FloatCase{"GroupSizeZero", 1234.567f, L"n", L"1234.57", NoGroups},
        FloatCase{"LargestFloat", std::numeric_limits<float>::max(), L"n0",
                  L"340,282,346,638,528,859,811,704,183,484,516,925,440"},
        FloatCase{"DigitsAreHeldToNine", 1.5f, L"f40", L"1.500000000", nullptr, true},
        FloatCase{"NegativeDigitsAreZero", 2.25f, L"f-1", L"2", nullptr, true},
        FloatCase{"NotANumberWritesNothing", std::nanf(""), L"", L"", nullptr, true},
        FloatCase{"InfinityWritesNothing", -std::numeric_limits<float>::infinity(), L"n", L"", nullptr,
                  true}),
    formattest::CaseName<float>);

}  // namespace
