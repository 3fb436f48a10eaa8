#pragma once
// Every native view of our Linux layer. The pointer in a view handle is one
// of these, so a host can tell which view on its window takes touches,
// which one a touch lands on and which one is edited.

namespace qx {

class HostWindow;
class TextInput;
class QXWebView;
class ViewInteractive;

class NativeView {
public:
    virtual ~NativeView() {}
    // The touch tracking of the view; null for a view that takes no touches.
    virtual ViewInteractive* GetTouchView() { return nullptr; }
    // The window has laid the view out: it is on screen at its size.
    virtual void LayoutSubviews() {}
    // Main thread: the window the view now lies on, or null once it is
    // taken off.
    virtual void DidMoveToWindow(HostWindow* /*window*/) {}

    // Main thread. Whether a touch that begins at the point (the upright
    // screen's points, as the device reports them) lands on this view; a
    // touch that lands on no view passes on to the views below. A view with
    // touch tracking takes every point it is given; any other view takes
    // the touches that land on it itself (OnTouchBegan, OnTouchEnded).
    virtual bool HitTest(float /*x*/, float /*y*/) { return GetTouchView() != nullptr; }
    virtual void OnTouchBegan(float /*x*/, float /*y*/) {}
    // Where the touch ended, or that it was cancelled.
    virtual void OnTouchEnded(float /*x*/, float /*y*/, bool /*cancelled*/) {}

    // The view as a text field or a web page, for the host's keyboard and
    // script; null for other views.
    virtual TextInput* GetTextInput() { return nullptr; }
    virtual QXWebView* GetWebView() { return nullptr; }
};

}  // namespace qx
