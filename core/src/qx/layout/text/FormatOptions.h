#pragma once
// The per-language characters of number and time texts, and the two value
// types that select the time formatter.
//
// FormatOptions::Default is what every caller formats with. The locale code
// overwrites it member by member on the game thread when the language
// changes, while loader tasks may be formatting with it. Each member is
// therefore an atomic word (relaxed: no order between members is needed),
// read and written as plain values:
//     qx::FormatOptions::Default.decimalPoint = L',';
// A text formatted during a language change may still mix the two
// languages' separators, never a torn or undefined value.

#include <atomic>
#include <cstdint>

namespace qx {

// One member: a 32-bit value that reads and writes as its plain type.
template <class T>
class FormatOption {
public:
    FormatOption(T value) : m_Value(value) {}
    FormatOption(const FormatOption& other) : m_Value(other.Get()) {}
    FormatOption& operator=(const FormatOption& other)
    {
        m_Value.store(other.Get(), std::memory_order_relaxed);
        return *this;
    }
    FormatOption& operator=(T value)
    {
        m_Value.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return Get(); }
    T Get() const { return m_Value.load(std::memory_order_relaxed); }

private:
    std::atomic<T> m_Value;
};

static_assert(sizeof(FormatOption<wchar_t>) == 4 && std::atomic<wchar_t>::is_always_lock_free,
              "a member is one lock-free 32-bit word");

struct FormatOptions {
    FormatOptions();

    // Six 32-bit members, in this order.
    FormatOption<wchar_t> decimalPoint;       // between integer and fraction digits of a float
    FormatOption<wchar_t> groupSeparator;     // between digit groups of a grouped number
    FormatOption<int32_t> groupSize;          // digits per group; 0 (or less) writes no groups
    FormatOption<wchar_t> hourSeparator;      // after the hours of a time
    FormatOption<wchar_t> minuteSeparator;    // after the minutes of a time
    FormatOption<wchar_t> fractionSeparator;  // between the seconds and their fraction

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
