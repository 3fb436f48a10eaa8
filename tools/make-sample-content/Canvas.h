#pragma once
// An RGBA image of 8-bit straight-alpha pixels, top row first, that the
// sample content draws its shapes into. Shapes are given by signed
// distance (negative inside, in pixels) and drawn with one pixel of
// coverage ramp along the edge, so they come out smooth without any
// supersampling.

#include <cstdint>
#include <functional>
#include <vector>

#include "qx/BaseRectangle.h"
#include "qx/Color.h"

namespace samplecontent {

class Canvas {
public:
    // Distance from a pixel centre (x, y) to the shape's edge.
    using Distance = std::function<float(float x, float y)>;

    // Fully transparent, every pixel carrying the colour's red, green and
    // blue, so that linear filtering at an edge does not bleed in black.
    Canvas(int width, int height, const qx::Color& clear = qx::Color::INVISIBLE);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

    // Covers the shape with the colour, over what is already there.
    void Fill(const Distance& shape, const qx::Color& colour);
    // Source-over of one pixel.
    void Blend(int x, int y, const qx::Color& colour, float coverage);

    qx::Color Get(int x, int y) const;

    // Copies the area of the source to (x, y) of this canvas, pixel for
    // pixel; parts outside either canvas are left out.
    void Copy(const Canvas& source, const qx::BaseRectangle<int>& area, int x, int y);

    // The pixels as RGBA bytes with the bottom row first (the row order of
    // the engine's images), each colour multiplied by its alpha: the sprite
    // renderer draws images with premultiplied-alpha blending.
    std::vector<uint8_t> GetBottomUpPremultipliedRGBA() const;

private:
    int m_Width;
    int m_Height;
    // Four bytes a pixel, red first, top row first.
    std::vector<uint8_t> m_Bytes;
};

// The colour at alpha 0: what the transparent pixels around a shape carry,
// so that linear filtering at the edge fades the colour out instead of
// darkening it.
qx::Color ClearColour(const qx::Color& colour);

// Signed distances of the sample shapes, in pixels of the canvas.
namespace shapes {

// A rectangle with rounded corners of the given radius.
Canvas::Distance RoundedRectangle(float left, float top, float width, float height, float radius);
// The band between two circles about one centre.
Canvas::Distance Ring(float centreX, float centreY, float innerRadius, float outerRadius);
// A star of `points` points, the first pointing straight up.
Canvas::Distance Star(float centreX, float centreY, float innerRadius, float outerRadius, int points);
// The part of `shape` deeper inside than `inset`.
Canvas::Distance Inset(const Canvas::Distance& shape, float inset);
// The band of `shape` within `width` of its edge: what Inset leaves out.
Canvas::Distance Border(const Canvas::Distance& shape, float width);

}  // namespace shapes
}  // namespace samplecontent
