#pragma once
// One idiom for refusing bad input where it enters: when the condition
// holds, the guard writes one line to a log channel and returns from the
// function it stands in. Every refusal then reads the same way in the log:
// the function (__func__), what failed, and an optional message.
//
//     bool KeyframeSequence::SetValidRange(int first, int last)
//     {
//         QX_FAIL_COND_V(first < 0, qx::log::warn, false, "first keyframe " << first);
//         ...
//     }
//     void Fog::SetDensity(float density)
//     {
//         QX_FAIL_NOT_FINITE(qx::log::warn, density);
//         m_Density = density;
//     }
//
// write, when they refuse:
//     SetValidRange: refused, first < 0: first keyframe -1
//     SetDensity: refused, not finite: density = nan
//
// QX_FAIL_COND returns nothing, QX_FAIL_COND_V returns retval. The message
// is one stream expression, as after QX_LOG (parenthesise a conditional in
// it), and is formatted only when the guard refuses. QX_FAIL_NOT_FINITE(_V)
// takes one or more float arguments and refuses when any of them is NaN or
// an infinity, naming them all with their values; for a run of floats in
// memory, write QX_FAIL_COND(!qx::IsFinite(values, count), ...).
//
// A disabled channel gets no line, but the guard returns all the same. Each
// macro is one statement, safe in an unbraced if/else. Inside a lambda
// __func__ is "operator()": guard in the function itself.

#include <cmath>
#include <ostream>

#include "qx/log/LogBuffer.h"

namespace qx {

// True for a number other than NaN and the two infinities.
inline bool IsFinite(float value)
{
    return std::isfinite(value);
}

// True when every argument is finite.
template <class... Floats>
bool IsFinite(float first, float second, Floats... rest)
{
    return IsFinite(first) && IsFinite(second, rest...);
}

// True when the count floats at values are all finite (nothing to check
// for a count below 1).
inline bool IsFinite(const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

namespace log {

// The line of QX_FAIL_NOT_FINITE: "names = value, value, ...".
template <class... Floats>
void InternalLogNotFinite(LogBuffer& channel, const char* function, const char* names, Floats... values)
{
    if (!channel.IsEnabled())
        return;
    LogLine line(channel);
    std::ostream& out = line.Stream();
    out << function << ": refused, not finite: " << names << " =";
    const char* separator = " ";
    ((out << separator << values, separator = ", "), ...);
    out << "\n";
}

}  // namespace log
}  // namespace qx

#define QX_FAIL_COND(cond, channel, ...)                                                               \
    do {                                                                                               \
        if (cond) {                                                                                    \
            QX_LOG(channel) << __func__ << ": refused, " << #cond __VA_OPT__(<< ": " << __VA_ARGS__) \
                            << "\n";                                                                   \
            return;                                                                                    \
        }                                                                                              \
    } while (false)

#define QX_FAIL_COND_V(cond, channel, retval, ...)                                                     \
    do {                                                                                               \
        if (cond) {                                                                                    \
            QX_LOG(channel) << __func__ << ": refused, " << #cond __VA_OPT__(<< ": " << __VA_ARGS__) \
                            << "\n";                                                                   \
            return retval;                                                                             \
        }                                                                                              \
    } while (false)

#define QX_FAIL_NOT_FINITE(channel, ...)                                                    \
    do {                                                                                    \
        if (!::qx::IsFinite(__VA_ARGS__)) {                                                 \
            ::qx::log::InternalLogNotFinite(channel, __func__, #__VA_ARGS__, __VA_ARGS__); \
            return;                                                                         \
        }                                                                                   \
    } while (false)

#define QX_FAIL_NOT_FINITE_V(channel, retval, ...)                                          \
    do {                                                                                    \
        if (!::qx::IsFinite(__VA_ARGS__)) {                                                 \
            ::qx::log::InternalLogNotFinite(channel, __func__, #__VA_ARGS__, __VA_ARGS__); \
            return retval;                                                                  \
        }                                                                                   \
    } while (false)
