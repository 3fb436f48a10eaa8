/*
 * Draws shapes, given as distance functions, into a buffer of RGBA bytes. Fill samples the
 * function at the pixel centres, turns the distance into coverage and passes covered pixels to
 * Blend, which composites them over the stored bytes. The functions in shapes build such distance
 * functions, and Inset and Border wrap one in another. The buffer stays top row first with
 * straight alpha throughout; row order and premultiplication change only in the copy that
 * GetBottomUpPremultipliedRGBA returns.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace samplecontent {

namespace {

constexpr float kPiF = 3.14159265358979f;

float Clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    const float length2 = dx * dx + dy * dy;
    // The position along the segment is clamped, so a point past either end measures to that end.
    // A segment of zero length takes t = 0, which avoids the division and gives the distance to a.
    const float t = length2 > 0.0f ? Clamp01(((px - ax) * dx + (py - ay) * dy) / length2) : 0.0f;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

// A negative size counts as 0 and gives an empty buffer. The byte count is computed from the
// members, so m_Bytes must stay declared after m_Width and m_Height.
Canvas::Canvas(int width, int height, const qx::Color& clear)
    : m_Width(std::max(0, width)), m_Height(std::max(0, height)),
      m_Bytes(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 4)
{
    unsigned char a, r, g, b;
    clear.GetARGB(a, r, g, b);
    for (size_t i = 0; i < m_Bytes.size(); i += 4) {
        m_Bytes[i] = r;
        m_Bytes[i + 1] = g;
        m_Bytes[i + 2] = b;
        m_Bytes[i + 3] = a;
    }
}

qx::Color ClearColour(const qx::Color& colour)
{
    unsigned char a, r, g, b;
    colour.GetARGB(a, r, g, b);
    return qx::Color(r, g, b, 0);
}

void Canvas::Fill(const Distance& shape, const qx::Color& colour)
{
    for (int y = 0; y < m_Height; ++y) {
        for (int x = 0; x < m_Width; ++x) {
            // Half a pixel either side of the edge: a pixel whose centre
            // lies on the edge is half covered.
            const float coverage = Clamp01(0.5f - shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            // A distance of -0.5 or less covers the pixel fully, 0.25 covers a quarter and 0.5 or
            // more nothing. Skipping uncovered pixels matters: Blend would give a transparent one
            // the new colour even at coverage 0.
            if (coverage > 0.0f)
                Blend(x, y, colour, coverage);
        }
    }
}

void Canvas::Blend(int x, int y, const qx::Color& colour, float coverage)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    unsigned char a, r, g, b;
    colour.GetARGB(a, r, g, b);
    uint8_t* p = &m_Bytes[(static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * 4];
    const float sa = Clamp01(coverage) * static_cast<float>(a) / 255.0f;
    const float da = static_cast<float>(p[3]) / 255.0f;
    // Half coverage of opaque white over opaque black gives sa 0.5 and oa 1, so the colour becomes
    // 127.5, rounded to 128. Over a transparent pixel oa is 0.5, the colour stays 255 and the
    // alpha becomes 128.
    const float oa = sa + da * (1.0f - sa);
    const uint8_t source[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        // Straight alpha: where nothing was drawn yet the colour is taken
        // whole, so transparent neighbours of an edge carry the edge's
        // colour.
        const float c = oa > 0.0f ? (static_cast<float>(source[i]) * sa +
                                     static_cast<float>(p[i]) * da * (1.0f - sa)) / oa
                                  : static_cast<float>(source[i]);
        p[i] = static_cast<uint8_t>(std::lround(std::min(255.0f, c)));
    }
    p[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
}

qx::Color Canvas::Get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return qx::Color::INVISIBLE;
    const uint8_t* p = &m_Bytes[(static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)) * 4];
    return qx::Color(p[0], p[1], p[2], p[3]);
}

// Overwrites the target's four bytes, alpha included, instead of blending. Bounds are tested pixel
// by pixel, so the area may reach past either canvas.
void Canvas::Copy(const Canvas& source, const qx::BaseRectangle<int>& area, int x, int y)
{
    for (int row = 0; row < area.height; ++row) {
        for (int column = 0; column < area.width; ++column) {
            const int sx = area.x + column;
            const int sy = area.y + row;
            const int dx = x + column;
            const int dy = y + row;
            if (sx < 0 || sy < 0 || sx >= source.m_Width || sy >= source.m_Height || dx < 0 || dy < 0 ||
                dx >= m_Width || dy >= m_Height)
                continue;
            const size_t from = (static_cast<size_t>(sy) * static_cast<size_t>(source.m_Width) + sx) * 4;
            const size_t to = (static_cast<size_t>(dy) * static_cast<size_t>(m_Width) + dx) * 4;
            std::copy(&source.m_Bytes[from], &source.m_Bytes[from] + 4, &m_Bytes[to]);
        }
    }
}

std::vector<uint8_t> Canvas::GetBottomUpPremultipliedRGBA() const
{
    std::vector<uint8_t> out(m_Bytes.size());
    const size_t rowBytes = static_cast<size_t>(m_Width) * 4;
    for (int y = 0; y < m_Height; ++y) {
        const uint8_t* from = &m_Bytes[static_cast<size_t>(y) * rowBytes];
        uint8_t* to = &out[static_cast<size_t>(m_Height - 1 - y) * rowBytes];
        for (size_t i = 0; i < rowBytes; i += 4) {
            const unsigned alpha = from[i + 3];
            // Adding 127 rounds to the nearest value: colour 101 at alpha 128 gives (12928 + 127)
            // / 255 = 51, where plain division would give 50.
            for (size_t c = 0; c < 3; ++c)
                to[i + c] = static_cast<uint8_t>((from[i + c] * alpha + 127u) / 255u);
            to[i + 3] = static_cast<uint8_t>(alpha);
        }
    }
    return out;
}

namespace shapes {

Canvas::Distance RoundedRectangle(float left, float top, float width, float height, float radius)
{
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    const float centreX = left + halfWidth;
    const float centreY = top + halfHeight;
    return [=](float x, float y) {
        // Distance to a box shrunk by the radius, less the radius.
        const float ex = std::fabs(x - centreX) - (halfWidth - radius);
        const float ey = std::fabs(y - centreY) - (halfHeight - radius);
        const float outside = std::hypot(std::max(ex, 0.0f), std::max(ey, 0.0f));
        // Takes over once the point is within the shrunk box, where outside is 0. At the centre of
        // a 20 by 10 rectangle with radius 3, ex is -7 and ey is -2, so the result is -2 - 3 = -5,
        // half the height.
        const float inside = std::min(std::max(ex, ey), 0.0f);
        return outside + inside - radius;
    };
}

Canvas::Distance Ring(float centreX, float centreY, float innerRadius, float outerRadius)
{
    return [=](float x, float y) {
        const float r = std::hypot(x - centreX, y - centreY);
        // The larger value wins, so a point must satisfy both circles. With radii 4 and 6, r = 5
        // gives -1, and the centre gives 4, outside the band.
        return std::max(r - outerRadius, innerRadius - r);
    };
}

Canvas::Distance Star(float centreX, float centreY, float innerRadius, float outerRadius, int points)
{
    std::vector<float> xs, ys;
    // Outer and inner corners alternate, so five points make ten corners, 36 degrees apart. Fewer
    // than three points are raised to three.
    const int corners = std::max(3, points) * 2;
    for (int i = 0; i < corners; ++i) {
        // From straight up, clockwise on the screen (y points down).
        const float angle = static_cast<float>(i) * kPiF / static_cast<float>(corners / 2);
        const float r = (i % 2 == 0) ? outerRadius : innerRadius;
        xs.push_back(centreX + r * std::sin(angle));
        ys.push_back(centreY - r * std::cos(angle));
    }
    return [xs, ys](float x, float y) {
        float nearest = 1e30f;
        bool inside = false;
        const size_t n = xs.size();
        // j trails i and starts at the last corner, so the closing edge is included. A horizontal
        // edge fails the first half of the crossing test, which keeps its zero height out of the
        // division.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            nearest = std::min(nearest, SegmentDistance(x, y, xs[j], ys[j], xs[i], ys[i]));
            // Even-odd crossing test along +x.
            if ((ys[i] > y) != (ys[j] > y) && x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i])
                inside = !inside;
        }
        return inside ? -nearest : nearest;
    };
}

Canvas::Distance Inset(const Canvas::Distance& shape, float inset)
{
    // Adding moves the zero line inward: at inset 2, a distance of -3 becomes -1 and one of -1
    // becomes 1, outside.
    return [shape, inset](float x, float y) { return shape(x, y) + inset; };
}

Canvas::Distance Border(const Canvas::Distance& shape, float width)
{
    return [shape, width](float x, float y) {
        const float d = shape(x, y);
        // With width 2, a distance of -1 stays -1, within the band, while -5 gives 3, past its
        // inner edge.
        return std::max(d, -(d + width));
    };
}

}  // namespace shapes
}  // namespace samplecontent
