#pragma once
// An axis-aligned clip rectangle in the sprite renderer's transformed
// coordinates: scrolling lists, text boxes, cropped images. A quad wholly
// inside (not touching the right or bottom edge) goes on unchanged; any
// other is cut by four Sutherland-Hodgman passes (right, left, top, bottom
// edge, each inclusive) and drawn as a fan of quads.
//
// The working lists live inside the object with room for 8 vertices, the
// most a convex quad can reach (four corners and one more per edge); they
// never allocate. A pass that would go past 8 (a self-crossing quad, or
// rounding) stops adding with a log line rather than write past the end.
//
// Made by its user and installed with SpriteGraphics::SetClip or
// SetClipRegion; the rectangle never changes afterwards. Game thread only;
// the scratch lists make Clip non-reentrant.

#include <boost/container/static_vector.hpp>

#include "qx/BaseRectangle.h"
#include "qx/ClipPass.h"
#include "qx/IClipRegion.h"

namespace qx {

class ClipRectangle final : public IClipRegion {
public:
    using Vertex = ClipVertex;
    static constexpr int kMaxVertices = 8;

    // A rectangle that is not finite clips everything away (logged here).
    explicit ClipRectangle(const BaseRectangle<float>& rect);
    ~ClipRectangle() = default;

    void Clip(const Vectormath::Aos::Vector4* positions, const float* texCoords0, const float* texCoords1,
              SpriteGraphics& graphics) override;
    // The same clipping with each piece handed to sink instead of the
    // renderer. A null texCoords1 is carried as zeros and handed on as null.
    void ClipTo(const Vectormath::Aos::Vector4* positions, const float* texCoords0, const float* texCoords1,
                const ClipQuadSink& sink);

    const BaseRectangle<float>& GetRectangle() const { return m_Rect; }

private:
    using VertexList = boost::container::static_vector<Vertex, kMaxVertices>;

    BaseRectangle<float> m_Rect;
    VertexList m_Lists[2];
};

}  // namespace qx
