#pragma once
// The window the host shows: the native views pushed by the engine lie on
// it, top view in front, with a status bar the top view may ask for. Each
// host (the scripted headless host, the SDL2 window) implements it; every
// call comes on the host's main thread.

#include "qx/IView.h"

namespace qx {

class HostWindow {
public:
    virtual ~HostWindow() {}
    virtual void MakeKeyAndVisible() = 0;
    // Un-hides the native view, adds it to the window and brings it to the
    // front.
    virtual void ShowView(const ViewHandle& view) = 0;
    // Hides the native view and takes it off the window.
    virtual void HideView(const ViewHandle& view) = 0;
    // Between the two, changes to the window play as one flip from the left
    // of the given length.
    virtual void BeginTransition(double seconds) = 0;
    virtual void CommitTransition() = 0;
    virtual void SetStatusBarStyle(int style, bool animated) = 0;
    virtual void SetStatusBarHidden(bool hidden) = 0;
};

}  // namespace qx
