#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatLog.h"
#include "qx/log/Guard.h"

namespace qx {
namespace internal {

namespace {

// The count after a format's kind letter, read as a decimal number the way
// atoi would (a leading sign, then digits up to the first other character;
// no digits read as 0), saturating instead of overflowing.
int ReadFormatCount(const String& format)
{
    size_t i = 1;
    bool negative = false;
    if (i < format.size() && (format[i] == L'-' || format[i] == L'+')) {
        negative = format[i] == L'-';
        ++i;
    }
    constexpr int64_t kSaturated = 1000000;
    int64_t value = 0;
    for (; i < format.size() && format[i] >= L'0' && format[i] <= L'9'; ++i)
        value = std::min<int64_t>(value * 10 + (format[i] - L'0'), kSaturated);
    return static_cast<int>(negative ? -value : value);
}

// digits with options.groupSeparator before every group of groupSize
// counted from the right, never in front of the first digit.
String Grouped(const String& digits, const FormatOptions& options)
{
    // Read once: the options may change under a loader task's call.
    const int32_t groupSize = options.groupSize;
    const wchar_t separator = options.groupSeparator;
    const size_t size = static_cast<size_t>(groupSize);
    if (groupSize <= 0 || digits.size() <= size)
        return digits;
    String out;
    out.reserve(digits.size() + digits.size() / size);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % size == 0)
            out.push_back(separator);
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

template <>
String FormatValue<int>(const FormatOptions& options, const int& value, const String& format)
{
    const wchar_t kind = format.empty() ? L'd' : format[0];
    const int width = format.size() >= 2 ? ClampFormatCount(ReadFormatCount(format), kMaxIntegerWidth, "width") : 0;
    const uint64_t base = kind == L'x' ? 16 : 10;
    // In 64 bits, so that the magnitude of INT_MIN exists.
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    String digits;
    do {
        const int d = static_cast<int>(magnitude % base);
        digits.insert(digits.begin(), static_cast<wchar_t>(d < 10 ? L'0' + d : L'a' + (d - 10)));
        magnitude /= base;
    } while (magnitude != 0);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), L'0');
    if (kind == L'n')
        digits = Grouped(digits, options);
    return value < 0 ? L"-" + digits : digits;
}

template <>
String FormatValue<float>(const FormatOptions& options, const float& value, const String& format)
{
    QX_FAIL_NOT_FINITE_V(g_TextFormatWarn, String(), value);
    const wchar_t kind = format.empty() ? L'f' : format[0];
    const int fractionDigits =
        format.size() >= 2 ? ClampFormatCount(ReadFormatCount(format), kMaxFractionDigits, "fraction digits") : 2;
    // Fixed notation rounded to the digits, as the C library's fcvt writes
    // it; the sign is the value's own, so a small negative value keeps its
    // "-" when it rounds to zero.
    char buffer[64];
    const int written = std::snprintf(buffer, sizeof buffer, "%.*f", fractionDigits, std::fabs(static_cast<double>(value)));
    if (written <= 0 || written >= static_cast<int>(sizeof buffer))
        return String();
    const char* point = std::strchr(buffer, '.');
    const size_t integerLength = point ? static_cast<size_t>(point - buffer) : std::strlen(buffer);
    String integer = StringFromUTF8(buffer, static_cast<int32_t>(integerLength));
    if (kind == L'n')
        integer = Grouped(integer, options);
    String out;
    if (value < 0.0f)
        out.push_back(L'-');
    out += integer;
    if (fractionDigits > 0 && point) {
        out.push_back(options.decimalPoint);
        out += StringFromUTF8(point + 1, static_cast<int32_t>(std::strlen(point + 1)));
    }
    return out;
}

}  // namespace internal
}  // namespace qx
