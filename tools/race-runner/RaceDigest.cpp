/*
 * Reduces integers and reals to bytes for the running hash: AddQuantised turns a real into one
 * integer, and AddInt feeds that integer's eight bytes, lowest first, to AddByte.
 */
#include "RaceDigest.h"

#include <cmath>
#include <cstdio>

namespace racerunner {

namespace {

// Far from any quantised value a race reaches (1e14 quanta is 1e10 m).
constexpr int64_t kNaNMarker = INT64_MIN;
constexpr int64_t kPlusInfinityMarker = INT64_MAX;
constexpr int64_t kMinusInfinityMarker = INT64_MIN + 1;
// Kept below INT64_MAX (about 9.22e18) so that the cast to int64_t is always defined. At 10000
// quanta per metre, 9e14 m and beyond shares the infinity marker.
constexpr double kLargestQuantised = 9.0e18;

}  // namespace

void RaceDigest::AddInt(int64_t value)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        AddByte(static_cast<uint8_t>(bits >> (8 * i)));
}

void RaceDigest::AddQuantised(double value, double quantaPerUnit)
{
    if (std::isnan(value)) {
        AddInt(kNaNMarker);
        return;
    }
    const double scaled = std::round(value * quantaPerUnit);
    if (scaled >= kLargestQuantised) {
        AddInt(kPlusInfinityMarker);
        return;
    }
    if (scaled <= -kLargestQuantised) {
        AddInt(kMinusInfinityMarker);
        return;
    }
    // +0 and -0 are one quantum.
    AddInt(static_cast<int64_t>(scaled) + 0);
}

std::string RaceDigest::GetHex() const
{
    // Sixteen digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(m_Hash));
    return text;
}

}  // namespace racerunner
