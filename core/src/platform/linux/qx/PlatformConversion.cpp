/*
 * Copies colours, rectangles and fonts between the engine's types and the platform's plain values.
 * Most conversions go field by field; a rectangle on its way to integers is range-checked first,
 * and a font is asked at run time whether it has a system font behind it. Inputs that cannot be
 * converted get a fixed fallback, so callers need no error path.
 */
#include "platform/linux/qx/PlatformConversion.h"

#include "platform/linux/qx/IPlatformFontSource.h"
#include "qx/IFont.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

const char* const kDefaultFontFamily = "Helvetica";
const float kDefaultFontSizePoints = 12.0f;

const double kOneOver255 = 1.0 / 255.0;

// Converting a float outside these bounds (or NaN) to int is undefined.
const double kAboveLargestInt = 2147483648.0;
const double kBelowSmallestInt = -2147483649.0;

bool TruncatesToInt(float value)
{
    // Widened because a float cannot hold the lower bound: -2147483649 would round to -2147483648
    // and shut out the smallest int. NaN fails both comparisons.
    const double v = value;
    return v > kBelowSmallestInt && v < kAboveLargestInt;
}

}  // namespace

const PlatformColorSpace& GetDeviceRGBColorSpace()
{
    // A function-local static: its initialisation is guarded, so the first
    // calls may come from any thread.
    static const PlatformColorSpace colorSpace = {PlatformColorSpace::kDeviceRGB, 3};
    return colorSpace;
}

PlatformColor ColorToCGColor(const Color& color)
{
    unsigned char a, r, g, b;
    color.GetARGB(a, r, g, b);
    PlatformColor out;
    out.colorSpace = &GetDeviceRGBColorSpace();
    // 255 gives 1.0 and 51 gives 0.2; the product is formed in double and narrowed once.
    out.red = static_cast<float>(r * kOneOver255);
    out.green = static_cast<float>(g * kOneOver255);
    out.blue = static_cast<float>(b * kOneOver255);
    out.alpha = static_cast<float>(a * kOneOver255);
    return out;
}

PlatformColor ColorToUIColor(const Color& color)
{
    return ColorToCGColor(color);
}

BaseRectangle<int> RectangleFromCGRect(const PlatformRect& rect)
{
    // All four are checked before any cast, so one bad value empties the whole rectangle.
    // Otherwise 10.9 becomes 10 and -3.7 becomes -3.
    if (!TruncatesToInt(rect.x) || !TruncatesToInt(rect.y) || !TruncatesToInt(rect.width) ||
        !TruncatesToInt(rect.height)) {
        QX_LOG(qx::log::warn) << "PlatformConversion: rectangle (" << rect.x << ", " << rect.y << ", " << rect.width
                              << ", " << rect.height << ") does not fit integers, using the empty rectangle\n";
        return BaseRectangle<int>();
    }
    return BaseRectangle<int>(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                              static_cast<int>(rect.height));
}

PlatformRect RectangleToCGRect(const BaseRectangle<int>& rect)
{
    PlatformRect out;
    // Exact up to 16777216 in magnitude; 16777217 comes out as 16777216.
    out.x = static_cast<float>(rect.x);
    out.y = static_cast<float>(rect.y);
    out.width = static_cast<float>(rect.width);
    out.height = static_cast<float>(rect.height);
    return out;
}

PlatformFont FontToUIFont(const boost::shared_ptr<IFont>& font)
{
    // The cast of a null pointer is null, so an empty font also reaches the fallback.
    if (const IPlatformFontSource* source = dynamic_cast<const IPlatformFontSource*>(font.get()))
        return source->GetPlatformFont();
    PlatformFont fallback;
    fallback.familyName = kDefaultFontFamily;
    fallback.pointSize = kDefaultFontSizePoints;
    return fallback;
}

}  // namespace qx
