#pragma once
// A touch: press, move, release or cancel. Positions are points of the
// screen as turned by the current orientation; pointer is the touch's index
// given by the touch view. Pointer events are the only engine events that can
// be copied, which is what lets them cross from the main thread to the game
// thread through the input queue.

#include <cstdint>

#include <boost/make_shared.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"

namespace qx {

namespace detail {
String PointerEventText(const String& name, int32_t x, int32_t y, int32_t pointer);
}

template <int N, auto Name>
class PointerEvent : public BaseEvent<N, Name> {
public:
    PointerEvent(int32_t x, int32_t y, int32_t pointer) : m_X(x), m_Y(y), m_Pointer(pointer) {}

    int32_t GetX() const { return m_X; }
    int32_t GetY() const { return m_Y; }
    int32_t GetPointer() const { return m_Pointer; }

    // "{0}(x={1}, y={2}, pointer={3})" with the name and the three values.
    String ToString() const override
    {
        return detail::PointerEventText(BaseEvent<N, Name>::GetName(), m_X, m_Y, m_Pointer);
    }

    boost::shared_ptr<Event> Clone() const override { return boost::make_shared<PointerEvent>(*this); }

private:
    int32_t m_X;
    int32_t m_Y;
    int32_t m_Pointer;
};

using PointerPressEvent = PointerEvent<kPointerPressEventId, &_PointerPressEventName>;
using PointerMoveEvent = PointerEvent<kPointerMoveEventId, &_PointerMoveEventName>;
using PointerReleaseEvent = PointerEvent<kPointerReleaseEventId, &_PointerReleaseEventName>;
using PointerCancelEvent = PointerEvent<kPointerCancelEventId, &_PointerCancelEventName>;

}  // namespace qx
