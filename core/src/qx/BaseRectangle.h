#pragma once
// An axis-aligned rectangle: origin and size, over int (pixels, points of
// layouts and widgets) or float (clip regions, layout areas). The four
// fields stay public and in this order: databases bind their "Rectangle"
// struct to this layout field by field.

namespace qx {

template <typename T>
struct BaseRectangle {
    T x;
    T y;
    T width;
    T height;

    constexpr BaseRectangle() : x(0), y(0), width(0), height(0) {}
    constexpr BaseRectangle(T x_, T y_, T width_, T height_) : x(x_), y(y_), width(width_), height(height_) {}

    constexpr bool operator==(const BaseRectangle& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const BaseRectangle& o) const { return !(*this == o); }
};

}  // namespace qx
