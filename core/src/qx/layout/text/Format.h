#pragma once
// Filling numbered placeholders into texts. A placeholder names its argument
// by one digit and may carry a format after a colon: "{0}", "{1:n}",
// "{0:x4}", "{0:0s2}". Callers copy the format text (usually from the string
// table) and replace index 0, then 1 and so on, one value each:
//
//     String text = qx::TextManager::GetInstance()->GetString("RACE_RESULT");
//     qx::internal::Replace(qx::FormatOptions::Default, text, 0, position);
//     qx::internal::Replace(qx::FormatOptions::Default, text, 1, qx::Timespan(seconds));
//
// A text of several placeholders, one of which may take a text from
// outside (a player's name), is filled in one pass with Fill: every
// placeholder of the format is looked at once, so a value holding "{1}"
// stays as it is and is never taken for a placeholder:
//
//     String text = qx::internal::Fill(qx::FormatOptions::Default, format, name, rank);
//
// The value's type picks the formatter, so the same "{0:n}" groups an int
// or a float. Formats:
//   int       kind letter and width: "d" (default), "n" grouped, "x" lower-case
//             hex; "d5" pads the digits with zeros to 5. A width without a
//             kind letter ("5") reads as the kind 5, width 0.
//   float     kind letter and fraction digits: "f" (default, 2 digits), "n"
//             grouped; "f1", "n0".
//   Timespan  ["0"] [unit] [digit]: "0" pads the first field, unit "h", "m"
//             or "s" is the largest field always written, the digit counts
//             the fraction digits of the seconds. Empty is "0s2".
//
// Formats come from string tables, so counts are held to sane ranges (a
// line on "TextFormat/warn" says so) and values that are not numbers format
// as "". Stateless; safe on any thread.

#include <functional>
#include <type_traits>

#include "qx/QXString.h"
#include "qx/layout/text/FormatOptions.h"

namespace qx {
namespace internal {

// Zero-padding beyond this many digits is taken for a broken format.
constexpr int kMaxIntegerWidth = 32;
// More fraction digits than a float (or a time in one) holds in earnest.
constexpr int kMaxFractionDigits = 9;
// About 31 years; beyond that a time is taken for a broken value, and the
// count of its smallest unit still fits 64 bits at kMaxFractionDigits.
constexpr double kMaxTimespanSeconds = 1.0e9;

struct ReplacePosition {
    int position = -1;  // the "{", or -1 when there is no placeholder
    int length = 0;     // characters from "{" to "}" inclusive
    String format;      // between ":" and "}"; empty without a colon
};

// The first placeholder of the argument index (0 to 9) in the text.
ReplacePosition GetReplacePosition(const String& text, int index);

// One value formatted by a placeholder's format.
template <class T>
String FormatValue(const FormatOptions& options, const T& value, const String& format);
template <>
String FormatValue<int>(const FormatOptions& options, const int& value, const String& format);
template <>
String FormatValue<float>(const FormatOptions& options, const float& value, const String& format);
template <>
String FormatValue<Timespan>(const FormatOptions& options, const Timespan& value, const String& format);

// A time by an explicit format (what a Timespan placeholder's format parses
// to, ParseTimespanFormat).
String FormatValue(const FormatOptions& options, const Timespan& value, const TimespanFormat& format);
TimespanFormat ParseTimespanFormat(const String& format);

// A count read from a format, held to [0, maximum]; a count outside is
// logged, naming what it counts.
int ClampFormatCount(int value, int maximum, const char* what);

// Replaces the first placeholder of the index with the formatted value; a
// text without one stays as it is. Text values go in unchanged, whatever the
// placeholder's format.
template <class T>
void Replace(const FormatOptions& options, String& text, int index, const T& value)
{
    const ReplacePosition at = GetReplacePosition(text, index);
    if (at.position < 0)
        return;
    if constexpr (std::is_convertible_v<const T&, String>)
        text.replace(static_cast<size_t>(at.position), static_cast<size_t>(at.length), String(value));
    else
        text.replace(static_cast<size_t>(at.position), static_cast<size_t>(at.length),
                     FormatValue<T>(options, value, at.format));
}

// One value by a placeholder's format: a text as it is, else by its type's
// formatter.
template <class T>
String FormatArgument(const FormatOptions& options, const T& value, const String& format)
{
    if constexpr (std::is_convertible_v<const T&, String>)
        return String(value);
    else
        return FormatValue<T>(options, value, format);
}

// What stands for a placeholder, given its format.
typedef std::function<String(const String& format)> PlaceholderValue;

// The format with every placeholder of an index below count replaced by
// values[index] of its format, in one pass from the start: what a value
// gives is never searched again. Placeholders of other indices, and text
// that is no placeholder, are copied as they stand.
String FillPlaceholders(const String& format, const PlaceholderValue* values, int count);

// The format with each placeholder "{N}" or "{N:format}" (every one of it,
// not only the first) filled with the N-th value; indices without a value
// stay as written.
template <class... T>
String Fill(const FormatOptions& options, const String& format, const T&... values)
{
    static_assert(sizeof...(T) <= 10, "placeholders are numbered 0 to 9");
    const PlaceholderValue formatters[sizeof...(T) + 1] = {
        [&options, &values](const String& placeholder) { return FormatArgument(options, values, placeholder); }...,
        PlaceholderValue()};
    return FillPlaceholders(format, formatters, static_cast<int>(sizeof...(T)));
}

}  // namespace internal
}  // namespace qx
