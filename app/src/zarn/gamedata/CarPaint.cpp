/*
 * Keeps a car's paint in its record of the save's "Cars" array: one ARGB word, a separate hue,
 * saturation and value, and a flag for a changed colour. The word and the three numbers have their
 * own setters and neither setter updates the other; they are derived from one colour only when
 * FindOrAddCarObject makes a new record. That function supplies the record which the getters and
 * setters then work on.
 */
#include "zarn/gamedata/CarPaint.h"

#include <algorithm>

#include "zarn/gamedata/SaveRecords.h"

namespace zarn {
namespace gamedata {

namespace {

const qx::String kCarsKey = L"Cars";
const qx::String kCarIDKey = L"CarID";
const qx::String kColorKey = L"CarColor";
const qx::String kHueKey = L"CarColorHue";
const qx::String kSaturationKey = L"CarColorSat";
const qx::String kValueKey = L"CarColorValue";
const qx::String kChangedKey = L"CarHasChangedColor";

int Bounded(int value, int most)
{
    return std::min(std::max(value, 0), most);
}

}  // namespace

qx::Color CarColorFromARGB(uint32_t argb)
{
    // Each cast keeps the low 8 bits of the shifted word: 0x80FF4020 gives red 0xFF, green 0x40,
    // blue 0x20 and alpha 0x80.
    return qx::Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                     static_cast<uint8_t>(argb >> 24));
}

CarColorHSV ComputeCarColorHSV(const qx::Color& color)
{
    unsigned char alpha = 0, red = 0, green = 0, blue = 0;
    color.GetARGB(alpha, red, green, blue);
    const int r = red, g = green, b = blue;
    const int most = std::max(r, std::max(g, b));
    const int least = std::min(r, std::min(g, b));
    const int d = most - least;

    // The value is a truncated percentage: a largest channel of 128 gives 12800 / 255 = 50.
    CarColorHSV hsv = {0, 0, (100 * most) / 255};
    // A grey leaves here, which protects both divisions below: d is not 0 after this, and neither
    // is most, since black has d 0 as well.
    if (d == 0)
        return hsv;
    // The offsets are whole turns (plus a third or two thirds of one for the
    // green and blue sextants) so that the integer division never sees a
    // negative dividend and truncation matches flooring.
    int hue = 0;
    // Red wins a tie, then green. Pink (255, 0, 128) has g - b = -128 and d = 255, so the dividend
    // is 92160 * 255 - 7680, the quotient 92129 and the hue 92129 % 360 = 329.
    if (r == most)
        hue = (60 * (g - b) + (g < b ? 92160 * d : 0)) / d;
    else if (g == most)
        hue = (30720 * d + 60 * (b - r)) / d;
    else
        hue = (61440 * d + 60 * (r - g)) / d;
    hsv.hue = hue % 360;
    // Truncating the subtracted share rounds saturation up: most 200 and least 99 give 100 - 49 =
    // 51, where the exact figure is 50.5.
    hsv.saturation = 100 - (100 * least) / most;
    return hsv;
}

qx::serialization::Object FindOrAddCarObject(qx::serialization::Database& database, const qx::String& carID,
                                             const qx::Color& defaultColor)
{
    // An existing record comes back untouched; defaultColor matters only to a new one.
    const qx::serialization::Object found = FindSaveRecord(database, kCarsKey, kCarIDKey, carID);
    if (!found.IsNull())
        return found;
    const qx::serialization::Object car = database.CreateObject();
    car.Set(kCarIDKey, carID);
    car.Set(kColorKey, static_cast<unsigned int>(defaultColor.GetARGB()));
    car.Set(kChangedKey, false);
    const CarColorHSV hsv = ComputeCarColorHSV(defaultColor);
    SetCarColorHSV(car, hsv.hue, hsv.saturation, hsv.value);
    // The record is complete before it joins the array. If the append fails, the caller gets a
    // null object rather than a record the save does not hold.
    return AppendSaveRecord(database, kCarsKey, car) ? car : qx::serialization::Object();
}

qx::Color GetCarColor(const qx::serialization::Object& car, const qx::Color& defaultColor)
{
    const qx::Color stored = CarColorFromARGB(car.Get<unsigned int>(kColorKey, 0u));
    // Setting the flag along with the default ends the correction: later calls return what is
    // stored, even if they pass another default.
    if (!car.IsNull() && !car.Get<bool>(kChangedKey, false) && stored.GetARGB() != defaultColor.GetARGB()) {
        car.Set(kColorKey, static_cast<unsigned int>(defaultColor.GetARGB()));
        car.Set(kChangedKey, true);
    }
    return stored;
}

void SetCarColor(const qx::serialization::Object& car, const qx::Color& color)
{
    car.Set(kColorKey, static_cast<unsigned int>(color.GetARGB()));
    car.Set(kChangedKey, true);
}

CarColorHSV GetCarColorHSV(const qx::serialization::Object& car)
{
    CarColorHSV hsv = {Bounded(car.Get<int>(kHueKey, 0), 359), Bounded(car.Get<int>(kSaturationKey, 0), 100),
                       Bounded(car.Get<int>(kValueKey, 0), 100)};
    return hsv;
}

void SetCarColorHSV(const qx::serialization::Object& car, int hue, int saturation, int value)
{
    // Held to the ranges the reads give, so the save never keeps what it
    // cannot read back; the paint screen's hue 360 is its 0.
    car.Set(kHueKey, hue == 360 ? 0 : Bounded(hue, 359));
    car.Set(kSaturationKey, Bounded(saturation, 100));
    car.Set(kValueKey, Bounded(value, 100));
}

}  // namespace gamedata
}  // namespace zarn
