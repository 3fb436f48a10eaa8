#pragma once
// A response curve y(x) through 2D nodes with smooth (cubic Hermite)
// segments: the car reads tyre friction and steering response from such
// curves and the debug menu edits their nodes live. Nodes are expected in
// increasing x; outside their range the curve holds the end node's y.
//
//     Spline2D grip({Vector2(0, 0), Vector2(1, 1), Vector2(2, 0)}, false, 0.0f);
//     float y = grip.GetYValueAt(slip);
//
// Owned by its user; game thread only.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "vectormath/Vector2.h"

namespace general {
namespace math {

struct SplineNode2D {
    // The unit direction of the curve at the node.
    float tangentX = 0.0f;
    float tangentY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    // Summed straight-line length of the curve from node 0 to this node.
    float distance = 0.0f;
};

class Spline2D {
public:
    using NodeList = std::vector<boost::shared_ptr<SplineNode2D>>;

    // closed: the last node joins the first (the game's curves are open).
    // The third argument is accepted for the callers' sake and not used.
    Spline2D(const std::vector<Vectormath::Aos::Vector2>& points, bool closed, float unused);

    // Without nodes the curve is 0 everywhere; with one, that node's y.
    float GetYValueAt(float x) const;

    // An index that names no node is refused with a log line (the getter
    // then gives 0). The setters recompute that node's tangent only: the
    // neighbours' tangents and every distance stay as built, which is what
    // the curves were tuned with in the debug menu.
    float GetXOfNode(int index) const;
    float GetYOfNode(int index) const;
    void SetXOfNode(int index, float x);
    void SetYOfNode(int index, float y);
    // The tangent of one node from its neighbours' current coordinates.
    void CalculateTangent(int index);

    const NodeList& GetNodes() const { return m_Nodes; }
    // Summed length of all segments.
    float GetLength() const { return m_Length; }
    bool IsClosed() const { return m_Closed; }

private:
    // The neighbours the tangent of node index is taken across.
    void InternalNeighbours(int index, int& previous, int& next) const;
    bool InternalIsNode(int index) const { return index >= 0 && index < static_cast<int>(m_Nodes.size()); }

    NodeList m_Nodes;
    float m_Length = 0.0f;
    bool m_Closed = false;
};

}  // namespace math
}  // namespace general
