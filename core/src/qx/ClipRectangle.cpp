/*
 * Cuts a quad to an axis-aligned rectangle, with a shortcut that passes a quad lying wholly inside
 * straight to the sink. Other quads are copied into a fixed-size scratch list, go through four
 * edge passes that alternate between two lists, and leave as a fan. The lists belong to the
 * object, so a sink must not call back into the same rectangle.
 */
#include "qx/ClipRectangle.h"

#include <cmath>

#include "qx/log/Guard.h"

namespace qx {

ClipRectangle::ClipRectangle(const BaseRectangle<float>& rect) : m_Rect(rect)
{
    // The sums are tested as well, since two finite values such as 3e38 and 3e38 add up to
    // infinity in a float.
    if (!IsFinite(rect.x, rect.y, rect.width, rect.height) || !std::isfinite(rect.x + rect.width) ||
        !std::isfinite(rect.y + rect.height)) {
        QX_LOG(clip::warn) << "ClipRectangle: the rectangle (" << rect.x << ", " << rect.y << ", " << rect.width
                           << ", " << rect.height << ") is not finite; it clips everything away\n";
    }
}

void ClipRectangle::Clip(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                         const float* texCoords1, SpriteGraphics& graphics)
{
    ClipTo(positions, texCoords0, texCoords1, clip::RendererSink{&graphics});
}

void ClipRectangle::ClipTo(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                           const float* texCoords1, const ClipQuadSink& sink)
{
    QX_FAIL_COND(!positions || !texCoords0, clip::warn);
    QX_FAIL_COND(!clip::CornersFinite(positions), clip::warn, "a corner is not finite");

    const float left = m_Rect.x;
    const float top = m_Rect.y;
    const float right = m_Rect.x + m_Rect.width;
    const float bottom = m_Rect.y + m_Rect.height;

    // Wholly inside, short of the far edges: on without copying. A quad
    // that only touches the right or bottom edge goes through the passes,
    // which keep it whole.
    bool inside = true;
    for (int i = 0; i < 4 && inside; ++i) {
        const float dx = positions[i].getX() - m_Rect.x;
        const float dy = positions[i].getY() - m_Rect.y;
        // With x = 0 and width = 10, a corner at 10 fails this test, yet the inclusive passes
        // below still keep it.
        inside = dx >= 0.0f && dx < m_Rect.width && dy >= 0.0f && dy < m_Rect.height;
    }
    if (inside) {
        sink(positions, texCoords0, texCoords1);
        return;
    }

    VertexList& first = m_Lists[0];
    VertexList& second = m_Lists[1];
    second.clear();
    clip::FillCorners(first, positions, texCoords0, texCoords1);

    // Vertical edges cross at t = (X - P.x) / (C.x - P.x), horizontal ones
    // at t = (Y - P.y) / (C.y - P.y); only x and y decide.
    auto atX = [](float x) {
        // Captures x by value because the returned lambda outlives the call to atX.
        return [x](const Vertex& p, const Vertex& c) {
            // With the right edge at 10, P.x = 6 and C.x = 14 give t = 4 / 8 = 0.5. The divisor is
            // not zero, because Pass calls this only when one end is inside and the other is not.
            return clip::Interpolate(p, c, (x - p.position.getX()) / (c.position.getX() - p.position.getX()));
        };
    };
    auto atY = [](float y) {
        return [y](const Vertex& p, const Vertex& c) {
            return clip::Interpolate(p, c, (y - p.position.getY()) / (c.position.getY() - p.position.getY()));
        };
    };
    bool complete = clip::Pass(first, second, [right](const Vertex& v) { return v.position.getX() <= right; },
                               atX(right));
    // Uses &= rather than a short-circuiting test, so the remaining edges still cut the polygon
    // after an earlier pass ran out of room.
    complete &= clip::Pass(second, first, [left](const Vertex& v) { return v.position.getX() >= left; }, atX(left));
    complete &= clip::Pass(first, second, [top](const Vertex& v) { return v.position.getY() >= top; }, atY(top));
    complete &= clip::Pass(second, first, [bottom](const Vertex& v) { return v.position.getY() <= bottom; },
                           atY(bottom));
    if (!complete) {
        QX_LOG(clip::warn) << "ClipRectangle: a clipped quad went past " << kMaxVertices
                           << " vertices (a self-crossing quad); the vertices past them are dropped\n";
    }

    // Four passes are an even number, so the result is back in first; a truncated polygon is still
    // drawn.
    clip::EmitFan(first.data(), static_cast<int>(first.size()), texCoords1 != nullptr, sink);
}

}  // namespace qx
