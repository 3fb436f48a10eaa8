#pragma once
// The window the host shows: the native views pushed by the engine lie on
// it, top view in front, with a status bar the top view may ask for. Each
// host (the scripted headless host, the SDL2 window) implements it; every
// call comes on the host's main thread.
//
// The window shows the device screen upright; views that draw themselves
// (text fields, web pages) lay their pictures over the game's frames
// through its compositor. It also keeps which text field is being edited
// (the first responder): at most one at a time.

#include <vector>

#include "platform/linux/qx/ViewCompositor.h"
#include "qx/IView.h"

namespace qx {

class TextInput;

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

    // The upright device screen the views lie on, in points, and the pixels
    // per point of the frames the window shows.
    void SetScreen(float widthPoints, float heightPoints, float pixelsPerPoint);
    float GetScreenWidthPoints() const { return m_ScreenWidth; }
    float GetScreenHeightPoints() const { return m_ScreenHeight; }
    float GetPixelsPerPoint() const { return m_PixelsPerPoint; }

    // Native views on the window, back to front.
    const std::vector<void*>& GetViews() const { return m_Views; }
    void* GetTopView() const { return m_Views.empty() ? nullptr : m_Views.back(); }

    ViewCompositor& GetCompositor() { return m_Compositor; }
    // A view that goes away while still on the window (its owner never had
    // it hidden) is taken off the list without a word.
    void ForgetView(const void* view);

    // The field being edited, or null. Setting another ends nothing by
    // itself: the field that gives way resigns first.
    TextInput* GetFirstResponder() const { return m_FirstResponder; }
    void SetFirstResponder(TextInput* field);
    // The edited field moved: its box on the screen (points), where a
    // window with an input method puts its candidates.
    void MoveTextInputArea(float x, float y, float width, float height);

protected:
    // What ShowView and HideView do to the list: a view shown again comes
    // to the front rather than appearing twice; each view learns which
    // window it lies on. False when the view was not on the window.
    void InternalAttachView(const ViewHandle& view);
    bool InternalDetachView(const ViewHandle& view);

    // Editing began or ended, and where the edited field lies (screen
    // points): a window with an input method starts, stops and places it.
    virtual void OnTextInputStarted() {}
    virtual void OnTextInputStopped() {}
    virtual void OnTextInputArea(float /*x*/, float /*y*/, float /*width*/, float /*height*/) {}

private:
    std::vector<void*> m_Views;
    ViewCompositor m_Compositor;
    TextInput* m_FirstResponder = nullptr;
    float m_ScreenWidth = 768.0f;
    float m_ScreenHeight = 1024.0f;
    float m_PixelsPerPoint = 1.0f;
};

}  // namespace qx
