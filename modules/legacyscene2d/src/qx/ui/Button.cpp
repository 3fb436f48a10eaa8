#include "qx/ui/Button.h"

#include "qx/ui/PointerDispatch.h"

namespace qx::ui {

Button::Button(const String& name_) : Widget(name_), m_State(Normal), m_RequestedState(Normal), m_PointerId(-1) {}

Button::~Button() = default;

bool Button::OnEvent(const Event& event)
{
    return detail::DispatchPointerEvent(*this, event, &Button::OnPointerPress, &Button::OnPointerMove,
                                        &Button::OnPointerRelease, &Button::OnPointerCancel);
}

void Button::OnUpdate(const Timestep& /*step*/)
{
    if (m_RequestedState != Released) {
        m_State = m_RequestedState;
        return;
    }
    // A requested release walks through the states one frame at a time, so
    // that even a tap whose press and release came in one frame shows
    // Pressed, then Released, then Normal.
    switch (m_State) {
    case Pressed:
        OnClick();
        m_State = Released;
        break;
    case Released:
        m_RequestedState = Normal;
        m_State = Normal;
        break;
    case Normal:
    case PressedOutside:
        m_State = Pressed;
        break;
    }
}

void Button::OnClick()
{
    if (m_ClickHandler) {
        m_ClickHandler();
        return;
    }
    // The button's own OnEvent ignores clicks, so the event climbs to the
    // first ancestor that takes it.
    const ClickEvent event(name);
    PostEvent(event);
}

void Button::SetState(ButtonState state)
{
    m_RequestedState = state;
}

bool Button::OnPointerPress(const PointerPressEvent& event)
{
    // The shown state decides: a button still showing Released (the frame
    // after a click) or held by another finger refuses the press.
    if (!HitTest(event.GetX(), event.GetY()) || m_State != Normal)
        return false;
    SetState(Pressed);
    m_PointerId = event.GetPointer();
    return true;
}

bool Button::OnPointerMove(const PointerMoveEvent& event)
{
    if (event.GetPointer() != m_PointerId)
        return false;
    SetState(HitTest(event.GetX(), event.GetY()) ? Pressed : PressedOutside);
    return true;
}

bool Button::OnPointerRelease(const PointerReleaseEvent& event)
{
    if (event.GetPointer() != m_PointerId)
        return false;
    m_PointerId = -1;
    SetState(HitTest(event.GetX(), event.GetY()) ? Released : Normal);
    return true;
}

bool Button::OnPointerCancel(const PointerCancelEvent& event)
{
    if (event.GetPointer() != m_PointerId)
        return false;
    SetState(Normal);
    m_PointerId = -1;
    // Never consumed: every other node that holds this finger must let go
    // too.
    return false;
}

}  // namespace qx::ui
