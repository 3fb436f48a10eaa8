#pragma once
// What the two clip regions share: the clip vertex, one Sutherland-Hodgman
// pass over a vertex list against one edge, and the triangle fan that turns
// the clipped polygon back into batch quads. The fan hands each quad to a
// sink, so that the passes can be driven without a renderer; the regions'
// Clip passes RendererSink, which calls SpriteGraphics::FillClippedQuad.
//
// Game thread only, like the regions that use it.

#include <cmath>
#include <cstddef>
#include <memory>
#include <type_traits>

#include <boost/container/static_vector.hpp>

#include "qx/log/LogBuffer.h"
#include "vectormath/Vector4.h"

namespace qx {

// One vertex of a quad being clipped: the transformed position, then the
// (s, t) pairs of texture units 0 and 1.
struct ClipVertex {
    Vectormath::Aos::Vector4 position;
    float s0;
    float t0;
    float s1;
    float t1;
};

// Receives one emitted quad: four positions in corner order and four (s, t)
// pairs of each unit (texCoords1 is null when the clipped quad came without
// unit 1). A non-owning reference to any callable of that shape, so that a
// sink costs no allocation per quad; it must outlive the Clip call only.
class ClipQuadSink {
public:
    template <class F, class = std::enable_if_t<!std::is_same<std::decay_t<F>, ClipQuadSink>::value>>
    ClipQuadSink(F&& f)
        : m_Object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          m_Call(&InternalInvoke<std::remove_reference_t<F>>)
    {
    }

    void operator()(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                    const float* texCoords1) const
    {
        m_Call(m_Object, positions, texCoords0, texCoords1);
    }

private:
    template <class F>
    static void InternalInvoke(void* object, const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                               const float* texCoords1)
    {
        (*static_cast<F*>(object))(positions, texCoords0, texCoords1);
    }

    void* m_Object;
    void (*m_Call)(void*, const Vectormath::Aos::Vector4*, const float*, const float*);
};

class SpriteGraphics;

namespace clip {

// Refusals and truncations of the clip regions.
extern log::LogBuffer warn;

// The sink of the regions' Clip: each piece goes to the renderer's batch.
struct RendererSink {
    SpriteGraphics* graphics;
    void operator()(const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                    const float* texCoords1) const;
};

// The four corners of a quad as clip vertices; a null texCoords1 gives zeros.
template <class List>
void FillCorners(List& list, const Vectormath::Aos::Vector4* positions, const float* texCoords0,
                 const float* texCoords1)
{
    list.clear();
    for (int i = 0; i < 4; ++i) {
        ClipVertex v;
        v.position = positions[i];
        v.s0 = texCoords0[2 * i];
        v.t0 = texCoords0[2 * i + 1];
        v.s1 = texCoords1 ? texCoords1[2 * i] : 0.0f;
        v.t1 = texCoords1 ? texCoords1[2 * i + 1] : 0.0f;
        list.push_back(v);
    }
}

// True when x and y of all four corners are finite: only they decide, and a
// NaN among them would reach the batch through the interpolation.
inline bool CornersFinite(const Vectormath::Aos::Vector4* positions)
{
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(positions[i].getX()) || !std::isfinite(positions[i].getY()))
            return false;
    }
    return true;
}

// P + t (C - P) for all eight values.
inline ClipVertex Interpolate(const ClipVertex& p, const ClipVertex& c, float t)
{
    ClipVertex v;
    v.position = p.position + (c.position - p.position) * t;
    v.s0 = p.s0 + (c.s0 - p.s0) * t;
    v.t0 = p.t0 + (c.t0 - p.t0) * t;
    v.s1 = p.s1 + (c.s1 - p.s1) * t;
    v.t1 = p.t1 + (c.t1 - p.t1) * t;
    return v;
}

// Room for one more vertex: a growable list always has it, a fixed one
// only below its capacity.
template <class List>
bool HasRoom(const List&)
{
    return true;
}
template <std::size_t N>
bool HasRoom(const boost::container::static_vector<ClipVertex, N>& list)
{
    return list.size() < N;
}

// One pass against one edge: fills the emptied output with the part of the
// input polygon for which inside(vertex) holds, then empties the input (the
// two lists swap roles for the next pass). intersect(P, C) gives the vertex
// where the segment from P to C crosses the edge. An input of fewer than 3
// vertices leaves the output empty. False when the output had no room for a
// vertex: the pass stopped adding there and the output holds what it had.
template <class List, class Inside, class Intersect>
bool Pass(List& input, List& output, Inside inside, Intersect intersect)
{
    output.clear();
    bool complete = true;
    if (input.size() >= 3) {
        const ClipVertex* p = &input.back();
        bool pInside = inside(*p);
        for (const ClipVertex& c : input) {
            const bool cInside = inside(c);
            if (cInside != pInside) {
                if (!HasRoom(output)) {
                    complete = false;
                    break;
                }
                output.push_back(intersect(*p, c));
            }
            if (cInside) {
                if (!HasRoom(output)) {
                    complete = false;
                    break;
                }
                output.push_back(c);
            }
            p = &c;
            pInside = cInside;
        }
    }
    input.clear();
    return complete;
}

// The clipped polygon as a fan around its first vertex: quads (p0, p1, p2,
// p3), (p0, p3, p4, p5), ..., the last repeating its third vertex when the
// count runs out. The batch draws every quad as the triangles (0, 1, 2) and
// (0, 2, 3), so this covers the polygon exactly. Fewer than 3 vertices draw
// nothing. withUnit1 false hands the sink a null texCoords1.
inline void EmitFan(const ClipVertex* vertices, int count, bool withUnit1, const ClipQuadSink& sink)
{
    if (count < 3)
        return;
    for (int i = 1;; i += 2) {
        const ClipVertex* quad[4] = {&vertices[0], &vertices[i], &vertices[i + 1],
                                     &vertices[i + 2 < count ? i + 2 : i + 1]};
        Vectormath::Aos::Vector4 positions[4];
        float texCoords0[8];
        float texCoords1[8];
        for (int k = 0; k < 4; ++k) {
            positions[k] = quad[k]->position;
            texCoords0[2 * k] = quad[k]->s0;
            texCoords0[2 * k + 1] = quad[k]->t0;
            texCoords1[2 * k] = quad[k]->s1;
            texCoords1[2 * k + 1] = quad[k]->t1;
        }
        sink(positions, texCoords0, withUnit1 ? texCoords1 : nullptr);
        if (i + 3 >= count)
            break;
    }
}

}  // namespace clip
}  // namespace qx
