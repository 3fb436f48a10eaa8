#pragma once
// Coloured 3D line segments collected during a frame and drawn with a single
// call of the renderer when the frame's owner flushes them. There is one
// shared batch, made on first use; game code queues single segments and
// arrows, the race layer flushes once per frame.
//
// The batch keeps its vertices itself, made once at creation: queuing a
// segment writes into that storage and allocates nothing. Drawing is the
// renderer's business (it owns the 3D objects the lines are drawn with), so
// this base library stays free of the 3D object model and of GL; Flush hands
// the batch to whatever renderer type the caller holds.
//
// Used on the game thread only, between frames' draw calls: no lock.

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "vectormath/Vector3.h"

namespace qx {
namespace debug {

class LineGraphics {
public:
    // x, y, z and 1.0 per vertex.
    static constexpr int kPositionFloats = 4;
    // Red, green, blue, alpha per vertex: the order qx::Color keeps them in
    // memory, which is the order GL reads unsigned-byte colour arrays in.
    static constexpr int kColourBytes = 4;
    // The arrow head: this far back along the shaft and this far aside, in
    // the units of the coordinates given.
    static constexpr float kArrowHeadSize = 0.1f;
    // Below this squared horizontal share the direction counts as vertical
    // and the head's side vectors are taken from the x axis instead.
    static constexpr float kNearlyVertical = 0.1f;

    // The shared batch, made on the first call with that capacity (later
    // capacities are ignored) and deleted at the engine's ordered shutdown;
    // null after that.
    static LineGraphics* GetLineGraphics(int capacity);

    // Room for capacity vertices; a capacity below 0 is taken as 0.
    explicit LineGraphics(int capacity);

    LineGraphics(const LineGraphics&) = delete;
    LineGraphics& operator=(const LineGraphics&) = delete;

    // Queues one segment while count + 2 stays below the capacity; a full
    // batch drops it without a report.
    void DrawLine(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& end, const Color& colour);
    // A shaft and a four-stroke head at the end, each stroke under the same
    // rule. An arrow without a direction (start equal to end, or not finite)
    // has no head to draw and queues nothing.
    void DrawArrow(const Vectormath::Aos::Vector3& start, const Vectormath::Aos::Vector3& end, const Color& colour);

    // Draws the queued segments with one call of the renderer's
    // RenderLineBatch and empties the batch; nothing happens while it is
    // empty. The lines use whatever camera and model transform the renderer
    // holds.
    template <class Renderer>
    void Flush(const boost::intrusive_ptr<Renderer>& renderer)
    {
        if (m_Count == 0)
            return;
        if (renderer)
            renderer->RenderLineBatch(*this);
        m_Count = 0;
    }

    int GetCapacity() const { return m_Capacity; }
    // Vertices queued since the last flush; always even.
    int GetCount() const { return m_Count; }
    // kPositionFloats floats per vertex, capacity vertices.
    const float* GetPositions() const { return m_Positions.data(); }
    // kColourBytes bytes per vertex, capacity vertices.
    const uint8_t* GetColours() const { return m_Colours.data(); }

private:
    void InternalWriteVertex(int index, const Vectormath::Aos::Vector3& point, const Color& colour);

    orvostl::vector<float> m_Positions;
    orvostl::vector<uint8_t> m_Colours;
    int m_Capacity;
    int m_Count;
};

}  // namespace debug
}  // namespace qx
