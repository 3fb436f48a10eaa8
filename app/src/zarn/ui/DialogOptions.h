#pragma once
// What a dialog shows and does: its message (already looked up in the
// string table), the actions its buttons run, an update callback that can
// close it by itself, and whether the layers under it stand still while it
// is up. The callbacks that are set choose the dialog screen:
//
//     confirm  decline  OK button  update   screen
//     set      set      any        any      53 question with OK and cancel
//     set      -        true       any      54 notice with an OK button
//     set      -        false      any      51 notice closed by a tap anywhere
//     -        set      any        any      55 notice with a cancel button
//     -        -        any        set      52 notice that closes by itself
//     -        -        any        -        -1 none: no dialog is built
//
//     boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(text, false);
//     options->confirmCallback = [] { ... };
//     options->declineCallback = [] { ... };
//     screen->TransitionToDialog(options);
//
// A screen layer keeps the options of a requested dialog until its screen
// has transitioned out, then hands them to the screen factory's
// CreateDialog. Held by shared pointer. Game thread only.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {

class DialogOptions {
public:
    typedef boost::function<void()> ActionCallback;
    // True once whatever the dialog waits for is done.
    typedef boost::function<bool(const qx::Timestep&)> UpdateCallback;

    // The screen id of options that select no dialog.
    static constexpr int32_t kNoDialogScreen = -1;

    explicit DialogOptions(const qx::String& text = qx::String(), bool holds = false)
        : message(text), holdsUpdates(holds)
    {
    }
    virtual ~DialogOptions() {}

    // The dialog screen of the table above.
    int32_t GetLayoutScreen() const
    {
        if (confirmCallback && declineCallback)
            return kConfirmationDialogScreen;
        if (confirmCallback)
            return okButton ? kOKNotificationScreen : kTapNotificationScreen;
        if (declineCallback)
            return kCancelNotificationScreen;
        return updateCallback ? kWaitingNotificationScreen : kNoDialogScreen;
    }
    // Each calls its callback when one is set.
    void Confirm() const
    {
        if (confirmCallback)
            confirmCallback();
    }
    void Decline() const
    {
        if (declineCallback)
            declineCallback();
    }
    // The update callback's answer; false without one.
    bool Update(const qx::Timestep& step) const { return updateCallback ? updateCallback(step) : false; }

    qx::String message;
    ActionCallback confirmCallback;
    ActionCallback declineCallback;
    UpdateCallback updateCallback;
    // A notice confirmed by an OK button rather than by a tap anywhere.
    bool okButton = false;
    // While the dialog is up the layers under it are not updated (a race
    // under a pause question stands still).
    bool holdsUpdates;
};

}  // namespace ui
}  // namespace zarn
