/*
 * Checks how a Timespan in seconds becomes text and how the format for it is read. The table rows
 * go through formattest::ExpectFormats, both directly and through a placeholder. Two further tests
 * look at the parts separately: ParseTimespanFormat turns the text into zero padding, largest unit
 * and fraction digits, and FormatValue takes such a TimespanFormat ready made. Bad digits and
 * values that cannot be written are expected to leave a log line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "FormatTestKit.h"
#include "qx/layout/text/Format.h"
#include "support/Captured.h"

namespace {

using formattest::German;
using qx::FormatOptions;
using qx::String;
using qx::Timespan;
using qx::TimespanFormat;

// Separators that cannot be mistaken for each other.
FormatOptions Marked()
{
    FormatOptions o;
    o.hourSeparator = L'h';
    o.minuteSeparator = L'\'';
    o.fractionSeparator = L'"';
    return o;
}

using TimeCase = formattest::FormatCase<Timespan>;
class TimespanText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimespanText, WritesTheTime)
{
    formattest::ExpectFormats(GetParam());
}

// The unit letter sets the largest field shown even when it is zero; larger fields still appear
// once the time reaches them, so 3725 with "0s2" has hours. Fraction digits round and carry:
// 59.999 with "s2" becomes 1:00.00. Without them the seconds are cut, so "h" gives 0:00:59. Only a
// value one float step below a full minute or hour counts as having reached it. The limit rows use
// "x" and a blank as digits, which lie above '9' and below '0' and give nine digits and none.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimespanText,
    ::testing::Values(
        TimeCase{"DefaultWithMinutes", Timespan(65.5f), L"", L"01:05.50"},
        TimeCase{"MinutesLargest", Timespan(65.5f), L"m", L"1:05"},
        TimeCase{"MinutesWithTwoDigits", Timespan(65.5f), L"m2", L"1:05.50"},
        TimeCase{"DefaultSecondsOnly", Timespan(5.5f), L"", L"05.50"},
        TimeCase{"RaceTime", Timespan(5.5f), L"0s2", L"05.50"},
        TimeCase{"RaceTimeWithMinutes", Timespan(75.5f), L"0s2", L"01:15.50"},
        TimeCase{"RaceTimeRoundsUp", Timespan(5.999f), L"0s2", L"06.00"},
        TimeCase{"RaceTimeWithHours", Timespan(3725.0f), L"0s2", L"01:02:05.00"},
        TimeCase{"PaddedHours", Timespan(3725.0f), L"0h", L"01:02:05"},
        TimeCase{"HoursShownWhenZero", Timespan(59.999f), L"h", L"0:00:59"},
        TimeCase{"FractionCarriesIntoMinutes", Timespan(59.999f), L"s2", L"1:00.00"},
        TimeCase{"FractionCarriesIntoHours", Timespan(3599.996f), L"s2", L"1:00:00.00"},
        TimeCase{"FractionCarriesIntoPaddedHours", Timespan(3599.996f), L"0s2", L"01:00:00.00"},
        TimeCase{"MinutesShownWhenZero", Timespan(5.0f), L"m", L"0:05"},
        TimeCase{"PaddedMinutesShownWhenZero", Timespan(5.0f), L"0m", L"00:05"},
        TimeCase{"UnpaddedSeconds", Timespan(5.25f), L"s2", L"5.25"},
        TimeCase{"ZeroOnlyPads", Timespan(5.7f), L"0", L"05"},
        TimeCase{"DigitWithoutUnit", Timespan(5.25f), L"1", L"5.3"},
        TimeCase{"AfterTheDigitNothingCounts", Timespan(5.25f), L"2x", L"5.25"},
        TimeCase{"ManyHours", Timespan(360000.0f), L"h", L"100:00:00"},
        TimeCase{"Zero", Timespan(0.0f), L"", L"00.00"},
        // A float step under two minutes: every field agrees on the minute.
        TimeCase{"StepBelowTwoMinutesMinutes", Timespan(119.99999f), L"m", L"2:00"},
        TimeCase{"StepBelowTwoMinutesSeconds", Timespan(119.99999f), L"s", L"2:00"},
        TimeCase{"StepBelowTwoMinutesFraction", Timespan(119.99999f), L"m2", L"2:00.00"},
        TimeCase{"StepBelowTwoMinutesDefault", Timespan(119.99999f), L"", L"02:00.00"},
        TimeCase{"StepBelowAnHour", Timespan(3599.9998f), L"h", L"1:00:00"},
        // Truncated whole seconds are not rounded.
        TimeCase{"TenthBelowTwoMinutes", Timespan(119.9f), L"m", L"1:59"},
        TimeCase{"Negative", Timespan(-65.5f), L"", L"-01:05.50"},
        TimeCase{"NegativeRaceTime", Timespan(-5.25f), L"0s2", L"-05.25"},
        TimeCase{"NegativeRoundingToZeroKeepsTheSign", Timespan(-0.001f), L"s2", L"-0.00"},
        TimeCase{"GermanFraction", Timespan(75.5f), L"0s2", L"01:15,50", German},
        TimeCase{"EachSeparator", Timespan(3725.5f), L"0h1", L"01h02'05\"5", Marked},
        TimeCase{"DigitsAreHeldToNine", Timespan(1.5f), L"sx", L"1.500000000", nullptr, true},
        TimeCase{"DigitBelowZeroIsZero", Timespan(65.5f), L"m ", L"1:05", nullptr, true},
        TimeCase{"NotANumberWritesNothing", Timespan(std::nanf("")), L"", L"", nullptr, true},
        TimeCase{"InfinityWritesNothing", Timespan(std::numeric_limits<float>::infinity()), L"m", L"", nullptr, true},
        TimeCase{"BeyondThirtyYearsWritesNothing", Timespan(-2.0e9f), L"h", L"", nullptr, true}),
    formattest::CaseName<Timespan>);

// Reading goes from left to right: an optional 0 for padding, an optional unit, then a single
// digit that ends it. In "04h" the 4 comes first, so the h is not read and the unit stays seconds;
// in "h27" the 7 is dropped. Only the empty format has two fraction digits by default, as "0"
// alone gives none.
TEST(TimespanFormatTest, ParsesEachFormOfTheFormat)
{
    struct Case {
        const wchar_t* format;
        bool zeroPad;
        int largestUnit;
        int fractionDigits;
    };
    const Case cases[] = {
        {L"", true, TimespanFormat::kSeconds, 2},   {L"0", true, TimespanFormat::kSeconds, 0},
        {L"h", false, TimespanFormat::kHours, 0},   {L"0m", true, TimespanFormat::kMinutes, 0},
        {L"0s2", true, TimespanFormat::kSeconds, 2}, {L"m3", false, TimespanFormat::kMinutes, 3},
        {L"4", false, TimespanFormat::kSeconds, 4},  {L"04h", true, TimespanFormat::kSeconds, 4},
        {L"h27", false, TimespanFormat::kHours, 2},
    };
    for (const Case& c : cases) {
        const TimespanFormat parsed = qx::internal::ParseTimespanFormat(c.format);
        const std::string name = qx::StringToStdString(c.format);
        EXPECT_EQ(c.zeroPad, parsed.zeroPad) << name;
        EXPECT_EQ(c.largestUnit, parsed.largestUnit) << name;
        EXPECT_EQ(c.fractionDigits, parsed.fractionDigits) << name;
    }
}

// A format built by hand skips the parser, so its fields can hold anything and FormatValue has to
// limit them itself. Unit 7 falls back to seconds, yet 3725.25 still shows 01:02:05 because hours
// are needed for it, and -3 digits become none, which cuts the .25.
TEST(TimespanFormatTest, ExplicitFormatsOutOfRangeAreHeldToTheirRange)
{
    const FormatOptions options;
    String text;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        text = qx::internal::FormatValue(options, Timespan(3725.25f), TimespanFormat(true, 7, -3));
    });
    EXPECT_EQ(String(L"01:02:05"), text) << "largest unit seconds, no fraction digits";
    EXPECT_NE(std::string::npos, log.find("largest unit 7")) << log;
    EXPECT_NE(std::string::npos, log.find("fraction digits -3")) << log;
    // 5.25 is exact in a float, so this is a true tie, and it rounds up to 5.3. The hours and
    // minutes appear as zeros because the format names hours as the largest unit.
    EXPECT_EQ(String(L"0:00:05.3"),
              qx::internal::FormatValue(options, Timespan(5.25f), TimespanFormat(false, TimespanFormat::kHours, 1)));
}

}  // namespace
