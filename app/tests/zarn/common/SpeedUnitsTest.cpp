/*
 * Tests the speed conversions that turn metres per second or miles per hour into a whole number of
 * km/h or mph. One table drives both conversions with the same input speed, so a row holds two
 * unrelated expected results. A sweep then compares the km/h result with double-precision
 * arithmetic, and a last test fixes the text IDs of the two units.
 */
#include "zarn/common/SpeedUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace zarn {
namespace {

struct UnitCase {
    const char* name;
    bool kph;
    float speed;
    int32_t fromMetres;  // MetersPerSecToUnit
    int32_t fromMph;     // MphToUnit
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failure
// shows the row's name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const UnitCase& c)
{
    return out << c.name;
}

// C++ leaves the cast of NaN or an out-of-range float to int32_t undefined, so the rows built on
// these values require explicit handling.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const UnitCase kUnitCases[] = {
    {"kph_one", true, 1.0f, 3, 1},
    {"kph_twenty", true, 20.0f, 72, 32},
    {"mph_twenty", false, 20.0f, 44, 20},  // 20 × 2.23693 = 44.74
    {"kph_mph_hundred", true, 100.0f, 360, 160},
    {"mph_hundred", false, 100.0f, 223, 100},
    // The speedometer: 20 m/s backwards over the speed scale 0.79.
    {"speedometer_kph", true, 20.0f / 0.79f, 91, 40},
    {"speedometer_mph", false, 20.0f / 0.79f, 56, 25},
    {"cut_toward_zero_below_one", true, 0.2f, 0, 0},
    {"negative_cut_toward_zero", true, -10.0f, -36, -16},
    {"negative_small", false, -0.3f, 0, 0},
    {"nan_shows_zero", true, kNaN, 0, 0},
    {"infinity_saturates", true, kInf, INT32_MAX, INT32_MAX},
    {"minus_infinity_saturates", false, -kInf, INT32_MIN, INT32_MIN},
    {"huge_saturates", true, 3.0e9f, INT32_MAX, INT32_MAX},
    {"huge_negative_saturates", false, -3.0e9f, INT32_MIN, INT32_MIN},
};

class SpeedUnitsTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(SpeedUnitsTest, ConvertInSinglePrecisionAndCutTowardZero)
{
    const UnitCase& c = GetParam();
    EXPECT_EQ(c.fromMetres, SpeedUnits::MetersPerSecToUnit(c.speed, c.kph));
    EXPECT_EQ(c.fromMph, SpeedUnits::MphToUnit(c.speed, c.kph));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedUnitsTest, ::testing::ValuesIn(kUnitCases),
                         [](const ::testing::TestParamInfo<UnitCase>& param) { return std::string(param.param.name); });

TEST(SpeedUnitsTest, WholeKilometresPerHourComeOutWholeForEveryQuarterMetrePerSecond)
{
    // 3.6 in single precision lies just below 3.6, yet never far enough to
    // pull a whole product below its number: 0 to 250 m/s in quarters.
    for (int quarter = 0; quarter <= 1000; ++quarter) {
        const float speed = 0.25f * static_cast<float>(quarter);
        // The small term keeps a product that rounds just below a whole number from being floored
        // one too low. 2.5 m/s gives 9, and 1.25 m/s gives 4.5, floored to 4.
        const int32_t exact = static_cast<int32_t>(std::floor(static_cast<double>(speed) * 3.6 + 1e-9));
        ASSERT_EQ(exact, SpeedUnits::MetersPerSecToUnit(speed, true)) << speed << " m/s";
    }
}

TEST(SpeedUnitsTest, NamesTheUnitTexts)
{
    EXPECT_EQ(std::wstring(L"UI_KPH"), SpeedUnits::GetUnitsStringID(true));
    EXPECT_EQ(std::wstring(L"UI_MPH"), SpeedUnits::GetUnitsStringID(false));
}

}  // namespace
}  // namespace zarn
