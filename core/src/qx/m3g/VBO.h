#pragma once
// The client-side vertices of one run of merged draws: world-space
// positions, baked colours and unit-0 texture coordinates, interleaved in
// the layout the back end hands to GL (stride 24). The storage is kept from
// run to run so that merging allocates nothing once it has grown.
//
// The changed flag tells the back end that the contents were rebuilt since
// it last drew them: the renderer sets it whenever it starts a run, the back
// end clears it when it draws the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qx/OrvoSTL.h"

namespace qx {
namespace m3g {

class VBO {
public:
    struct Vertex {
        float x;
        float y;
        float z;
        uint8_t red;
        uint8_t green;
        uint8_t blue;
        uint8_t alpha;
        float u;
        float v;
    };
    static constexpr int kStrideBytes = 24;
    static constexpr int kColourOffsetBytes = 12;
    static constexpr int kTexCoordOffsetBytes = 16;

    VBO() : m_Vertices(qx::StdAllocator<Vertex, qx::labels::Vector>("VBO", "renderer")), m_Changed(true) {}

    // Empties the buffer; its storage stays.
    void Clear() { m_Vertices.clear(); }
    bool IsEmpty() const { return m_Vertices.empty(); }
    size_t GetVertexCount() const { return m_Vertices.size(); }

    // Appends count zero-filled vertices and returns the first of them.
    Vertex* Grow(size_t count)
    {
        const size_t first = m_Vertices.size();
        m_Vertices.resize(first + count);
        Vertex* added = m_Vertices.data() + first;
        std::memset(static_cast<void*>(added), 0, count * sizeof(Vertex));
        return added;
    }

    Vertex* GetVertices() { return m_Vertices.data(); }
    const Vertex* GetVertices() const { return m_Vertices.data(); }
    // The interleaved bytes as GL reads them.
    const uint8_t* GetData() const { return reinterpret_cast<const uint8_t*>(m_Vertices.data()); }

    bool IsChanged() const { return m_Changed; }
    void SetChanged(bool changed) { m_Changed = changed; }

private:
    orvostl::vector<Vertex> m_Vertices;
    bool m_Changed;
};

static_assert(sizeof(VBO::Vertex) == VBO::kStrideBytes, "a merged vertex is 24 bytes");
static_assert(offsetof(VBO::Vertex, red) == VBO::kColourOffsetBytes, "colour bytes follow the position");
static_assert(offsetof(VBO::Vertex, u) == VBO::kTexCoordOffsetBytes, "texture coordinates follow the colour");

}  // namespace m3g
}  // namespace qx
