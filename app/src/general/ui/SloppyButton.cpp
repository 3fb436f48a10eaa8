#include "general/ui/SloppyButton.h"

#include "qx/ui/PointerDispatch.h"

namespace general {
namespace ui {

SloppyButton::SloppyButton(const qx::String& widgetName) : qx::ui::Widget(widgetName) {}

SloppyButton::~SloppyButton() {}

bool SloppyButton::OnEvent(const qx::Event& event)
{
    // The handlers' answers are dropped on purpose: a held button must not
    // hide the touch from the layers under it (steering reads the same
    // finger).
    qx::ui::detail::DispatchPointerEvent(*this, event, &SloppyButton::OnPointerPress, &SloppyButton::OnPointerMove,
                                         &SloppyButton::OnPointerRelease, &SloppyButton::OnPointerCancel);
    return false;
}

void SloppyButton::SetState(SloppyButtonState newState)
{
    if (newState == state)
        return;
    if (newState == Pressed) {
        if (onPress)
            onPress();
    } else if (state == Pressed) {
        if (onRelease)
            onRelease();
    }
    state = newState;
}

void SloppyButton::InternalTouch(int x, int y)
{
    if (onTouch)
        onTouch(x - bounds.x, y - bounds.y);
}

bool SloppyButton::OnPointerPress(const qx::PointerPressEvent& event)
{
    // A second finger on a held button changes nothing.
    if (!HitTest(event.GetX(), event.GetY()) || state != Idle)
        return false;
    trackedPointer = event.GetPointer();
    SetState(Pressed);
    InternalTouch(event.GetX(), event.GetY());
    return false;
}

bool SloppyButton::OnPointerMove(const qx::PointerMoveEvent& event)
{
    const bool inside = HitTest(event.GetX(), event.GetY());
    if (event.GetPointer() == trackedPointer) {
        if (inside) {
            SetState(Pressed);
            InternalTouch(event.GetX(), event.GetY());
        } else {
            SetState(DraggedOut);
        }
    }
    // Any finger sliding onto an idle button presses it, even one that
    // landed elsewhere or rested on it while another held it.
    if (inside && state == Idle) {
        trackedPointer = event.GetPointer();
        SetState(Pressed);
    }
    return false;
}

bool SloppyButton::InternalEndHold(int pointer)
{
    if (pointer != trackedPointer)
        return false;
    trackedPointer = -1;
    SetState(Idle);
    return false;
}

bool SloppyButton::OnPointerRelease(const qx::PointerReleaseEvent& event)
{
    return InternalEndHold(event.GetPointer());
}

bool SloppyButton::OnPointerCancel(const qx::PointerCancelEvent& event)
{
    return InternalEndHold(event.GetPointer());
}

}  // namespace ui
}  // namespace general
