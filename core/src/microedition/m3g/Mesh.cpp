/*
 * Keeps a mesh's submeshes, vertex buffer and tint, and derives the list of draws from them. The
 * submesh list holds plain pointers with one count per entry, while each submesh records its
 * owner, so adding, replacing or dropping one must keep count and owner in step. SetSubmesh and
 * SetSubmeshCount mark the draw cache out of date, GetDrawCount rebuilds it, and
 * GetDrawInformation only reads it, so a caller asks for the count first. Animation reaches the
 * tint through UpdateAnimationProperty. Duplication copies the submeshes but shares the vertex
 * buffer.
 */
#include "microedition/m3g/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/MeshUtil.h"
#include "qx/log/Guard.h"

namespace m3g {

namespace {
constexpr float kChannelMax = 255.0f;

// The integer part of channel x 255, clamped to one byte so that a tint
// outside 0 to 1 never spills into the neighbouring channel.
uint32_t ChannelBits(float channel)
{
    const double v = static_cast<double>(channel) * kChannelMax;
    if (!(v > 0.0))
        return 0;  // negative or NaN
    // Returning here also keeps the cast below in range, since converting a double too large for
    // uint32_t is undefined in C++. A channel of 1.5 gives 382.5 and ends as 255; 0.5 gives 127.5
    // and is cut to 127.
    if (v >= kChannelMax)
        return 255u;
    return static_cast<uint32_t>(v);
}
}  // namespace

// The cache starts out of date so that the first GetDrawCount builds it. The other constructors
// delegate here, so the setters they call work on initialised fields.
Mesh::Mesh() : m_DrawCacheDirty(true), m_VertexBuffer(nullptr), m_UseWorldSpaceTransform(false) {}

Mesh::Mesh(VertexBuffer* vertices, IndexBuffer* indices, Appearance* appearance) : Mesh()
{
    SetVertexBuffer(vertices);
    SetSubmeshCount(1);
    m_Submeshes[0]->SetIndexBuffer(indices);
    m_Submeshes[0]->SetAppearance(appearance);
}

Mesh::Mesh(VertexBuffer* vertices, midp::array<IndexBuffer*>& indices, midp::array<Appearance*>& appearances)
    : Mesh()
{
    SetVertexBuffer(vertices);
    SetSubmeshCount(indices.length());
    for (int i = 0; i < indices.length(); ++i)
        m_Submeshes[static_cast<size_t>(i)]->SetIndexBuffer(indices[i]);
    // More appearances than index buffers have no submesh to go to.
    const int n = std::min(indices.length(), appearances.length());
    for (int i = 0; i < n; ++i)
        m_Submeshes[static_cast<size_t>(i)]->SetAppearance(appearances[i]);
}

Mesh::Mesh(int submeshCount, int) : Mesh()
{
    SetSubmeshCount(submeshCount);
}

Mesh::~Mesh()
{
    m_DrawCache.clear();
    for (Submesh* s : m_Submeshes) {
        // A submesh counted elsewhere outlives the mesh, so its owner is cleared before the count
        // is given up. The test leaves alone a submesh that has since been given another owner.
        if (s->GetOwner() == this)
            s->SetOwner(nullptr);
        midp::DECREF(s);
    }
    m_Submeshes.clear();
    midp::AssignCounted(m_VertexBuffer, static_cast<VertexBuffer*>(nullptr));
}

void Mesh::SetVertexBuffer(VertexBuffer* vertices)
{
    midp::AssignCounted(m_VertexBuffer, vertices);
}

void Mesh::SetSubmeshCount(int count)
{
    if (count < 0) {
        QX_LOG(qx::log::warn) << "Mesh: submesh count " << count << " refused\n";
        count = 0;
    }
    // Shrinking drops from the end, so lower indexes keep their submeshes: going from 4 to 2
    // releases submesh 3, then submesh 2.
    while (static_cast<int>(m_Submeshes.size()) > count) {
        Submesh* s = m_Submeshes.back();
        m_Submeshes.pop_back();
        if (s->GetOwner() == this)
            s->SetOwner(nullptr);
        midp::DECREF(s);
    }
    while (static_cast<int>(m_Submeshes.size()) < count) {
        Submesh* s = new Submesh();
        // This count belongs to the list entry; it is given back by the loop above, by SetSubmesh
        // or by the destructor.
        s->_incRef();
        s->SetOwner(this);
        m_Submeshes.push_back(s);
    }
    m_DrawCacheDirty = true;
}

bool Mesh::InternalCheckIndex(int index, const char* what) const
{
    if (index < 0 || index >= GetSubmeshCount()) {
        QX_LOG(qx::log::warn) << "Mesh: " << what << " of submesh " << index << " of " << GetSubmeshCount()
                              << " refused\n";
        return false;
    }
    return true;
}

bool Mesh::SetSubmesh(int index, const midp::ReferenceCountedPointer<Submesh>& submesh)
{
    if (!InternalCheckIndex(index, "SetSubmesh"))
        return false;
    if (!submesh) {
        QX_LOG(qx::log::warn) << "Mesh: null submesh " << index << " refused\n";
        return false;
    }
    Submesh*& slot = m_Submeshes[static_cast<size_t>(index)];
    Submesh* old = slot;
    // The slot is a plain pointer, so the list needs a count of its own besides the one the
    // caller's pointer holds.
    submesh->_incRef();
    slot = submesh.get();
    // Putting a submesh back into its own slot skips this, and the count added above cancels the
    // one released below. Otherwise the owner must be cleared before the release, which may delete
    // the old submesh.
    if (old != slot && old->GetOwner() == this)
        old->SetOwner(nullptr);
    midp::DECREF(old);
    slot->SetOwner(this);
    m_DrawCacheDirty = true;
    return true;
}

Submesh* Mesh::GetSubmesh(int index) const
{
    if (index < 0 || index >= GetSubmeshCount())
        return nullptr;
    return m_Submeshes[static_cast<size_t>(index)];
}

IndexBuffer* Mesh::GetIndexBuffer(int index) const
{
    Submesh* s = GetSubmesh(index);
    return s ? s->GetIndexBuffer() : nullptr;
}

AppearanceBase* Mesh::GetAppearance(int index) const
{
    Submesh* s = GetSubmesh(index);
    return s ? s->GetAppearance() : nullptr;
}

void Mesh::SetIndexBuffer(int index, IndexBuffer* indices)
{
    if (InternalCheckIndex(index, "SetIndexBuffer"))
        m_Submeshes[static_cast<size_t>(index)]->SetIndexBuffer(indices);
}

void Mesh::SetAppearance(int index, Appearance* appearance)
{
    SetAppearanceBase(index, appearance);
}

void Mesh::SetAppearanceBase(int index, AppearanceBase* appearance)
{
    if (InternalCheckIndex(index, "SetAppearance"))
        m_Submeshes[static_cast<size_t>(index)]->SetAppearance(appearance);
}

void Mesh::SetColor(float r, float g, float b, float a)
{
    // All four channels are checked before the first is written, so a bad one cannot leave a
    // half-changed tint.
    QX_FAIL_NOT_FINITE(qx::log::warn, r, g, b, a);
    m_Extensions.color[0] = r;
    m_Extensions.color[1] = g;
    m_Extensions.color[2] = b;
    m_Extensions.color[3] = a;
}

// A tint of red 1, green 0.5, blue 0, alpha 1 packs as 0xFFFF7F00. An alpha of 0.5 or more sets
// the top bit, so the returned int is negative.
int Mesh::GetColor() const
{
    const uint32_t argb = (ChannelBits(m_Extensions.color[3]) << 24) | (ChannelBits(m_Extensions.color[0]) << 16) |
                          (ChannelBits(m_Extensions.color[1]) << 8) | ChannelBits(m_Extensions.color[2]);
    return static_cast<int>(argb);
}

// Although const, this may rewrite the mutable cache, so two threads must not call it on one mesh
// at the same time.
int Mesh::GetDrawCount() const
{
    if (m_DrawCacheDirty)
        RebuildDrawCache();
    return static_cast<int>(m_DrawCache.size());
}

// The pointers handed out are borrowed: the cache holds the counts and drops them at the next
// rebuild, so a caller that keeps them longer needs counts of its own.
bool Mesh::GetDrawInformation(int index, IndexBuffer*& indices, AppearanceBase*& appearance) const
{
    if (index < 0 || index >= static_cast<int>(m_DrawCache.size()))
        return false;
    const DrawCacheNode& node = m_DrawCache[static_cast<size_t>(index)];
    indices = node.indexBuffer.get();
    appearance = node.appearance.get();
    return true;
}

// Draws come in the order in which their appearances are first met. With submeshes using
// appearances A, B, A and buffers that can be joined, the result is two draws: A with the first
// and third buffers, then B.
void Mesh::RebuildDrawCache() const
{
    m_DrawCache.clear();
    m_DrawCacheDirty = false;
    for (Submesh* s : m_Submeshes) {
        // Skipped submeshes leave no gap, so a draw index is not a submesh index.
        if (!s->IsEnabled() || !s->GetAppearance() || !s->GetIndexBuffer())
            continue;
        bool joined = false;
        for (DrawCacheNode& node : m_DrawCache) {
            // The search goes on after a failed join, because earlier failures can have left
            // several draws with the same appearance.
            if (node.appearance.get() != s->GetAppearance())
                continue;
            // Both buffers are held already, so wrapping them is safe.
            const qx::m3g::MeshUtil::IndexBufferPtr both = qx::m3g::MeshUtil::ConcatIndexBuffers(
                qx::m3g::MeshUtil::IndexBufferPtr(node.indexBuffer.get()),
                qx::m3g::MeshUtil::IndexBufferPtr(s->GetIndexBuffer()));
            if (both) {
                // The draw now holds the joined buffer, so a third matching submesh is joined to
                // that result. The submeshes keep their own buffers, from which the next rebuild
                // starts again.
                node.indexBuffer = both.get();
                joined = true;
                break;
            }
        }
        if (!joined)
            m_DrawCache.push_back({s->GetAppearance(), s->GetIndexBuffer()});
    }
}

void Mesh::UpdateAnimationProperty(int property, const float* values)
{
    Node::UpdateAnimationProperty(property, values);
    // Four floats are read without a length to check; Object3D::Animate pads shorter samples to
    // four before calling this.
    if (property == COLOR)
        SetColor(values[0], values[1], values[2], values[3]);
}

void Mesh::UpdateAnimationProperty(int property, const midp::array<int>& values)
{
    Node::UpdateAnimationProperty(property, values);
    if (property != COLOR)
        return;
    const int n = values.length();
    if (n < 3) {
        QX_LOG(qx::log::warn) << "Mesh: colour with " << n << " values refused\n";
        return;
    }
    // Integer channels run from 0 to 255 and are scaled to 0 to 1 here. Three values such as 255,
    // 0, 51 give 1, 0, 0.2 with an alpha of 1.
    SetColor(static_cast<float>(values[0]) / kChannelMax, static_cast<float>(values[1]) / kChannelMax,
             static_cast<float>(values[2]) / kChannelMax, n == 4 ? static_cast<float>(values[3]) / kChannelMax : 1.0f);
}

void Mesh::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Node::DuplicateTo(copy, context);
    Mesh* target = static_cast<Mesh*>(copy);
    // The list must have its full length first, because SetSubmesh refuses an index past the end.
    // The empty submeshes made here are placeholders replaced below.
    target->SetSubmeshCount(GetSubmeshCount());
    target->m_UseWorldSpaceTransform = m_UseWorldSpaceTransform;
    if (m_VertexBuffer)
        target->SetVertexBuffer(m_VertexBuffer);
    for (int i = 0; i < GetSubmeshCount(); ++i) {
        // Duplicate returns an uncounted object, so this pointer holds it until the list has taken
        // its own count. A submesh already copied in this run comes back as that same copy.
        midp::ReferenceCountedPointer<Submesh> s(
            static_cast<Submesh*>(m_Submeshes[static_cast<size_t>(i)]->Duplicate(context)));
        target->SetSubmesh(i, s);
    }
    target->m_DrawCacheDirty = true;
}

void Mesh::FindReferences(Object3DFinder& finder) const
{
    Node::FindReferences(finder);
    FindIn(m_VertexBuffer, finder);
    for (Submesh* s : m_Submeshes)
        FindIn(s, finder);
}

int Mesh::AnimateReferences(int time) const
{
    if (!m_AnimationEnabled)
        return 0;
    // The largest value is the neutral start for a minimum, and it is what a mesh with no tracks
    // and no submeshes returns. Results of 500 and 300 give 300.
    int result = std::numeric_limits<int32_t>::max();
    for (int i = GetAnimationTrackCount() - 1; i >= 0; --i) {
        AnimationTrack* track = GetAnimationTrack(i);
        if (track)
            result = std::min(result, track->Animate(time));
    }
    for (Submesh* s : m_Submeshes)
        result = std::min(result, s->Animate(time));
    return result;
}

// The count advances even when the array has no room, so an empty array yields the size needed.
// One track, two submeshes and a vertex buffer take indexes 0 to 3 and return 4.
int Mesh::GetReferences(midp::array<Object3D*>& references) const
{
    int count = Node::GetReferences(references);
    for (Submesh* s : m_Submeshes)
        PutReference(references, count++, s);
    if (m_VertexBuffer)
        PutReference(references, count++, m_VertexBuffer);
    return count;
}

}  // namespace m3g
