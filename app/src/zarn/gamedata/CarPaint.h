#pragma once
// The paint of a car as the save keeps it: the colour as one ARGB word and
// the paint screen's hue (degrees 0-359), saturation and value (0-100),
// worked out in whole numbers so that a stored paint reads back exactly.

#include <cstdint>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"

namespace zarn {
namespace gamedata {

struct CarColorHSV {
    int hue;
    int saturation;
    int value;
};

// The saved ARGB word back into a colour (alpha, red, green, blue from the
// top byte down).
qx::Color CarColorFromARGB(uint32_t argb);

// Hue, saturation and value of a colour's red, green and blue bytes; alpha
// plays no part. A grey has hue 0 and saturation 0.
CarColorHSV ComputeCarColorHSV(const qx::Color& color);

// The car's record in the save root's "Cars" array, made when absent with
// the default colour, its hue, saturation and value, and no change yet.
// Null only when the database cannot grow.
qx::serialization::Object FindOrAddCarObject(qx::serialization::Database& database, const qx::String& carID,
                                             const qx::Color& defaultColor);

// The stored colour (transparent black when absent). A colour that differs
// from the default without the player having chosen it is put back to the
// default for later calls; this call still answers the stored one.
qx::Color GetCarColor(const qx::serialization::Object& car, const qx::Color& defaultColor);
// The player's colour; hue, saturation and value stay as they are.
void SetCarColor(const qx::serialization::Object& car, const qx::Color& color);
// The paint screen's values, 0 when absent, held to their ranges when a
// damaged save holds others.
CarColorHSV GetCarColorHSV(const qx::serialization::Object& car);
// Held to the same ranges (hue 360 stores as 0); the colour itself stays
// as it is.
void SetCarColorHSV(const qx::serialization::Object& car, int hue, int saturation, int value);

}  // namespace gamedata
}  // namespace zarn
