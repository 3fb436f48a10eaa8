#pragma once
// Hands pointer events 1 to 4 to a control's four handlers, each only when
// the event really is a pointer event of that kind. Internal to the kit.
//
// The touch view numbers its fingers from 0, and the controls keep -1 for
// "no finger": an event with a negative pointer would match a control that
// nobody holds (a release would click a button never pressed), so it is
// refused here, where input enters the kit.

#include "qx/EngineEvents.h"
#include "qx/PointerEvent.h"
#include "qx/log/Guard.h"
#include "qx/ui/UILog.h"

namespace qx::ui::detail {

template <class PointerEventT, class Receiver>
bool DeliverPointerEvent(Receiver& receiver, const Event& event, bool (Receiver::*handler)(const PointerEventT&))
{
    const auto* pointerEvent = dynamic_cast<const PointerEventT*>(&event);
    if (pointerEvent == nullptr)
        return false;
    QX_FAIL_COND_V(pointerEvent->GetPointer() < 0, warn, false,
                   "pointer " << pointerEvent->GetPointer() << " is not a finger");
    return (receiver.*handler)(*pointerEvent);
}

template <class Receiver>
bool DispatchPointerEvent(Receiver& receiver, const Event& event,
                          bool (Receiver::*press)(const PointerPressEvent&),
                          bool (Receiver::*move)(const PointerMoveEvent&),
                          bool (Receiver::*release)(const PointerReleaseEvent&),
                          bool (Receiver::*cancel)(const PointerCancelEvent&))
{
    switch (event.GetEventId()) {
    case kPointerPressEventId:
        return DeliverPointerEvent(receiver, event, press);
    case kPointerMoveEventId:
        return DeliverPointerEvent(receiver, event, move);
    case kPointerReleaseEventId:
        return DeliverPointerEvent(receiver, event, release);
    case kPointerCancelEventId:
        return DeliverPointerEvent(receiver, event, cancel);
    default:
        return false;
    }
}

}  // namespace qx::ui::detail
