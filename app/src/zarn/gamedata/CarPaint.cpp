#include "zarn/gamedata/CarPaint.h"

#include <algorithm>

namespace zarn {
namespace gamedata {

qx::Color CarColorFromARGB(uint32_t argb)
{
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

    CarColorHSV hsv = {0, 0, (100 * most) / 255};
    if (d == 0)
        return hsv;
    // The offsets are whole turns (plus a third or two thirds of one for the
    // green and blue sextants) so that the integer division never sees a
    // negative dividend and truncation matches flooring.
    int hue = 0;
    if (r == most)
        hue = (60 * (g - b) + (g < b ? 92160 * d : 0)) / d;
    else if (g == most)
        hue = (30720 * d + 60 * (b - r)) / d;
    else
        hue = (61440 * d + 60 * (r - g)) / d;
    hsv.hue = hue % 360;
    hsv.saturation = 100 - (100 * least) / most;
    return hsv;
}

}  // namespace gamedata
}  // namespace zarn
