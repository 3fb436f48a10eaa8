/*
 * Keeps a counted reference to each mode, taken and dropped through AssignCounted. A subclass
 * destructor and this one may both call InternalReleaseModes: the first call leaves the pointers
 * null, so the second releases nothing. DuplicateTo goes through the setters to give the copy
 * references of its own.
 */
#include "microedition/m3g/AppearanceBase.h"

#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/PolygonMode.h"

namespace m3g {

AppearanceBase::AppearanceBase() : m_Layer(0), m_PolygonMode(nullptr), m_CompositingMode(nullptr) {}

AppearanceBase::~AppearanceBase()
{
    InternalReleaseModes();
}

void AppearanceBase::InternalReleaseModes()
{
    midp::AssignCounted(m_PolygonMode, static_cast<PolygonMode*>(nullptr));
    midp::AssignCounted(m_CompositingMode, static_cast<CompositingMode*>(nullptr));
}

void AppearanceBase::SetPolygonMode(PolygonMode* mode)
{
    midp::AssignCounted(m_PolygonMode, mode);
}

void AppearanceBase::SetCompositingMode(CompositingMode* mode)
{
    midp::AssignCounted(m_CompositingMode, mode);
}

void AppearanceBase::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    // The cast is unchecked: copy must be an AppearanceBase or a subclass of it.
    AppearanceBase* target = static_cast<AppearanceBase*>(copy);
    target->m_Layer = m_Layer;
    target->SetPolygonMode(m_PolygonMode);
    target->SetCompositingMode(m_CompositingMode);
}

int AppearanceBase::GetReferences(midp::array<Object3D*>& references) const
{
    // The base's count is the first free index, and null modes use none.
    int count = Object3D::GetReferences(references);
    if (m_CompositingMode)
        PutReference(references, count++, m_CompositingMode);
    if (m_PolygonMode)
        PutReference(references, count++, m_PolygonMode);
    return count;
}

}  // namespace m3g
