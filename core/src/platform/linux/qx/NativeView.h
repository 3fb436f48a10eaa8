#pragma once
// Every native view of our Linux layer. The pointer in a view handle is one
// of these, so a host can tell which view on its window takes touches.

namespace qx {

class ViewInteractive;

class NativeView {
public:
    virtual ~NativeView() {}
    // The touch tracking of the view; null for a view that takes no touches.
    virtual ViewInteractive* GetTouchView() { return nullptr; }
    // The window has laid the view out: it is on screen at its size.
    virtual void LayoutSubviews() {}
};

}  // namespace qx
