/*
 * Turns batches of touches into pointer events for one listener. A began touch is entered in a
 * shared list with a pointer id, moves update its entry, and an end or cancel sends a last event
 * and removes it. The lookup matches positions exactly, so each reported move has to reach the
 * list or the touch's next callback may find no entry.
 */
#include "platform/linux/qx/ViewInteractive.h"

#include "qx/IEventListener.h"
#include "qx/Orientation.h"
#include "qx/PointerEvent.h"

namespace qx {

ViewInteractive::ViewInteractive(IEventListener* listener) : m_Listener(listener) {}

// A null orientation counts as angle 0, and an angle other than 0, 90 or 180, such as -90, gives
// landscape left. The pointer is kept for later events, so the orientation must outlive its use
// here.
bool ViewInteractive::SetQXOrientation(const Orientation* orientation)
{
    m_Orientation = orientation;
    const int angle = orientation ? orientation->GetAngle() : 0;
    switch (angle) {
    case 0: m_StatusBarOrientation = kPortrait; break;
    case 90: m_StatusBarOrientation = kLandscapeRight; break;
    case 180: m_StatusBarOrientation = kPortraitUpsideDown; break;
    default: m_StatusBarOrientation = kLandscapeLeft; break;
    }
    return false;
}

ViewInteractive::TouchList::iterator ViewInteractive::InternalFindTouch(const PlatformTouch& touch)
{
    // Where the touch was is what identifies it; only when no entry is
    // there is it looked for where it is now. Testing both at once would
    // let a finger that slides onto another's spot be taken for that other
    // finger, and its own entry would never be released.
    for (auto it = m_Touches.begin(); it != m_Touches.end(); ++it)
        if (it->x == touch.previousX && it->y == touch.previousY)
            return it;
    for (auto it = m_Touches.begin(); it != m_Touches.end(); ++it)
        if (it->x == touch.x && it->y == touch.y)
            return it;
    return m_Touches.end();
}

ViewInteractive::TouchList::iterator ViewInteractive::InternalUpdateTouch(const PlatformTouch& touch,
                                                                          bool createNewTouch)
{
    auto it = InternalFindTouch(touch);
    if (it != m_Touches.end()) {
        it->x = touch.x;
        it->y = touch.y;
        return it;
    }
    if (!createNewTouch)
        return m_Touches.end();
    // The smallest id that no tracked touch uses.
    int id = 0;
    // The list is not sorted by id, so each clash restarts the scan. With ids 1, 0 in list order,
    // 0 clashes at the second entry, and only a new pass finds that 1 is taken too, giving 2.
    for (bool clash = true; clash;) {
        clash = false;
        for (const TouchInfo& t : m_Touches) {
            if (t.pointer == id) {
                ++id;
                clash = true;
                break;
            }
        }
    }
    m_Touches.push_back(TouchInfo{touch.x, touch.y, id});
    return std::prev(m_Touches.end());
}

template <class EventT>
void ViewInteractive::InternalSend(const TouchInfo& info)
{
    if (!m_Listener)
        return;
    // Fractions are cut toward zero before the turn, so 10.9 becomes 10.
    int32_t x = static_cast<int32_t>(info.x);
    int32_t y = static_cast<int32_t>(info.y);
    if (m_Orientation)
        m_Orientation->Transform(x, y);
    m_Listener->OnEvent(EventT(x, y, info.pointer));
}

void ViewInteractive::TouchesBegan(const std::vector<PlatformTouch>& touches)
{
    for (const PlatformTouch& t : touches) {
        auto it = InternalUpdateTouch(t, true);
        if (it != m_Touches.end())
            InternalSend<PointerPressEvent>(*it);
    }
}

void ViewInteractive::TouchesMoved(const std::vector<PlatformTouch>& touches)
{
    for (const PlatformTouch& t : touches) {
        // A move that matches no entry is dropped, since without its press the listener would not
        // know the pointer.
        auto it = InternalUpdateTouch(t, false);
        if (it != m_Touches.end())
            InternalSend<PointerMoveEvent>(*it);
    }
}

template <class EventT>
void ViewInteractive::InternalFinish(const std::vector<PlatformTouch>& touches)
{
    for (const PlatformTouch& t : touches) {
        // Looked up without updating, so the last event carries the tracked position: an entry at
        // (10, 10) whose touch ends at (12, 10) is released at (10, 10).
        auto it = InternalFindTouch(t);
        if (it == m_Touches.end())
            continue;
        // Sent before the erase, which destroys the entry the event is built from.
        InternalSend<EventT>(*it);
        m_Touches.erase(it);
    }
}

void ViewInteractive::TouchesEnded(const std::vector<PlatformTouch>& touches)
{
    InternalFinish<PointerReleaseEvent>(touches);
}

void ViewInteractive::TouchesCancelled(const std::vector<PlatformTouch>& touches)
{
    InternalFinish<PointerCancelEvent>(touches);
}

void ViewInteractive::ClearInput()
{
    for (const TouchInfo& t : m_Touches)
        InternalSend<PointerCancelEvent>(t);
    m_Touches.clear();
}

}  // namespace qx
