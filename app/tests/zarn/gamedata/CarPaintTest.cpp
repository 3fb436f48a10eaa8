#include "zarn/gamedata/CarPaint.h"

#include <gtest/gtest.h>

namespace {

using zarn::gamedata::CarColorFromARGB;
using zarn::gamedata::CarColorHSV;
using zarn::gamedata::ComputeCarColorHSV;

struct PaintCase {
    const char* name;
    qx::Color color;
    CarColorHSV hsv;
};

const PaintCase kPaintCases[] = {
    {"Black", qx::Color(0, 0, 0, 255), {0, 0, 0}},
    {"Grey", qx::Color(128, 128, 128, 255), {0, 0, 50}},
    {"White", qx::Color(255, 255, 255, 0), {0, 0, 100}},
    {"Red", qx::Color(255, 0, 0, 255), {0, 100, 100}},
    {"Green", qx::Color(0, 255, 0, 255), {120, 100, 100}},
    {"Blue", qx::Color(0, 0, 255, 255), {240, 100, 100}},
    {"Yellow", qx::Color(255, 255, 0, 255), {60, 100, 100}},
    {"Cyan", qx::Color(0, 255, 255, 255), {180, 100, 100}},
    // Red highest with blue above green: the hue wraps below 360, and
    // truncation gives 329 where rounding would give 330.
    {"Rose", qx::Color(255, 0, 128, 255), {329, 100, 100}},
    {"Magenta", qx::Color(255, 0, 255, 255), {300, 100, 100}},
    // Truncating divisions: 60*(100-50)/200 = 15, 100 - 100*50/250 = 80.
    {"DarkOrange", qx::Color(250, 100, 50, 255), {15, 80, 98}},
    {"Navy", qx::Color(10, 20, 90, 255), {232, 89, 35}},
};

TEST(CarPaintTest, HueSaturationValueInWholeNumbers) {
    for (const PaintCase& c : kPaintCases) {
        const CarColorHSV hsv = ComputeCarColorHSV(c.color);
        EXPECT_EQ(c.hsv.hue, hsv.hue) << c.name;
        EXPECT_EQ(c.hsv.saturation, hsv.saturation) << c.name;
        EXPECT_EQ(c.hsv.value, hsv.value) << c.name;
    }
}

TEST(CarPaintTest, SavedWordRoundTripsWithRedAndBlueInPlace) {
    const qx::Color paint(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(0x78123456u, paint.GetARGB());
    EXPECT_EQ(paint, CarColorFromARGB(paint.GetARGB()));
    EXPECT_EQ(qx::Color(0xFF, 0, 0, 0xFF), CarColorFromARGB(0xFFFF0000u));
    EXPECT_EQ(qx::Color(), CarColorFromARGB(0u));
}

}  // namespace
