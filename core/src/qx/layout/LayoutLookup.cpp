// Layout: finding entities by name and the setters and queries built on it.

#include <cwchar>

#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutLog.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"

namespace qx {
namespace layout {

// Searches its own list to the end before descending, so a name on this level wins over the same
// name in a sub-layout that stands earlier in the list. An entity with the right name but the
// wrong class is passed over and the search goes on. The result points at the list's own shared
// pointer, so it holds only until that list changes; null means not found.
const boost::shared_ptr<Entity>* Layout::InternalFind(const wchar_t* name, size_t length, ClassTest isA) const
{
    // A refused visit counts as not found, so a search one level up goes on with its next
    // sub-layout.
    const Visit visit(*this);
    if (!visit)
        return nullptr;
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        // The sizes are compared first, so compare stays within both strings, and isA runs only
        // for an entity that is there and has the name.
        if (entity && entity->id.size() == length && String::traits_type::compare(entity->id.data(), name, length) == 0 &&
            isA(*entity))
            return &entity;
    }
    // Only when nothing here has the name: a whole sub-tree at a time.
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        const Layout* nested = InternalNested(entity.get());
        if (const boost::shared_ptr<Entity>* found = nested ? nested->InternalFind(name, length, isA) : nullptr)
            return found;
    }
    return nullptr;
}

// The null test has to come before wcslen, which would read through the pointer. An empty name is
// let through and finds the first entity of the class whose id is empty.
const boost::shared_ptr<Entity>* Layout::InternalFind(const wchar_t* name, ClassTest isA) const
{
    QX_FAIL_COND_V(!name, traceLayout, nullptr, "layout " << m_Id);
    return InternalFind(name, std::wcslen(name), isA);
}

// Returned by value, so the caller shares ownership and the entity stays alive even if the layout
// drops it meanwhile.
boost::shared_ptr<Entity> Layout::GetEntity(const wchar_t* name) const
{
    return GetEntityRef<Entity>(name);
}

boost::shared_ptr<Entity> Layout::GetEntity(const String& name) const
{
    return InternalFindRef<Entity>(name);
}

boost::shared_ptr<AbstractColoredEntity> Layout::GetColoredEntity(const wchar_t* name) const
{
    return GetEntityRef<AbstractColoredEntity>(name);
}

boost::shared_ptr<AbstractColoredEntity> Layout::GetColoredEntity(const String& name) const
{
    return InternalFindRef<AbstractColoredEntity>(name);
}

boost::shared_ptr<ImageRegion> Layout::GetImageRegion(const wchar_t* name) const
{
    return GetEntityRef<ImageRegion>(name);
}

boost::shared_ptr<ImageRegion> Layout::GetImageRegion(const String& name) const
{
    return InternalFindRef<ImageRegion>(name);
}

boost::shared_ptr<SubLayout> Layout::GetSubLayout(const wchar_t* name) const
{
    return GetEntityRef<SubLayout>(name);
}

boost::shared_ptr<SubLayout> Layout::GetSubLayout(const String& name) const
{
    return InternalFindRef<SubLayout>(name);
}

boost::shared_ptr<AbstractText> Layout::GetTextEntity(const wchar_t* name) const
{
    return GetEntityRef<AbstractText>(name);
}

boost::shared_ptr<AbstractText> Layout::GetTextEntity(const String& name) const
{
    return InternalFindRef<AbstractText>(name);
}

// Hiding also stops taps, because InternalHit skips a hidden entity and everything inside a hidden
// sub-layout. InternalFind does not look at visible, so hiding an entity does not lose its name.
void Layout::SetEntityVisible(const wchar_t* name, bool visible)
{
    if (Entity* entity = GetEntity<Entity>(name))
        entity->visible = visible;
}

void Layout::SetEntityVisible(const String& name, bool visible)
{
    if (Entity* entity = InternalFindAs<Entity>(name))
        entity->visible = visible;
}

void Layout::SetEntityScale(const wchar_t* name, float scale)
{
    // Refused before the lookup, so after a NaN or an infinity the entity keeps its former scale.
    QX_FAIL_NOT_FINITE(traceLayout, scale);
    if (Entity* entity = GetEntity<Entity>(name)) {
        entity->scaleX = scale;
        entity->scaleY = scale;
        entity->transformed = true;
    }
}

// The pivot stays as it is; the overload with pivotX and pivotY replaces it together with the
// angle.
void Layout::SetEntityRotation(const wchar_t* name, float angle)
{
    QX_FAIL_NOT_FINITE(traceLayout, angle);
    if (Entity* entity = GetEntity<Entity>(name)) {
        entity->rotation = angle;
        entity->transformed = true;
    }
}

void Layout::SetEntityRotation(const wchar_t* name, float angle, float pivotX, float pivotY)
{
    QX_FAIL_NOT_FINITE(traceLayout, angle, pivotX, pivotY);
    if (Entity* entity = GetEntity<Entity>(name)) {
        entity->rotation = angle;
        entity->pivotX = pivotX;
        entity->pivotY = pivotY;
        entity->transformed = true;
    }
}

void Layout::SetImageRotation(const wchar_t* name, float angle)
{
    QX_FAIL_NOT_FINITE(traceLayout, angle);
    if (AbstractImageEntity* image = GetEntity<AbstractImageEntity>(name)) {
        image->rotation = angle;
        image->transformed = true;
        // Overwrites a pivot set through SetEntityRotation, so an image that must turn about
        // another point has to use that method instead.
        image->pivotX = 0.5f;
        image->pivotY = 0.5f;
    }
}

// The area is the one the entity itself is laid out in; for an entity inside a sub-layout that is
// the sub-layout's box. A default rectangle comes back both for an unknown name and for a
// non-finite argument.
BaseRectangle<float> Layout::GetEntityRect(const wchar_t* name, float x, float y, float width, float height) const
{
    QX_FAIL_NOT_FINITE_V(traceLayout, BaseRectangle<float>(), x, y, width, height);
    Entity* entity = GetEntity<Entity>(name);
    return entity ? entity->GetRect(x, y, width, height) : BaseRectangle<float>();
}

BaseRectangle<float> Layout::GetEntityRect(const String& name, float x, float y, float width, float height) const
{
    QX_FAIL_NOT_FINITE_V(traceLayout, BaseRectangle<float>(), x, y, width, height);
    Entity* entity = InternalFindAs<Entity>(name);
    return entity ? entity->GetRect(x, y, width, height) : BaseRectangle<float>();
}

namespace {

Layout::Point FirstVertexPosition(const Entity* entity, float x, float y, float width, float height)
{
    // The zeros are the answer for a missing entity, so a caller cannot tell an unknown name from
    // a vertex at 0, 0.
    float px = 0.0f, py = 0.0f;
    if (entity)
        entity->GetVertexPosition(0, x, y, width, height, px, py);
    return Layout::Point(px, py);
}

}  // namespace

Layout::Point Layout::GetEntityPosition(const wchar_t* name, float x, float y, float width, float height) const
{
    QX_FAIL_NOT_FINITE_V(traceLayout, Point(), x, y, width, height);
    return FirstVertexPosition(GetEntity<Entity>(name), x, y, width, height);
}

Layout::Point Layout::GetHelperPointPosition(const wchar_t* name, float x, float y, float width, float height) const
{
    QX_FAIL_NOT_FINITE_V(traceLayout, Point(), x, y, width, height);
    return FirstVertexPosition(GetEntity<HelperPoint>(name), x, y, width, height);
}

// Goes through SetText, so setting an unchanged value every frame does not disturb a running
// scroll.
void Layout::SetMutableText(const wchar_t* name, const String& text)
{
    if (MutableText* entity = GetEntity<MutableText>(name))
        entity->SetText(text);
}

void Layout::SetMutableText(const String& name, const String& text)
{
    if (MutableText* entity = InternalFindAs<MutableText>(name))
        entity->SetText(text);
}

void Layout::SetColoredEntityColor(const wchar_t* name, Color colour)
{
    if (AbstractColoredEntity* entity = GetEntity<AbstractColoredEntity>(name))
        entity->SetColor(colour);
}

void Layout::SetColoredEntityColor(const String& name, Color colour)
{
    if (AbstractColoredEntity* entity = InternalFindAs<AbstractColoredEntity>(name))
        entity->SetColor(colour);
}

void Layout::SetColoredEntityAlpha(const wchar_t* name, uint8_t alpha)
{
    if (AbstractColoredEntity* entity = GetEntity<AbstractColoredEntity>(name))
        entity->SetAlpha(alpha);
}

// Replaces the entity's earlier callback; an empty function makes it untouchable again, since
// InternalHit asks for a callback. On a sub-layout it turns the whole box into one target, and the
// entities inside no longer take part in hit tests. False means that no entity was found and
// nothing was registered.
bool Layout::RegisterOnTapCallback(const wchar_t* name, const boost::function<void()>& callback)
{
    Entity* entity = GetEntity<Entity>(name);
    if (!entity)
        return false;
    entity->onTap = callback;
    return true;
}

bool Layout::RegisterOnTapCallback(const String& name, const boost::function<void()>& callback)
{
    Entity* entity = InternalFindAs<Entity>(name);
    if (!entity)
        return false;
    entity->onTap = callback;
    return true;
}

}  // namespace layout
}  // namespace qx
