#pragma once
// A convex clip polygon in the sprite renderer's transformed coordinates,
// used to cut bar meters (health bars, the bars of 2D screens) to their
// filled part. Its inside lies where, for every edge from A to B,
// (B.x - A.x)(P.y - A.y) - (B.y - A.y)(P.x - A.x) > 0: clockwise as seen on
// the screen, whose y axis points down. The opposite order clips everything
// away; a polygon without vertices leaves quads unclipped.
//
// Each quad is cut by one Sutherland-Hodgman pass per edge, starting with
// the edge from the last vertex to the first, and drawn as a fan of quads.
// The working lists grow to the largest result seen and are then reused.
//
// Made by its user and installed with SpriteGraphics::SetClipRegion;
// SetVertices lets one region follow a moving shape from frame to frame.
// Game thread only; the scratch lists make Clip non-reentrant.

#include <vector>

#include "qx/ClipPass.h"
#include "qx/IClipRegion.h"
#include "qx/OrvoSTL.h"
#include "vectormath/Vector2.h"

namespace qx {

class ClipPolygon final : public IClipRegion {
public:
    using Vertex = ClipVertex;

    // Vertices that are not all finite are refused with a log line, and the
    // region then clips everything away until SetVertices gives good ones.
    explicit ClipPolygon(const std::vector<Vectormath::Aos::Vector2>& vertices);
    ~ClipPolygon() = default;

    // Vertices that are not all finite are refused with a log line; the
    // region keeps the ones it had.
    void SetVertices(const std::vector<Vectormath::Aos::Vector2>& vertices);
    const std::vector<Vectormath::Aos::Vector2>& GetVertices() const { return m_Vertices; }

    void Clip(const Vectormath::Aos::Vector4* positions, const float* texCoords0, const float* texCoords1,
              SpriteGraphics& graphics) override;
    // The same clipping with each piece handed to sink instead of the
    // renderer. A null texCoords1 is carried as zeros and handed on as null.
    void ClipTo(const Vectormath::Aos::Vector4* positions, const float* texCoords0, const float* texCoords1,
                const ClipQuadSink& sink);

private:
    using VertexList = std::vector<Vertex, StdAllocator<Vertex>>;

    std::vector<Vectormath::Aos::Vector2> m_Vertices;
    VertexList m_Lists[2];
    // Set by a constructor given vertices that are not finite.
    bool m_ClipsEverything;
};

}  // namespace qx
