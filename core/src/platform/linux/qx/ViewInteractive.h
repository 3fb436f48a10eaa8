#pragma once
// Touch tracking of the interactive view. A touch source (a script in
// headless runs, the mouse and touch screen in a window) reports touches in
// began, moved, ended and cancelled callbacks, each touch with its current
// and previous position in the view, in points. The view recognises a touch
// by position alone, gives each finger the smallest free pointer id while it
// is down, and sends pointer events turned into the engine's screen
// orientation to its listener.

#include <cstdint>
#include <list>
#include <vector>

namespace qx {

class IEventListener;
class Orientation;

// One touch as the source reports it.
struct PlatformTouch {
    float x = 0.0f, y = 0.0f;                  // current location in the view
    float previousX = 0.0f, previousY = 0.0f;  // location at the callback before
};

class ViewInteractive {
public:
    struct TouchInfo {
        float x;
        float y;
        int pointer;
    };
    using TouchList = std::list<TouchInfo>;

    // Interface orientations of the status bar.
    enum StatusBarOrientation {
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeRight = 3,
        kLandscapeLeft = 4,
    };

    // The listener is not owned and may be null (touches are still tracked).
    explicit ViewInteractive(IEventListener* listener);

    IEventListener* GetListener() const { return m_Listener; }

    // Not owned. Answers false, so the view stack offers the orientation to
    // the views below as well.
    bool SetQXOrientation(const Orientation* orientation);
    // This machine has no status bar; the value is kept for the host.
    int GetStatusBarOrientation() const { return m_StatusBarOrientation; }

    void TouchesBegan(const std::vector<PlatformTouch>& touches);
    void TouchesMoved(const std::vector<PlatformTouch>& touches);
    void TouchesEnded(const std::vector<PlatformTouch>& touches);
    void TouchesCancelled(const std::vector<PlatformTouch>& touches);
    // Cancels every tracked touch, oldest first.
    void ClearInput();

    const TouchList& GetTouches() const { return m_Touches; }

private:
    TouchList::iterator InternalFindTouch(const PlatformTouch& touch);
    TouchList::iterator InternalUpdateTouch(const PlatformTouch& touch, bool createNewTouch);
    template <class EventT>
    void InternalSend(const TouchInfo& info);
    template <class EventT>
    void InternalFinish(const std::vector<PlatformTouch>& touches);

    TouchList m_Touches;
    IEventListener* m_Listener;
    const Orientation* m_Orientation = nullptr;
    int m_StatusBarOrientation = kPortrait;
};

}  // namespace qx
