#pragma once
// One corner of a layout entity, placed relative to the rectangle (the
// area) that the layout is laid out in. A position is
//     area origin + offset + area size * (anchor + run-time anchor offset)
// truncated toward zero to whole units: an entity anchored at (1, 0) with
// a negative x keeps its distance from the right edge at any area width,
// and sliding anchorOffsetX from 0 to 1 moves it one area width.

#include <cmath>

namespace qx {
namespace layout {

struct Vertex {
    float x = 0.0f;              // offset in area units ("x")
    float y = 0.0f;              // offset in area units ("y")
    float anchorX = 0.0f;        // fraction of the area width ("anchorx")
    float anchorY = 0.0f;        // fraction of the area height ("anchory")
    float anchorOffsetX = 0.0f;  // run-time, fraction of the area width
    float anchorOffsetY = 0.0f;  // run-time, fraction of the area height

    // std::trunc rather than a cast to int: a huge or NaN area must not
    // make the conversion undefined.
    float GetX(float areaX, float areaWidth) const
    {
        return std::trunc(areaX + x + areaWidth * (anchorX + anchorOffsetX));
    }
    float GetY(float areaY, float areaHeight) const
    {
        return std::trunc(areaY + y + areaHeight * (anchorY + anchorOffsetY));
    }
};

}  // namespace layout
}  // namespace qx
