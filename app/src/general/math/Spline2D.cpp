/*
 * Evaluates a curve through 2D nodes as cubic Hermite pieces. The constructor copies the points
 * into nodes, then a second pass sets their tangents and running lengths. GetYValueAt picks a
 * segment for x and blends its two end heights with the tangents, scaled by the stored length
 * between the nodes. The setters change a node in place, so the next evaluation already uses the
 * edit.
 */
#include "general/math/Spline2D.h"

#include "qx/log/Guard.h"

namespace general {
namespace math {

namespace {

using Vectormath::Aos::Vector2;

qx::log::LogBuffer g_Warn("math/Spline2D/warn", &qx::log::warn, true, false);

Vector2 Position(const SplineNode2D& node)
{
    return Vector2(node.x, node.y);
}

// Clamped to 0..1; NaN (a segment of zero width) gives 0, the segment's start.
double ClampUnit(double t)
{
    return t > 0.0 ? (t < 1.0 ? t : 1.0) : 0.0;
}

}  // namespace

Spline2D::Spline2D(const std::vector<Vector2>& points, bool closed, float /*unused*/) : m_Closed(closed)
{
    const int n = static_cast<int>(points.size());
    m_Nodes.reserve(points.size());
    for (int i = 0; i < n; ++i) {
        boost::shared_ptr<SplineNode2D> node(new SplineNode2D());
        // A NaN would spread through every distance and so every segment.
        if (qx::IsFinite(points[i].getX(), points[i].getY())) {
            node->x = points[i].getX();
            node->y = points[i].getY();
        } else {
            QX_LOG(g_Warn) << "Spline2D: node " << i << " is (" << points[i].getX() << ", " << points[i].getY()
                           << "); read as (0, 0)\n";
        }
        m_Nodes.push_back(node);
    }
    // A second pass, because a tangent needs the coordinates of the node after it. Each node
    // stores m_Length before its own segment is added: nodes (0, 0), (3, 4) and (3, 6) get
    // distances 0, 5 and 7.
    for (int i = 0; i < n; ++i) {
        int previous = i;
        int next = i;
        InternalNeighbours(i, previous, next);
        SplineNode2D& node = *m_Nodes[i];
        const Vector2 tangent = normalize(Position(*m_Nodes[next]) - Position(*m_Nodes[previous]));
        node.tangentX = tangent.getX();
        node.tangentY = tangent.getY();
        node.distance = m_Length;
        const bool openEnd = !m_Closed && i == n - 1;
        if (!openEnd)
            m_Length += length(Position(*m_Nodes[next]) - Position(node));
    }
}

// An open curve's end node stands in for its own missing neighbour, which makes the tangent there
// one-sided: with three nodes, index 0 gives 0 and 1, and index 2 gives 1 and 2.
void Spline2D::InternalNeighbours(int index, int& previous, int& next) const
{
    const int n = static_cast<int>(m_Nodes.size());
    previous = index - 1;
    next = index + 1;
    if (index == 0)
        previous = m_Closed ? n - 1 : index;
    if (index == n - 1) {
        if (m_Closed) {
            next = 0;
        } else {
            next = index;
            // A single open node has no neighbour at all.
            previous = n >= 2 ? n - 2 : index;
        }
    }
}

void Spline2D::CalculateTangent(int index)
{
    QX_FAIL_COND(!InternalIsNode(index), g_Warn, "node " << index << " of " << m_Nodes.size());
    int previous = index;
    int next = index;
    InternalNeighbours(index, previous, next);
    const Vector2 tangent = normalize(Position(*m_Nodes[next]) - Position(*m_Nodes[previous]));
    m_Nodes[index]->tangentX = tangent.getX();
    m_Nodes[index]->tangentY = tangent.getY();
}

float Spline2D::GetYValueAt(float x) const
{
    const int n = static_cast<int>(m_Nodes.size());
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_Nodes[0]->y;

    int first = -1;
    int second = -1;
    // The first match wins, so an x exactly on an inner node ends the earlier segment with t = 1,
    // which yields that node's y.
    for (int k = 1; k < n; ++k) {
        if (m_Nodes[k - 1]->x <= x && x <= m_Nodes[k]->x) {
            first = k - 1;
            second = k;
            break;
        }
    }
    if (first < 0) {
        // The closing segment runs backward in x. With end nodes at x = 0 and 2, x = 3 gives t =
        // -0.5, clamped to 0 and so the last node's y; x = -1 gives 1.5, clamped to 1 and so node
        // 0's y.
        if (m_Closed) {
            first = n - 1;
            second = 0;
        } else if (x < m_Nodes[0]->x) {
            first = 0;
            second = 1;
        } else {
            first = n - 2;
            second = n - 1;
        }
    }

    const SplineNode2D& a = *m_Nodes[first];
    const SplineNode2D& b = *m_Nodes[second];
    const double t = ClampUnit((static_cast<double>(x) - a.x) / (static_cast<double>(b.x) - a.x));
    const double d = static_cast<double>(b.distance) - a.distance;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // Weights of start height, start tangent, end height and end tangent. At t = 0.5 they are 0.5,
    // 0.125, 0.5 and -0.125; at t = 0 or 1 only one height counts. The tangents have unit length,
    // hence the factor d.
    const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
    const double h10 = t3 - 2.0 * t2 + t;
    const double h01 = -2.0 * t3 + 3.0 * t2;
    const double h11 = t3 - t2;
    return static_cast<float>(h00 * a.y + h10 * d * a.tangentY + h01 * b.y + h11 * d * b.tangentY);
}

float Spline2D::GetXOfNode(int index) const
{
    QX_FAIL_COND_V(!InternalIsNode(index), g_Warn, 0.0f, "node " << index << " of " << m_Nodes.size());
    return m_Nodes[index]->x;
}

float Spline2D::GetYOfNode(int index) const
{
    QX_FAIL_COND_V(!InternalIsNode(index), g_Warn, 0.0f, "node " << index << " of " << m_Nodes.size());
    return m_Nodes[index]->y;
}

void Spline2D::SetXOfNode(int index, float x)
{
    QX_FAIL_COND(!InternalIsNode(index), g_Warn, "node " << index << " of " << m_Nodes.size());
    QX_FAIL_NOT_FINITE(g_Warn, x);
    m_Nodes[index]->x = x;
    // An inner node's tangent is taken between its neighbours and does not depend on the x just
    // set; at an open end the node is one of the two points, so its tangent turns.
    CalculateTangent(index);
}

void Spline2D::SetYOfNode(int index, float y)
{
    QX_FAIL_COND(!InternalIsNode(index), g_Warn, "node " << index << " of " << m_Nodes.size());
    QX_FAIL_NOT_FINITE(g_Warn, y);
    m_Nodes[index]->y = y;
    CalculateTangent(index);
}

}  // namespace math
}  // namespace general
