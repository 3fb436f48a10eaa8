/*
 * Holds what one part of a mesh is drawn with and tells the owning mesh whenever that changes. The
 * setters, animated visibility and duplication all end in the owner's draw cache being
 * invalidated, so a new path that changes a drawn field must do the same. Animation and reference
 * walks go on from here to the appearance, while the index buffer is only listed and searched.
 */
#include "microedition/m3g/Submesh.h"

#include <algorithm>
#include <limits>

#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {
// The comparison is strict: an animated value of 0.5 hides the submesh, 0.51 shows it.
constexpr float kVisibleAbove = 0.5f;
}

Submesh::Submesh() : m_Appearance(nullptr), m_IndexBuffer(nullptr), m_Owner(nullptr), m_Enabled(true) {}

Submesh::~Submesh()
{
    // The owner is not told here: m_Owner is a plain pointer that keeps no mesh alive.
    midp::AssignCounted(m_Appearance, static_cast<AppearanceBase*>(nullptr));
    midp::AssignCounted(m_IndexBuffer, static_cast<IndexBuffer*>(nullptr));
}

void Submesh::InternalDirtyOwner()
{
    if (m_Owner)
        m_Owner->InvalidateDrawCache();
}

void Submesh::SetIndexBuffer(IndexBuffer* indexBuffer)
{
    midp::AssignCounted(m_IndexBuffer, indexBuffer);
    InternalDirtyOwner();
}

void Submesh::SetAppearance(AppearanceBase* appearance)
{
    midp::AssignCounted(m_Appearance, appearance);
    InternalDirtyOwner();
}

void Submesh::SetEnabled(bool enabled)
{
    // An animation track may set the same visibility over and over; returning here spares the
    // owner a cache rebuild each time.
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    InternalDirtyOwner();
}

void Submesh::UpdateAnimationProperty(int property, const float* values)
{
    Object3D::UpdateAnimationProperty(property, values);
    // The pointer carries no length, so the caller must supply at least one value for VISIBILITY.
    if (property == VISIBILITY)
        SetEnabled(values[0] > kVisibleAbove);
}

void Submesh::UpdateAnimationProperty(int property, const midp::array<int>& values)
{
    Object3D::UpdateAnimationProperty(property, values);
    if (property != VISIBILITY)
        return;
    if (values.length() < 1) {
        QX_LOG(qx::log::warn) << "Submesh: visibility without a value refused\n";
        return;
    }
    // Integer values use no threshold: anything but 0 shows the submesh, negative values included.
    SetEnabled(values[0] != 0);
}

void Submesh::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    Submesh* target = static_cast<Submesh*>(copy);
    // The appearance is duplicated through the context, whereas the index buffer below is shared
    // with the original and merely counted once more.
    if (m_Appearance)
        target->SetAppearance(static_cast<AppearanceBase*>(m_Appearance->Duplicate(context)));
    target->SetIndexBuffer(m_IndexBuffer);
    target->SetEnabled(m_Enabled);
    target->InternalDirtyOwner();
}

void Submesh::FindReferences(Object3DFinder& finder) const
{
    Object3D::FindReferences(finder);
    FindIn(m_IndexBuffer, finder);
    FindIn(m_Appearance, finder);
}

int Submesh::AnimateReferences(int time) const
{
    if (!m_AnimationEnabled)
        return 0;
    // Starting from the largest value means that a submesh with no tracks and no appearance never
    // lowers the minimum its caller takes.
    int result = std::numeric_limits<int32_t>::max();
    for (int i = GetAnimationTrackCount() - 1; i >= 0; --i) {
        AnimationTrack* track = GetAnimationTrack(i);
        if (track)
            result = std::min(result, track->Animate(time));
    }
    if (m_Appearance)
        result = std::min(result, m_Appearance->Animate(time));
    return result;
}

int Submesh::GetReferences(midp::array<Object3D*>& references) const
{
    int count = Object3D::GetReferences(references);
    if (m_IndexBuffer)
        PutReference(references, count++, m_IndexBuffer);
    if (m_Appearance)
        PutReference(references, count++, m_Appearance);
    return count;
}

}  // namespace m3g
