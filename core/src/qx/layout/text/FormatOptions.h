#pragma once
// The per-language characters of number and time texts, and the two value
// types that select the time formatter.
//
// FormatOptions::Default is what every caller formats with. The locale code
// overwrites it member by member on the game thread when the language
// changes; loader tasks read it without a lock, so a text formatted while
// the language changes may mix the two languages' separators.

#include <cstdint>

namespace qx {

struct FormatOptions {
    FormatOptions();

    // Six 32-bit members, in this order.
    wchar_t decimalPoint;       // between integer and fraction digits of a float
    wchar_t groupSeparator;     // between digit groups of a grouped number
    int32_t groupSize;          // digits per group; 0 (or less) writes no groups
    wchar_t hourSeparator;      // after the hours of a time
    wchar_t minuteSeparator;    // after the minutes of a time
    wchar_t fractionSeparator;  // between the seconds and their fraction

    static FormatOptions Default;
};

// A duration in seconds.
struct Timespan {
    Timespan() = default;
    explicit Timespan(float durationSeconds) : seconds(durationSeconds) {}

    float seconds = 0.0f;
};

// How a time is written.
struct TimespanFormat {
    enum Unit {
        kHours = 0,
        kMinutes = 1,
        kSeconds = 2,
    };

    // The form of an empty format: "05.50", "01:05.50".
    TimespanFormat() = default;
    TimespanFormat(bool pad, int unit, int digits) : zeroPad(pad), largestUnit(unit), fractionDigits(digits) {}

    bool zeroPad = true;           // the first field written below 10 gets a leading "0"
    int largestUnit = kSeconds;    // the largest field always written (0 hours, 1 minutes, 2 seconds)
    int fractionDigits = 2;        // digits after the seconds
};

}  // namespace qx
