#pragma once
// The minimap's road line: one flat strip per centre-line spline of the
// track, a vertex pair across every seventh node and the last one, at
// height 0. The lists grow spline by spline; index numbering runs on over
// the splines, and no triangle joins two splines.
//
//     MinimapRoadLine line;
//     for (each spline) line.AppendSpline(*spline, halfWidth);
//     midp::ReferenceCountedPointer<m3g::Mesh> mesh = line.MakeMesh(texture, colour);
//
// Built on the loading task's thread, drawn on the game thread afterwards.

#include <vector>

#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qx/Color.h"

namespace zarn {
namespace track {
class TrackSplineComponent;
}  // namespace track

namespace minimap {

class MinimapRoadLine {
public:
    // Nodes further apart than this are skipped between two used ones.
    static constexpr int kNodeStride = 7;

    // Appends the spline's strip: vertex A = (P.x - w*T.z, 0, P.z + w*T.x)
    // (texture (0, 0)) and B = (P.x + w*T.z, 0, P.z - w*T.x) (texture
    // (1, 0)) for each used node with position P and stored tangent T, and
    // a quad of two triangles back to the previous pair. A spline without
    // nodes adds nothing; a null node is skipped with a log line.
    void AppendSpline(const track::TrackSplineComponent& spline, float halfWidth);

    int GetVertexCount() const { return static_cast<int>(m_Positions.size() / 3); }
    const std::vector<float>& GetPositions() const { return m_Positions; }
    const std::vector<float>& GetTextureCoordinates() const { return m_TextureCoordinates; }
    const std::vector<int>& GetIndices() const { return m_Indices; }

    // The mesh of the lists: a plain triangle list, both sides drawn, alpha
    // blended without depth, appearance layer 0, textured and tinted.
    // Null (with a log line) when there is no vertex.
    midp::ReferenceCountedPointer<m3g::Mesh> MakeMesh(m3g::Texture2D* texture, const qx::Color& colour) const;

private:
    std::vector<float> m_Positions;
    std::vector<float> m_TextureCoordinates;
    std::vector<int> m_Indices;
};

// The mesh's tint as the colour's four channels over 255.
void SetMeshColour(m3g::Mesh& mesh, const qx::Color& colour);

}  // namespace minimap
}  // namespace zarn
