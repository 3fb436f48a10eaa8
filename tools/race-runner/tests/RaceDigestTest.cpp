/*
 * Checks which inputs must give equal race digests and which must not. Bytes feed a 64-bit FNV-1a
 * hash directly, integers go in as eight bytes, and reals are first reduced to steps of 0.0001.
 * Digests depend on everything added before, so each comparison starts from fresh ones.
 */
#include "RaceDigest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace racerunner {
namespace {

TEST(RaceDigestTest, IsFnv1aOverTheBytesGiven)
{
    // The published FNV-1a 64 values of "" and "a".
    EXPECT_EQ(RaceDigest().Get(), 0xcbf29ce484222325ull);
    RaceDigest a;
    a.AddByte('a');
    EXPECT_EQ(a.Get(), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(a.GetHex(), "af63dc4c8601ec8c");
}

TEST(RaceDigestTest, IntegersGoInLittleEndianWhateverTheHost)
{
    // The four high zero bytes count: FNV-1a multiplies after each byte, even a zero, so hashing
    // only 04 03 02 01 would give another digest.
    RaceDigest bytes;
    for (const uint8_t b : {0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00})
        bytes.AddByte(b);
    RaceDigest value;
    value.AddInt(0x01020304);
    EXPECT_EQ(value.Get(), bytes.Get());
}

struct QuantisedCase {
    const char* name;
    double a;
    double b;
    bool same;
};

void PrintTo(const QuantisedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RaceDigestQuantised : public ::testing::TestWithParam<QuantisedCase> {};

TEST_P(RaceDigestQuantised, ValuesInOneTenthOfAMillimetreDigestAlike)
{
    const QuantisedCase& c = GetParam();
    RaceDigest a, b;
    a.AddQuantised(c.a);
    b.AddQuantised(c.b);
    EXPECT_EQ(a.Get() == b.Get(), c.same);
}

// NaN compares unequal even to itself, so its cases can only be judged through the digests.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// 1.00001 and 1.00004 are 10000.1 and 10000.4 steps, both step 10000, while 1.0001 is step 10001.
// Rounding down would fail TinyNegativeAndZero, as -0.1 steps would become -1. In steps, 1e300
// exceeds any 64-bit integer, so it must share infinity's digest.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaceDigestQuantised,
    ::testing::Values(QuantisedCase{"BelowHalfAQuantumApart", 1.00001, 1.00004, true},
                      QuantisedCase{"OneQuantumApart", 1.0, 1.0001, false},
                      QuantisedCase{"PlusAndMinusZero", 0.0, -0.0, true},
                      QuantisedCase{"TinyNegativeAndZero", -0.00001, 0.0, true},
                      QuantisedCase{"SignMatters", 0.5, -0.5, false},
                      QuantisedCase{"NaNIsItself", kNaN, kNaN, true},
                      QuantisedCase{"NaNIsNotZero", kNaN, 0.0, false},
                      QuantisedCase{"NaNIsNotAnInfinity", kNaN, -kInfinity, false},
                      QuantisedCase{"EachInfinityItsOwn", kInfinity, -kInfinity, false},
                      QuantisedCase{"PastTheRangeReadsAsInfinity", 1e300, kInfinity, true},
                      QuantisedCase{"FarBelowReadsAsMinusInfinity", -1e300, -kInfinity, true}),
    [](const ::testing::TestParamInfo<QuantisedCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace racerunner
