#pragma once
// The Linux build's own stand-ins for the platform's colour, rectangle and
// font values, which the engine's values convert to where they cross into
// platform-facing code (PlatformConversion.h). Plain values: nothing here is
// reference counted or needs releasing.

#include <string>

namespace qx {

// A colour space. One device-RGB space is shared for the program's life
// (GetDeviceRGBColorSpace); colours point at it instead of owning one.
struct PlatformColorSpace {
    enum Model { kDeviceRGB, kDeviceGray };
    Model model;
    int componentCount;  // colour components, alpha not counted
};

// A colour of four components from 0 to 1 in a colour space.
struct PlatformColor {
    const PlatformColorSpace* colorSpace = nullptr;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

// Origin and size in points, as floats.
struct PlatformRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A system font chosen by family name (UTF-8) and size.
struct PlatformFont {
    std::string familyName;
    float pointSize = 0.0f;
};

}  // namespace qx
