#include <cmath>
#include <cstdint>

#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatLog.h"
#include "qx/log/Guard.h"

namespace qx {
namespace internal {

namespace {

// About two steps of a float's last digit, relative to the value. A time
// summed from frame steps that should be a whole second often lands a step
// or so below it (119.99999 for 120); truncated as it stands it would show
// the second before.
constexpr double kFloatNoise = 1.0 / (1 << 22);

int64_t PowerOfTen(int exponent)
{
    int64_t p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

void AppendNumber(String& out, int64_t value, int minimumDigits)
{
    String digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
        value /= 10;
    } while (value != 0);
    if (static_cast<int>(digits.size()) < minimumDigits)
        out.append(static_cast<size_t>(minimumDigits) - digits.size(), L'0');
    out += digits;
}

}  // namespace

TimespanFormat ParseTimespanFormat(const String& format)
{
    if (format.empty())
        return TimespanFormat();
    TimespanFormat parsed(false, TimespanFormat::kSeconds, 0);
    size_t i = 0;
    if (format[0] == L'0') {
        parsed.zeroPad = true;
        ++i;
    }
    if (i >= format.size())
        return parsed;
    const wchar_t next = format[i];
    if (next == L'h' || next == L'm' || next == L's') {
        parsed.largestUnit = next == L'h' ? TimespanFormat::kHours
                             : next == L'm' ? TimespanFormat::kMinutes
                                            : TimespanFormat::kSeconds;
        if (i + 1 < format.size())
            parsed.fractionDigits = static_cast<int>(format[i + 1]) - L'0';
    } else {
        // No unit letter: the character counts the fraction digits, and
        // whatever follows it is ignored.
        parsed.fractionDigits = static_cast<int>(next) - L'0';
    }
    return parsed;
}

String FormatValue(const FormatOptions& options, const Timespan& value, const TimespanFormat& format)
{
    QX_FAIL_NOT_FINITE_V(g_TextFormatWarn, String(), value.seconds);
    const double magnitude = std::fabs(static_cast<double>(value.seconds));
    QX_FAIL_COND_V(magnitude > kMaxTimespanSeconds, g_TextFormatWarn, String(),
                   value.seconds << " s is out of range");
    const int digits = ClampFormatCount(format.fractionDigits, kMaxFractionDigits, "fraction digits");
    const int largestUnit = ClampFormatCount(format.largestUnit, TimespanFormat::kSeconds, "largest unit");

    // Every field comes from one count of the smallest unit written, so a
    // fraction that rounds up carries through seconds, minutes and hours and
    // no field can show 60. Without fraction digits the seconds are
    // truncated, less the float's own noise.
    const int64_t scale = PowerOfTen(digits);
    const int64_t count = digits > 0 ? std::llround(magnitude * static_cast<double>(scale))
                                     : static_cast<int64_t>(std::floor(magnitude + magnitude * kFloatNoise));
    const int64_t fraction = count % scale;
    const int64_t totalSeconds = count / scale;
    const int64_t hours = totalSeconds / 3600;
    const int64_t minutes = totalSeconds / 60 % 60;
    const int64_t seconds = totalSeconds % 60;

    const bool writeHours = hours != 0 || largestUnit == TimespanFormat::kHours;
    const bool writeMinutes = hours != 0 || largestUnit <= TimespanFormat::kMinutes || minutes != 0;
    String out;
    if (value.seconds < 0.0f)
        out.push_back(L'-');
    bool first = true;
    // Only the first field may go without its leading zero.
    auto field = [&](int64_t v) {
        AppendNumber(out, v, first && !format.zeroPad ? 1 : 2);
        first = false;
    };
    if (writeHours) {
        field(hours);
        out.push_back(options.hourSeparator);
    }
    if (writeMinutes) {
        field(minutes);
        out.push_back(options.minuteSeparator);
    }
    field(seconds);
    if (digits > 0) {
        out.push_back(options.fractionSeparator);
        AppendNumber(out, fraction, digits);
    }
    return out;
}

template <>
String FormatValue<Timespan>(const FormatOptions& options, const Timespan& value, const String& format)
{
    return FormatValue(options, value, ParseTimespanFormat(format));
}

}  // namespace internal
}  // namespace qx
