#pragma once
// A touch area for controls that are held rather than tapped (the driving
// buttons). It goes down when a finger lands on it or slides onto it, stays
// tied to that finger while it drifts off and back, and goes up only when
// that finger lifts or the system cancels the touch. It draws nothing and
// never consumes an event, so other widgets and layers see the same touches.
//
// Lives in its layer's widget tree; game thread only.

#include <boost/function.hpp>

#include "qx/PointerEvent.h"
#include "qx/ui/Widget.h"

namespace general {
namespace ui {

class SloppyButton : public qx::ui::Widget {
public:
    enum SloppyButtonState { Idle = 0, Pressed = 1, DraggedOut = 2 };

    explicit SloppyButton(const qx::String& name);
    ~SloppyButton() override;

    // Pointer events 1 to 4 go to their handlers (a pointer below 0 is
    // refused with a log line); anything else is ignored. Always false, and
    // nothing is passed on to the children from here.
    bool OnEvent(const qx::Event& event) override;

    bool OnPointerPress(const qx::PointerPressEvent& event);
    bool OnPointerMove(const qx::PointerMoveEvent& event);
    bool OnPointerRelease(const qx::PointerReleaseEvent& event);
    bool OnPointerCancel(const qx::PointerCancelEvent& event);

    // Entering Pressed calls onPress; leaving Pressed for Idle or DraggedOut
    // calls onRelease; the same state again does nothing. The callback runs
    // before state takes the new value.
    virtual void SetState(SloppyButtonState newState);

    SloppyButtonState state = Idle;
    // The finger holding the button; -1 for none.
    int trackedPointer = -1;
    // Set by the owner after construction; an empty one is skipped.
    boost::function<void()> onPress;
    boost::function<void()> onRelease;
    // The finger's position relative to the bounds' origin, on a press and
    // on every move inside while held.
    boost::function<void(int, int)> onTouch;

private:
    // The tracked finger is gone: the button goes up (onRelease only when it
    // was still inside).
    bool InternalEndHold(int pointer);
    void InternalTouch(int x, int y);
};

}  // namespace ui
}  // namespace general
