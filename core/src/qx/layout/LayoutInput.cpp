// Layout: hit tests and taps.

#include "qx/layout/Layout.h"
#include "qx/layout/LayoutLog.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"

namespace qx {
namespace layout {

const boost::shared_ptr<Entity>* Layout::InternalHit(float x, float y, float width, float height, float pointerX,
                                                     float pointerY)
{
    const Visit visit(*this);
    if (!visit)
        return nullptr;
    // The earliest entity in the list wins, although later ones are drawn
    // over it. A hidden entity is not there for the player to touch.
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        if (entity && entity->visible && entity->onTap && entity->ContainsPoint(x, y, width, height, pointerX, pointerY))
            return &entity;
    }
    // A sub-layout with no callback of its own lets its entities take part,
    // laid out in its box.
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        SubLayout* sub = dynamic_cast<SubLayout*>(entity.get());
        if (!sub || !sub->visible || sub->onTap || !sub->referencedLayout())
            continue;
        const BaseRectangle<float> box = sub->GetRect(x, y, width, height);
        if (const boost::shared_ptr<Entity>* found = sub->referencedLayout()->InternalHit(
                box.x, box.y, box.width, box.height, pointerX, pointerY))
            return found;
    }
    return nullptr;
}

boost::shared_ptr<Entity> Layout::Hit(float x, float y, float width, float height, float pointerX, float pointerY)
{
    QX_FAIL_NOT_FINITE_V(traceLayout, boost::shared_ptr<Entity>(), x, y, width, height, pointerX, pointerY);
    const boost::shared_ptr<Entity>* found = InternalHit(x, y, width, height, pointerX, pointerY);
    return found ? *found : boost::shared_ptr<Entity>();
}

bool Layout::OnPointerPressed(float x, float y, float width, float height, float pointerX, float pointerY,
                              int pointer)
{
    // -1 stands for "no pointer" in every entity's press state: a press by
    // it would be one that every unpressed entity already has.
    QX_FAIL_COND_V(pointer < 0, traceLayout, false, "pointer " << pointer);
    QX_FAIL_NOT_FINITE_V(traceLayout, false, x, y, width, height, pointerX, pointerY);
    ResetPointerState(pointer);
    const boost::shared_ptr<Entity> hit = Hit(x, y, width, height, pointerX, pointerY);
    if (!hit)
        return false;
    hit->pressedPointer = pointer;
    return true;
}

bool Layout::OnPointerReleased(float x, float y, float width, float height, float pointerX, float pointerY,
                               int pointer)
{
    QX_FAIL_COND_V(pointer < 0, traceLayout, false, "pointer " << pointer);
    QX_FAIL_NOT_FINITE_V(traceLayout, false, x, y, width, height, pointerX, pointerY);
    // Held for the call: the callback may take the entity out of its layout.
    const boost::shared_ptr<Entity> hit = Hit(x, y, width, height, pointerX, pointerY);
    if (!hit || hit->pressedPointer != pointer)
        return false;
    // A copy runs, so that a callback that resets the layout or registers
    // another callback does not destroy the function object it is running in.
    const boost::function<void()> callback = hit->onTap;
    callback();
    return true;
}

void Layout::ResetPointerState(int pointer)
{
    const Visit visit(*this);
    if (!visit)
        return;
    for (const boost::shared_ptr<Entity>& entity : m_Entities) {
        if (!entity)
            continue;
        if (entity->pressedPointer == pointer)
            entity->pressedPointer = -1;
        if (Layout* nested = InternalNested(entity.get()))
            nested->ResetPointerState(pointer);
    }
}

}  // namespace layout
}  // namespace qx
