/*
 * Collects debug lines as pairs of vertices in two parallel arrays, positions and colours, sized
 * once from the capacity. DrawArrow reduces an arrow to five DrawLine calls, and DrawLine checks
 * the room before InternalWriteVertex fills both arrays at the same index. The count marks how
 * much is in use until a flush sets it back to 0.
 */
#include "qx/debug/LineGraphics.h"

#include <algorithm>
#include <cmath>

#include "qx/SystemShutdown.h"

namespace qx {
namespace debug {

namespace {
constexpr int kVerticesPerSegment = 2;
}  // namespace

LineGraphics* LineGraphics::GetLineGraphics(int capacity)
{
    // Only the game thread draws debug lines, so the making needs no lock.
    static SystemShutdownPointer<LineGraphics>* holder = nullptr;
    if (!holder)
        holder = new SystemShutdownPointer<LineGraphics>(new LineGraphics(capacity));
    return holder->Get();
}

LineGraphics::LineGraphics(int capacity)
    : m_Positions(qx::StdAllocator<float, qx::labels::Vector>("LineGraphics positions", "debug")),
      m_Colours(qx::StdAllocator<uint8_t, qx::labels::Vector>("LineGraphics colours", "debug")),
      m_Capacity(std::max(capacity, 0)),
      m_Count(0)
{
    // A capacity of 100 vertices gives 400 floats here and 400 bytes below.
    m_Positions.assign(static_cast<size_t>(m_Capacity) * kPositionFloats, 0.0f);
    m_Colours.assign(static_cast<size_t>(m_Capacity) * kColourBytes, 0);
}

void LineGraphics::InternalWriteVertex(int index, const Vectormath::Aos::Vector3& point, const Color& colour)
{
    float* p = &m_Positions[static_cast<size_t>(index) * kPositionFloats];
    p[0] = point.getX();
    p[1] = point.getY();
    p[2] = point.getZ();
    p[3] = 1.0f;
    unsigned char alpha = 0, red = 0, green = 0, blue = 0;
    colour.GetARGB(alpha, red, green, blue);
    uint8_t* c = &m_Colours[static_cast<size_t>(index) * kColourBytes];
    c[0] = red;
    c[1] = green;
    c[2] = blue;
    c[3] = alpha;
}

void LineGraphics::DrawLine(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& end,
                            const Color& colour)
{
    // With capacity 10, segments are accepted at counts 0, 2, 4 and 6; at 8 the sum reaches 10 and
    // the segment is dropped.
    if (m_Count + kVerticesPerSegment >= m_Capacity)
        return;
    InternalWriteVertex(m_Count, start, colour);
    InternalWriteVertex(m_Count + 1, end, colour);
    m_Count += kVerticesPerSegment;
}

void LineGraphics::DrawArrow(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& end,
                             const Color& colour)
{
    using Vectormath::Aos::Vector3;
    const Vector3 d = end - start;
    const float length = Vectormath::Aos::length(d);
    // Written as a negation so that a NaN length is caught as well as zero, before the division
    // below.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    const Vector3 u = d / length;
    // For the unit vector u, x² + z² below 0.1 means |y| above about 0.95. The horizontal
    // perpendicular would then be close to zero length and poor to normalize, so one in the y-z
    // plane is used: u = (0, 1, 0) gives p = (0, 0, -1).
    const Vector3 p = (u.getX() * u.getX() + u.getZ() * u.getZ() < kNearlyVertical)
                          ? Vectormath::Aos::normalize(Vector3(0.0f, u.getZ(), -u.getY()))
                          : Vectormath::Aos::normalize(Vector3(-u.getZ(), 0.0f, u.getX()));
    // Already of unit length, since u and p are perpendicular unit vectors.
    const Vector3 q = Vectormath::Aos::cross(u, p);
    const Vector3 base = end - kArrowHeadSize * u;
    // Each stroke needs at least the room of the one before, so once one is
    // dropped the rest are too.
    DrawLine(start, end, colour);
    DrawLine(end, base + kArrowHeadSize * p, colour);
    DrawLine(end, base - kArrowHeadSize * p, colour);
    DrawLine(end, base + kArrowHeadSize * q, colour);
    DrawLine(end, base - kArrowHeadSize * q, colour);
}

}  // namespace debug
}  // namespace qx
