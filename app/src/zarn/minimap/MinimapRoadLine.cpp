/*
 * Turns track splines into one flat, textured triangle mesh that draws as the road. Each
 * AppendSpline call adds vertex pairs and quads to three shared lists, and MakeMesh hands those
 * lists to m3g buffers and gives them their look. MakeMesh does not change the lists, so a spline
 * has to be appended before the call to be part of the mesh. SetMeshColour applies the tint and
 * works on any mesh it is given.
 */
#include "zarn/minimap/MinimapRoadLine.h"

#include "microedition/array.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "zarn/minimap/MinimapLog.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace zarn {
namespace minimap {

void MinimapRoadLine::AppendSpline(const track::TrackSplineComponent& spline, float halfWidth)
{
    const size_t n = spline.nodes.size();
    if (n == 0)
        return;
    // Local to the call, so the first pair of each spline gets no quad and stays unconnected to
    // the spline before it.
    bool first = true;
    for (size_t i = 0;;) {
        if (const track::TrackSplineNode* node = spline.nodes[i].node.get()) {
            const float px = node->position.getX();
            const float pz = node->position.getZ();
            const float tx = node->tangent.getX();
            const float tz = node->tangent.getZ();
            // The offset (-T.z, T.x) is the tangent turned a quarter in the ground plane. With P
            // at the origin, T = (0, 0, 1) and halfWidth 2, the pair is (-2, 0, 0) and (2, 0, 0).
            // The tangent is not normalised here, so its length scales the width.
            const float pair[6] = {px - halfWidth * tz, 0.0f, pz + halfWidth * tx,
                                   px + halfWidth * tz, 0.0f, pz - halfWidth * tx};
            m_Positions.insert(m_Positions.end(), pair, pair + 6);
            const float uv[4] = {0.0f, 0.0f, 1.0f, 0.0f};
            m_TextureCoordinates.insert(m_TextureCoordinates.end(), uv, uv + 4);
            if (!first) {
                const int v = GetVertexCount();
                // The new pair is already counted in v. For the second pair v is 4, which gives
                // triangles 0, 1, 2 and 1, 3, 2. After a missing node the quad reaches back to the
                // last pair stored, so the strip bridges the gap.
                const int quad[6] = {v - 4, v - 3, v - 2, v - 3, v - 1, v - 2};
                m_Indices.insert(m_Indices.end(), quad, quad + 6);
            }
            first = false;
        } else {
            QX_LOG(g_MinimapWarn) << "MinimapRoadLine: spline node " << static_cast<int>(i)
                                  << " is missing; the road line skips it\n";
        }
        if (i == n - 1)
            break;
        // Steps by the stride but lands on the last node instead of passing it, so the strip
        // reaches the spline's end: 16 nodes use 0, 7, 14 and 15, and 15 nodes use 0, 7 and 14.
        i = (i + kNodeStride < n) ? i + kNodeStride : n - 1;
    }
}

midp::ReferenceCountedPointer<m3g::Mesh> MinimapRoadLine::MakeMesh(m3g::Texture2D* texture,
                                                                   const qx::Color& colour) const
{
    const int count = GetVertexCount();
    if (count == 0) {
        QX_LOG(g_MinimapWarn) << "MinimapRoadLine: the track has no spline nodes; no road line\n";
        return midp::ReferenceCountedPointer<m3g::Mesh>();
    }
    midp::ReferenceCountedPointer<m3g::VertexArray> positions(new m3g::VertexArray(count, 3, m3g::VertexArray::kFloat));
    positions->Set(0, count, m_Positions.data());
    midp::ReferenceCountedPointer<m3g::VertexArray> coords(new m3g::VertexArray(count, 2, m3g::VertexArray::kFloat));
    coords->Set(0, count, m_TextureCoordinates.data());
    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    vertices->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
    vertices->SetTexCoords(0, coords.get(), 1.0f, static_cast<const float*>(nullptr));

    midp::array<int> indices(static_cast<int32_t>(m_Indices.size()));
    for (size_t i = 0; i < m_Indices.size(); ++i)
        indices[static_cast<int32_t>(i)] = m_Indices[i];
    midp::ReferenceCountedPointer<m3g::IndexBuffer> triangles(new m3g::IndexBuffer(
        m3g::IndexBuffer::kTriangles, static_cast<int>(m_Indices.size() / 3), indices));

    midp::ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    midp::ReferenceCountedPointer<m3g::PolygonMode> sides(new m3g::PolygonMode());
    sides->SetCulling(m3g::PolygonMode::CULL_NONE);
    look->SetPolygonMode(sides.get());
    midp::ReferenceCountedPointer<m3g::CompositingMode> blend(new m3g::CompositingMode());
    // Without depth test or write, draw order alone decides what covers the road, so the layer set
    // below matters.
    blend->SetDepthWriteEnable(false);
    blend->SetDepthTestEnable(false);
    blend->SetBlending(m3g::CompositingMode::ALPHA);
    look->SetCompositingMode(blend.get());
    if (texture)
        look->SetTexture(0, texture);
    look->SetLayer(0);

    midp::ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(vertices.get(), triangles.get(), look.get()));
    SetMeshColour(*mesh, colour);
    return mesh;
}

void SetMeshColour(m3g::Mesh& mesh, const qx::Color& colour)
{
    unsigned char a, r, g, b;
    colour.GetARGB(a, r, g, b);
    // Half a step up, so that the mesh's truncating read-back gives the
    // channels exactly.
    const auto channel = [](unsigned char c) { return c == 255 ? 1.0f : (static_cast<float>(c) + 0.5f) / 255.0f; };
    // GetARGB yields alpha first, while SetColor takes it last. A channel of 128 becomes 128.5 /
    // 255, which truncates back to 128; 255 stays at 1.0 because the half step would exceed it.
    mesh.SetColor(channel(r), channel(g), channel(b), channel(a));
}

}  // namespace minimap
}  // namespace zarn
