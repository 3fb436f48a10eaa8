/*
 * Cuts a quad against each polygon edge in turn and hands what is left to a sink as fan quads. Two
 * scratch lists take turns as source and result of a pass, so a sink must not call back into the
 * same region. The constructor and SetVertices admit only finite vertices, which ClipTo then uses
 * without testing them again.
 */
#include "qx/ClipPolygon.h"

#include <utility>

#include "qx/log/Guard.h"

namespace qx {

namespace {

const char* const kListName = "ClippedVertexList";
const char* const kListGroup = "SpriteGraphics";

bool VerticesFinite(const std::vector<Vectormath::Aos::Vector2>& vertices)
{
    for (const Vectormath::Aos::Vector2& v : vertices) {
        if (!IsFinite(v.getX(), v.getY()))
            return false;
    }
    return true;
}

}  // namespace

ClipPolygon::ClipPolygon(const std::vector<Vectormath::Aos::Vector2>& vertices)
    : m_Lists{VertexList(StdAllocator<Vertex>(kListName, kListGroup)),
              VertexList(StdAllocator<Vertex>(kListName, kListGroup))},
      m_ClipsEverything(false)
{
    if (!VerticesFinite(vertices)) {
        QX_LOG(clip::warn) << "ClipPolygon: refused " << vertices.size()
                           << " vertices that are not all finite; the region clips everything away\n";
        m_ClipsEverything = true;
        return;
    }
    m_Vertices = vertices;
}

void ClipPolygon::SetVertices(const std::vector<Vectormath::Aos::Vector2>& vertices)
{
    QX_FAIL_COND(!VerticesFinite(vertices), clip::warn,
                 vertices.size() << " vertices; the region keeps its previous ones");
    m_Vertices = vertices;
    // An empty list also counts as finite, so it gets here and turns clipping off.
    m_ClipsEverything = false;
}

void ClipPolygon::Clip(const Vectormath::Aos::Vector4* positions, const float* texCoords0, const float* texCoords1,
                       SpriteGraphics& graphics)
{
    ClipTo(positions, texCoords0, texCoords1, clip::RendererSink{&graphics});
}

void ClipPolygon::ClipTo(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                         const float* texCoords1, const ClipQuadSink& sink)
{
    QX_FAIL_COND(!positions || !texCoords0, clip::warn);
    QX_FAIL_COND(!clip::CornersFinite(positions), clip::warn, "a corner is not finite");
    // Must come before the empty test: a refused constructor leaves m_Vertices empty, which would
    // otherwise let the quad through uncut.
    if (m_ClipsEverything)
        return;
    if (m_Vertices.empty()) {
        sink(positions, texCoords0, texCoords1);
        return;
    }

    VertexList* input = &m_Lists[0];
    VertexList* output = &m_Lists[1];
    output->clear();
    clip::FillCorners(*input, positions, texCoords0, texCoords1);

    const size_t count = m_Vertices.size();
    for (size_t i = 0; i < count; ++i) {
        // With 4 vertices, i = 0 takes the edge from vertex 3 to vertex 0. A lone vertex gives a
        // zero-length edge, for which nothing is inside.
        const Vectormath::Aos::Vector2& e0 = m_Vertices[i == 0 ? count - 1 : i - 1];
        const Vectormath::Aos::Vector2& e1 = m_Vertices[i];
        const float ex = e1.getX() - e0.getX();
        const float ey = e1.getY() - e0.getY();
        auto inside = [&](const Vertex& v) {
            return ex * (v.position.getY() - e0.getY()) - ey * (v.position.getX() - e0.getX()) > 0.0f;
        };
        auto intersect = [&](const Vertex& p, const Vertex& c) {
            const float px = p.position.getX();
            const float py = p.position.getY();
            // Pass asks for a crossing only when P and C lie on different sides, which keeps the
            // divisor from being zero. For the edge (0,0) to (10,0), P = (2,-4) and C = (2,4) give
            // -40 / -80 = 0.5, the point (2,0).
            const float t = ((py - e0.getY()) * ex + (e0.getX() - px) * ey) /
                            ((c.position.getX() - px) * ey + (py - c.position.getY()) * ex);
            return clip::Interpolate(p, c, t);
        };
        // The result can be ignored: these lists grow, so HasRoom is always true for them.
        clip::Pass(*input, *output, inside, intersect);
        // After the last swap input names the final polygon, which is why the fan reads input.
        std::swap(input, output);
    }

    clip::EmitFan(input->data(), static_cast<int>(input->size()), texCoords1 != nullptr, sink);
}

}  // namespace qx
