#pragma once
// A touch button: follows one finger from press to release, shows Pressed
// and Released for at least one frame each, and reports a click to its
// handler or, without one, as a ClickEvent bubbling up the tree. A Button
// paints only its children; a skin's button class paints it.

#include <boost/function.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/PointerEvent.h"
#include "qx/ui/Widget.h"

namespace qx::ui {

inline constexpr wchar_t _ClickEventName[] = L"ClickEvent";

// Carries a copy of the clicked button's name.
class ClickEvent : public BaseEvent<kClickEventId, &_ClickEventName> {
public:
    explicit ClickEvent(const String& name) : m_Name(name) {}
    const String& GetName() const { return m_Name; }

private:
    String m_Name;
};

class Button : public Widget {
public:
    enum ButtonState { Normal = 0, Pressed = 1, PressedOutside = 2, Released = 3 };

    explicit Button(const String& name);
    ~Button() override;

    // Pointer events 1 to 4 go to their handlers; nothing else is consumed.
    bool OnEvent(const Event& event) override;
    // Takes the requested state over (a requested Released passes through
    // Pressed and reports the click). Replaces the node update: neither the
    // animation nor the children are updated.
    void OnUpdate(const Timestep& step) override;

    // Reports a click: the handler if set, else a ClickEvent posted upward.
    virtual void OnClick();
    // Asks for a state; the shown state follows at the next update.
    virtual void SetState(ButtonState state);

    bool OnPointerPress(const PointerPressEvent& event);
    bool OnPointerMove(const PointerMoveEvent& event);
    bool OnPointerRelease(const PointerReleaseEvent& event);
    bool OnPointerCancel(const PointerCancelEvent& event);

    ButtonState GetState() const { return m_State; }
    ButtonState GetRequestedState() const { return m_RequestedState; }
    // The pointer holding the button, -1 for none.
    int GetPointerId() const { return m_PointerId; }

    void SetClickHandler(const boost::function<void()>& handler) { m_ClickHandler = handler; }

private:
    ButtonState m_State;
    ButtonState m_RequestedState;
    int m_PointerId;
    boost::function<void()> m_ClickHandler;
};

}  // namespace qx::ui
