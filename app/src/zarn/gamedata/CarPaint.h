#pragma once
// The paint of a car as the save keeps it: the colour as one ARGB word and
// the paint screen's hue (degrees 0-359), saturation and value (0-100),
// worked out in whole numbers so that a stored paint reads back exactly.

#include <cstdint>

#include "qx/Color.h"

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

}  // namespace gamedata
}  // namespace zarn
