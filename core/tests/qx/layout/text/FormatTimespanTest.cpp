#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qx/layout/text/Format.h"
#include "support/Captured.h"

namespace {

using qx::FormatOptions;
using qx::String;
using qx::Timespan;
using qx::TimespanFormat;

FormatOptions German()
{
    FormatOptions o;
    o.decimalPoint = L',';
    o.groupSeparator = L'.';
    o.fractionSeparator = L',';
    return o;
}

// Separators that cannot be mistaken for each other.
FormatOptions Marked()
{
    FormatOptions o;
    o.hourSeparator = L'h';
    o.minuteSeparator = L'\'';
    o.fractionSeparator = L'"';
    return o;
}

struct TimeCase {
    const char* name;
    float seconds;
    const wchar_t* format;
    const wchar_t* expected;
    FormatOptions (*options)() = nullptr;
    bool logged = false;
};

void PrintTo(const TimeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TimespanText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimespanText, WritesTheTime)
{
    const TimeCase& c = GetParam();
    const FormatOptions options = c.options ? c.options() : FormatOptions();
    String direct;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { direct = qx::internal::FormatValue<Timespan>(options, Timespan(c.seconds), c.format); });
    EXPECT_EQ(String(c.expected), direct);
    EXPECT_EQ(c.logged, !log.empty()) << log;
    String text = *c.format ? L"{0:" + String(c.format) + L"}" : String(L"{0}");
    qx::internal::Replace(options, text, 0, Timespan(c.seconds));
    EXPECT_EQ(String(c.expected), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimespanText,
    ::testing::Values(
        TimeCase{"DefaultWithMinutes", 65.5f, L"", L"01:05.50"},
        TimeCase{"MinutesLargest", 65.5f, L"m", L"1:05"},
        TimeCase{"MinutesWithTwoDigits", 65.5f, L"m2", L"1:05.50"},
        TimeCase{"DefaultSecondsOnly", 5.5f, L"", L"05.50"},
        TimeCase{"RaceTime", 5.5f, L"0s2", L"05.50"},
        TimeCase{"RaceTimeWithMinutes", 75.5f, L"0s2", L"01:15.50"},
        TimeCase{"RaceTimeRoundsUp", 5.999f, L"0s2", L"06.00"},
        TimeCase{"RaceTimeWithHours", 3725.0f, L"0s2", L"01:02:05.00"},
        TimeCase{"PaddedHours", 3725.0f, L"0h", L"01:02:05"},
        TimeCase{"HoursShownWhenZero", 59.999f, L"h", L"0:00:59"},
        TimeCase{"FractionCarriesIntoMinutes", 59.999f, L"s2", L"1:00.00"},
        TimeCase{"FractionCarriesIntoHours", 3599.996f, L"s2", L"1:00:00.00"},
        TimeCase{"FractionCarriesIntoPaddedHours", 3599.996f, L"0s2", L"01:00:00.00"},
        TimeCase{"MinutesShownWhenZero", 5.0f, L"m", L"0:05"},
        TimeCase{"PaddedMinutesShownWhenZero", 5.0f, L"0m", L"00:05"},
        TimeCase{"UnpaddedSeconds", 5.25f, L"s2", L"5.25"},
        TimeCase{"ZeroOnlyPads", 5.7f, L"0", L"05"},
        TimeCase{"DigitWithoutUnit", 5.25f, L"1", L"5.3"},
        TimeCase{"AfterTheDigitNothingCounts", 5.25f, L"2x", L"5.25"},
        TimeCase{"ManyHours", 360000.0f, L"h", L"100:00:00"},
        TimeCase{"Zero", 0.0f, L"", L"00.00"},
        // A float step under two minutes: every field agrees on the minute.
        TimeCase{"StepBelowTwoMinutesMinutes", 119.99999f, L"m", L"2:00"},
        TimeCase{"StepBelowTwoMinutesSeconds", 119.99999f, L"s", L"2:00"},
        TimeCase{"StepBelowTwoMinutesFraction", 119.99999f, L"m2", L"2:00.00"},
        TimeCase{"StepBelowTwoMinutesDefault", 119.99999f, L"", L"02:00.00"},
        TimeCase{"StepBelowAnHour", 3599.9998f, L"h", L"1:00:00"},
        // Truncated whole seconds are not rounded.
        TimeCase{"TenthBelowTwoMinutes", 119.9f, L"m", L"1:59"},
        TimeCase{"Negative", -65.5f, L"", L"-01:05.50"},
        TimeCase{"NegativeRaceTime", -5.25f, L"0s2", L"-05.25"},
        TimeCase{"NegativeRoundingToZeroKeepsTheSign", -0.001f, L"s2", L"-0.00"},
        TimeCase{"GermanFraction", 75.5f, L"0s2", L"01:15,50", German},
        TimeCase{"EachSeparator", 3725.5f, L"0h1", L"01h02'05\"5", Marked},
        TimeCase{"DigitsAreHeldToNine", 1.5f, L"sx", L"1.500000000", nullptr, true},
        TimeCase{"DigitBelowZeroIsZero", 65.5f, L"m ", L"1:05", nullptr, true},
        TimeCase{"NotANumberWritesNothing", std::nanf(""), L"", L"", nullptr, true},
        TimeCase{"InfinityWritesNothing", std::numeric_limits<float>::infinity(), L"m", L"", nullptr, true},
        TimeCase{"BeyondThirtyYearsWritesNothing", -2.0e9f, L"h", L"", nullptr, true}),
    [](const ::testing::TestParamInfo<TimeCase>& caseInfo) { return std::string(caseInfo.param.name); });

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
    EXPECT_EQ(String(L"0:00:05.3"),
              qx::internal::FormatValue(options, Timespan(5.25f), TimespanFormat(false, TimespanFormat::kHours, 1)));
}

}  // namespace
