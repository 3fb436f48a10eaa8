/*
 * Checks car paint as kept in a save: a colour packed in one ARGB word, a flag telling whether the
 * player chose it, and separate hue, saturation and value numbers. FindOrAddCarObject makes the
 * car's record on first use, and the getters and setters then work on that record. Reading a
 * colour can also write, since an unchosen colour gives way to the default after one read.
 */
#include "zarn/gamedata/CarPaint.h"

#include <gtest/gtest.h>

#include "qx/serialization/Array.h"

namespace {

using zarn::gamedata::CarColorFromARGB;
using zarn::gamedata::CarColorHSV;
using zarn::gamedata::ComputeCarColorHSV;
using zarn::gamedata::FindOrAddCarObject;
using zarn::gamedata::GetCarColor;
using zarn::gamedata::GetCarColorHSV;
using zarn::gamedata::SetCarColor;
using zarn::gamedata::SetCarColorHSV;
namespace sb = qx::serialization;

const qx::String kCar = L"car_r05_racer_description";
const qx::Color kDefault(0, 0, 255, 255);

struct PaintCase {
    const char* name;
    qx::Color color;
    CarColorHSV hsv;
};

// Each part truncates at its own point. Navy has highest 90 and lowest 10: hue 240 - 60*10/80 =
// 232.5 gives 232, saturation 100 - 100*10/90 takes off 11 and gives 89, value 100*90/255 gives
// 35. White has alpha 0 to show that alpha plays no part.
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
    // Four different bytes, so that any two channels swapped in the word would show: alpha is on
    // top, then red, green and blue.
    const qx::Color paint(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(0x78123456u, paint.GetARGB());
    EXPECT_EQ(paint, CarColorFromARGB(paint.GetARGB()));
    EXPECT_EQ(qx::Color(0xFF, 0, 0, 0xFF), CarColorFromARGB(0xFFFF0000u));
    EXPECT_EQ(qx::Color(), CarColorFromARGB(0u));
}

TEST(CarPaintTest, FirstLookUpStoresTheDefaultPaint) {
    sb::Database database;
    const sb::Object car = FindOrAddCarObject(database, kCar, kDefault);
    ASSERT_FALSE(car.IsNull());
    EXPECT_EQ(kDefault, GetCarColor(car, kDefault));
    EXPECT_EQ(0xFF0000FFu, car.Get<unsigned int>(L"CarColor"));
    // The fallback is true, so this passes only if the flag was really stored as false.
    EXPECT_FALSE(car.Get<bool>(L"CarHasChangedColor", true));
    const CarColorHSV hsv = GetCarColorHSV(car);
    EXPECT_EQ(240, hsv.hue);
    EXPECT_EQ(100, hsv.saturation);
    EXPECT_EQ(100, hsv.value);

    // A second look-up must return the same record and leave the array at one entry.
    EXPECT_EQ(car, FindOrAddCarObject(database, kCar, kDefault));
    EXPECT_EQ(1, database.GetRoot().Get<sb::Array>(L"Cars").Size());
}

TEST(CarPaintTest, ChosenColourStaysWhileAnUnchosenOneFallsBackToTheDefault) {
    sb::Database database;
    const sb::Object chosen = FindOrAddCarObject(database, kCar, kDefault);
    const qx::Color green(0, 200, 0, 255);
    SetCarColor(chosen, green);
    // Read twice on purpose: the first read would return the stored colour even if it were not
    // marked as chosen, and only the second would show the default.
    EXPECT_EQ(green, GetCarColor(chosen, kDefault));
    EXPECT_EQ(green, GetCarColor(chosen, kDefault));

    // Stored but never chosen (the default changed since): answered once,
    // then replaced by the default.
    const sb::Object stale = FindOrAddCarObject(database, L"car_c01_cop_description", kDefault);
    // Written straight into the record, past SetCarColor, so the flag stays false and the colour
    // counts as not chosen.
    stale.Set(qx::String(L"CarColor"), green.GetARGB());
    EXPECT_EQ(green, GetCarColor(stale, kDefault));
    EXPECT_EQ(kDefault, GetCarColor(stale, kDefault));
}

TEST(CarPaintTest, SavedHueSaturationValueAreHeldToTheirRanges) {
    struct HsvCase {
        const char* name;
        int stored[3];
        CarColorHSV read;
    };
    // Hue is held to 0..359 and the other two to 0..100. A hue of 720 becomes 359, not 0, because
    // values above the range are cut off and not wrapped.
    const HsvCase cases[] = {
        {"InRange", {359, 100, 0}, {359, 100, 0}},
        {"TooLarge", {720, 101, 5000}, {359, 100, 100}},
        {"Negative", {-1, -50, -100}, {0, 0, 0}},
    };
    sb::Database database;
    const sb::Object car = FindOrAddCarObject(database, kCar, kDefault);
    for (const HsvCase& c : cases) {
        SetCarColorHSV(car, c.stored[0], c.stored[1], c.stored[2]);
        const CarColorHSV hsv = GetCarColorHSV(car);
        EXPECT_EQ(c.read.hue, hsv.hue) << c.name;
        EXPECT_EQ(c.read.saturation, hsv.saturation) << c.name;
        EXPECT_EQ(c.read.value, hsv.value) << c.name;
    }
    // Setting the paint screen's values leaves the colour alone.
    EXPECT_EQ(kDefault, GetCarColor(car, kDefault));
    EXPECT_FALSE(car.Get<bool>(L"CarHasChangedColor", true));
}

TEST(CarPaintTest, StoredHueSaturationValueAreHeldToo) {
    struct StoreCase {
        const char* name;
        int given[3];
        int stored[3];
    };
    // Exactly 360 is the exception: it is stored as 0, the same hue, while 9999 is cut to 359.
    const StoreCase cases[] = {
        {"InRange", {120, 10, 40}, {120, 10, 40}},
        {"FullTurnIsZero", {360, 100, 100}, {0, 100, 100}},
        {"HostileValues", {9999, -5, 101}, {359, 0, 100}},
    };
    sb::Database database;
    const sb::Object car = FindOrAddCarObject(database, kCar, kDefault);
    for (const StoreCase& c : cases) {
        SetCarColorHSV(car, c.given[0], c.given[1], c.given[2]);
        // The fallback -1 lies outside each range, so a field that was never written fails the
        // check.
        EXPECT_EQ(c.stored[0], car.Get<int>(L"CarColorHue", -1)) << c.name;
        EXPECT_EQ(c.stored[1], car.Get<int>(L"CarColorSat", -1)) << c.name;
        EXPECT_EQ(c.stored[2], car.Get<int>(L"CarColorValue", -1)) << c.name;
    }
    // A damaged record, written past the store: the read still holds it.
    car.Set(L"CarColorHue", 9999);
    car.Set(L"CarColorSat", -5);
    const CarColorHSV hsv = GetCarColorHSV(car);
    EXPECT_EQ(359, hsv.hue);
    EXPECT_EQ(0, hsv.saturation);
}

}  // namespace
