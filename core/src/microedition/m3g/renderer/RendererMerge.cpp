// Draw merging: runs of small textured draws that share their state become
// one world-space vertex buffer and one draw. A development switch with its
// own vertex reading and limits, apart from the flattening and the camera.

#include <algorithm>
#include <cstring>
#include <limits>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {
// Written for every pair of draws the pass compares, so it is off unless
// someone chasing a merge asks for it.
qx::log::LogBuffer traceMerge("renderer/trace", &qx::log::trace, false, false);

// A channel of the default ARGB colour as a factor (1 / 255).
constexpr float kByteToUnit = 0.003921569f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kTrianglesPerPrimitive = 3;

// The indices a triangle list draws: the first primitiveCount x 3, which
// the ordinary path draws too.
int DrawnIndexCount(const IndexBuffer* indices)
{
    return indices->GetPrimitiveCount() * kTrianglesPerPrimitive;
}

// Smallest and largest vertex a list's drawn indices name.
void IndexSpan(const IndexBuffer* indices, int& lo, int& hi)
{
    lo = std::numeric_limits<int32_t>::max();
    hi = -1;
    const midp::array<unsigned short>& list = indices->GetIndexArray();
    const int count = DrawnIndexCount(indices);
    for (int i = 0; i < count; ++i) {
        const int k = list[i];
        lo = std::min(lo, k);
        hi = std::max(hi, k);
    }
}

// Component c of vertex v of an array, read without assuming alignment.
int16_t ReadShort(const VertexArray* array, int v, int c)
{
    int16_t value = 0;
    const unsigned char* p = static_cast<const unsigned char*>(array->GetData()) +
                             static_cast<size_t>(v) * static_cast<size_t>(array->GetStride()) +
                             static_cast<size_t>(c) * sizeof(int16_t);
    std::memcpy(&value, p, sizeof(value));
    return value;
}

uint8_t ReadByte(const VertexArray* array, int v, int c)
{
    const unsigned char* p = static_cast<const unsigned char*>(array->GetData()) +
                             static_cast<size_t>(v) * static_cast<size_t>(array->GetStride()) + static_cast<size_t>(c);
    return *p;
}

// Limits to 0..255 and drops the fraction.
uint8_t ClampToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

// An array the merge can read: present, with storage, of the given type and
// at least the given components, covering vertex hi.
bool Readable(const VertexArray* array, int type, int minComponents, int maxComponents, int hi)
{
    return array && array->GetData() && array->GetComponentType() == type &&
           array->GetComponentCount() >= minComponents && array->GetComponentCount() <= maxComponents &&
           hi < array->GetVertexCount();
}

}  // namespace

bool Renderer::IsMergeable(const SortedRenderNode& node) const
{
    if (!node.mesh || node.skinned || dynamic_cast<const SkinnedMesh*>(node.mesh))
        return false;
    const Appearance* appearance = dynamic_cast<const Appearance*>(node.appearance);
    if (!appearance || !appearance->GetTexture(0) || appearance->GetTexture(1))
        return false;
    // Only plain triangle lists: a merged run is drawn as triangles, so a
    // line or point list would come out as garbage triangles.
    const IndexBuffer* indices = node.indexBuffer;
    if (!indices || indices->GetFirstIndex() >= 0 || indices->GetStripLengths().length() != 0 ||
        indices->GetPrimitiveType() != IndexBuffer::kTriangles || indices->GetPrimitiveCount() < 1 ||
        indices->GetPrimitiveCount() > m_MergePrimitiveLimit ||
        DrawnIndexCount(indices) > indices->GetIndexArray().length())
        return false;
    const VertexBuffer* vertices = node.vertexBuffer;
    if (!vertices)
        return false;
    int lo = 0, hi = 0;
    IndexSpan(indices, lo, hi);
    if (!Readable(vertices->GetPositions(nullptr), VertexArray::kShort, 3, 3, hi))
        return false;
    // The merge reads texture coordinates as 16-bit pairs and colours as
    // bytes; arrays of other kinds, or missing ones, keep the draw on the
    // ordinary path instead of being read as something they are not.
    if (!Readable(vertices->GetTexCoords(0, nullptr), VertexArray::kShort, 2, 4, hi))
        return false;
    const VertexArray* colours = vertices->GetColors();
    return !colours || Readable(colours, VertexArray::kByte, 3, 4, hi);
}

void Renderer::SetMergePrimitiveLimit(int limit)
{
    if (limit < kMinMergePrimitiveLimit || limit > kMaxMergePrimitiveLimit) {
        QX_LOG(qx::log::warn) << "Renderer: merge primitive limit " << limit << " refused (1 to 128)\n";
        return;
    }
    m_MergePrimitiveLimit = limit;
}

bool Renderer::AreMergeable(const SortedRenderNode& first, const SortedRenderNode& node)
{
    if (first.appearance == node.appearance)
        return true;
    const Appearance* a = dynamic_cast<const Appearance*>(first.appearance);
    const Appearance* b = dynamic_cast<const Appearance*>(node.appearance);
    if (!a || !b)
        return false;

    const Texture2D* ta = a->GetTexture(0);
    const Texture2D* tb = b->GetTexture(0);
    if (ta != tb && (!ta || !tb || ta->GetImage() != tb->GetImage()))
        return false;

    const CompositingMode* ca = a->GetCompositingMode();
    const CompositingMode* cb = b->GetCompositingMode();
    if (!ca || !cb) {
        QX_LOG(traceMerge) << "different cm\n";
        return false;
    }
    // Alpha writes are not compared: what reaches the screen is the colour.
    if (ca != cb &&
        (ca->GetBlending() != cb->GetBlending() || ca->GetAlphaThreshold() != cb->GetAlphaThreshold() ||
         ca->IsDepthTestEnabled() != cb->IsDepthTestEnabled() ||
         ca->IsDepthWriteEnabled() != cb->IsDepthWriteEnabled() ||
         ca->IsColorWriteEnabled() != cb->IsColorWriteEnabled() ||
         ca->GetDepthOffsetFactor() != cb->GetDepthOffsetFactor() ||
         ca->GetDepthOffsetUnits() != cb->GetDepthOffsetUnits()))
        return false;

    if (a->GetLODBias() != b->GetLODBias() || a->GetFog() != b->GetFog() || a->GetMaterial() != b->GetMaterial() ||
        a->GetLayer() != b->GetLayer())
        return false;

    const PolygonMode* pa = a->GetPolygonMode();
    const PolygonMode* pb = b->GetPolygonMode();
    if (pa == pb)
        return true;
    if (!pa || !pb)
        return false;
    return pa->GetCulling() == pb->GetCulling() && pa->GetWinding() == pb->GetWinding();
}

void Renderer::MergeRenderNode(const SortedRenderNode& node)
{
    const Mesh* mesh = node.mesh;
    const VertexBuffer* vertices = node.vertexBuffer;
    const IndexBuffer* indices = node.indexBuffer;
    const Appearance* appearance = dynamic_cast<const Appearance*>(node.appearance);

    const Vectormath::Aos::Matrix4 world = (mesh->GetUseWorldSpaceTransform() || !node.transform)
                                               ? Vectormath::Aos::Matrix4::identity()
                                               : *node.transform;

    const int count = DrawnIndexCount(indices);
    const midp::array<unsigned short>& list = indices->GetIndexArray();
    // No exact reserve here: growing by one draw at a time would copy the
    // whole list for every draw of a long run; the list's own doubling (and
    // its storage kept from frame to frame) does better.
    int lo = 0, hi = 0;
    IndexSpan(indices, lo, hi);
    const int base = static_cast<int>(m_MergeVertices.GetVertexCount());
    for (int i = 0; i < count; ++i) {
        // Indices up to 65535 keep their bit pattern; GL reads them unsigned.
        const int rebased = base - lo + list[i];
        m_MergeIndices.push_back(static_cast<short>(static_cast<uint16_t>(rebased)));
    }

    const int added = hi - lo + 1;
    qx::m3g::VBO::Vertex* out = m_MergeVertices.Grow(static_cast<size_t>(added));

    float sb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const VertexArray* positions = vertices->GetPositions(sb);
    float tb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const VertexArray* coords = vertices->GetTexCoords(0, tb);
    const VertexArray* colours = vertices->GetColors();

    // The colour the back end would set for this draw alone.
    float factor[4] = {1.0f, 1.0f, 1.0f, mesh->GetAlphaFactor()};
    if (appearance) {
        appearance->GetColor(factor);
        factor[3] = factor[3] * mesh->GetAlphaFactor() * appearance->GetAlphaGain();
    }
    const MeshExtensions& extensions = mesh->GetExtensions();
    for (int c = 0; c < 4; ++c)
        factor[c] *= extensions.color[c];
    const uint32_t defaultColour = static_cast<uint32_t>(vertices->GetDefaultColor());
    if (defaultColour != kOpaqueWhite) {
        factor[0] *= static_cast<float>((defaultColour >> 16) & 0xFF) * kByteToUnit;
        factor[1] *= static_cast<float>((defaultColour >> 8) & 0xFF) * kByteToUnit;
        factor[2] *= static_cast<float>(defaultColour & 0xFF) * kByteToUnit;
        factor[3] *= static_cast<float>((defaultColour >> 24) & 0xFF) * kByteToUnit;
    }
    const bool threeChannelColours = colours && colours->GetComponentCount() == 3;

    for (int i = 0; i < added; ++i) {
        const int v = lo + i;
        qx::m3g::VBO::Vertex& vertex = out[i];
        const Vectormath::Aos::Vector4 p(sb[1] + static_cast<float>(ReadShort(positions, v, 0)) * sb[0],
                                         sb[2] + static_cast<float>(ReadShort(positions, v, 1)) * sb[0],
                                         sb[3] + static_cast<float>(ReadShort(positions, v, 2)) * sb[0], 1.0f);
        const Vectormath::Aos::Vector4 w = world * p;
        vertex.x = w.getX();
        vertex.y = w.getY();
        vertex.z = w.getZ();
        vertex.u = tb[1] + static_cast<float>(ReadShort(coords, v, 0)) * tb[0];
        vertex.v = tb[2] + static_cast<float>(ReadShort(coords, v, 1)) * tb[0];
        if (colours) {
            // Three-channel colours are opaque.
            const uint8_t alpha = threeChannelColours ? 255 : ReadByte(colours, v, 3);
            vertex.red = ClampToByte(static_cast<float>(ReadByte(colours, v, 0)) * factor[0]);
            vertex.green = ClampToByte(static_cast<float>(ReadByte(colours, v, 1)) * factor[1]);
            vertex.blue = ClampToByte(static_cast<float>(ReadByte(colours, v, 2)) * factor[2]);
            vertex.alpha = ClampToByte(static_cast<float>(alpha) * factor[3]);
        } else {
            vertex.red = ClampToByte(factor[0] * 255.0f);
            vertex.green = ClampToByte(factor[1] * 255.0f);
            vertex.blue = ClampToByte(factor[2] * 255.0f);
            vertex.alpha = ClampToByte(factor[3] * 255.0f);
        }
    }
}

void Renderer::FlushMergeRun(const SortedRenderNode& first)
{
    if (m_MergeIndices.empty())
        RenderRenderNode(first);
    else
        RenderVBO(m_MergeVertices, m_MergeIndices, static_cast<const Appearance*>(first.appearance));
}

void Renderer::RenderMergedRenderNodeList(const RenderNodeList& list)
{
    const SortedRenderNode* first = nullptr;
    for (const SortedRenderNode& node : list) {
        const bool eligible = IsMergeable(node);
        if (first && eligible && AreMergeable(*first, node)) {
            // A run ends before its vertices would outgrow 16-bit indices;
            // the draw that did not fit starts the next run.
            int lo = 0, hi = 0;
            IndexSpan(node.indexBuffer, lo, hi);
            size_t needed = static_cast<size_t>(hi - lo + 1);
            if (m_MergeVertices.IsEmpty()) {
                IndexSpan(first->indexBuffer, lo, hi);
                needed += static_cast<size_t>(hi - lo + 1);
            }
            if (m_MergeVertices.GetVertexCount() + needed <= kMaxMergedVertices) {
                if (m_MergeVertices.IsEmpty())
                    MergeRenderNode(*first);
                MergeRenderNode(node);
                continue;
            }
        }
        if (first)
            FlushMergeRun(*first);
        if (eligible) {
            m_MergeVertices.Clear();
            m_MergeIndices.clear();
            m_MergeVertices.SetChanged(true);
            first = &node;
        } else {
            RenderRenderNode(node);
            first = nullptr;
        }
    }
    if (first)
        FlushMergeRun(*first);
}

}  // namespace m3g
