#pragma once
// A native view that lives on the host's main thread and draws itself (a
// text field, a web page): work for it comes from other threads through the
// main thread's queue, and its look goes to the window it lies on as a
// picture (ViewCompositor) each time it changes.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/NativeView.h"

namespace qx {

class HostWindow;
class MainThreadQueue;
struct ViewPicture;

class DrawnNativeView : public NativeView {
public:
    // The main thread's queue, not owned (null: no host, work runs where it
    // is sent); the name goes into log lines.
    DrawnNativeView(MainThreadQueue* mainThread, const char* name);

    // Any thread: hands work on the view to the main thread without waiting.
    // Work that finds the view gone when its turn comes is dropped: work
    // from other threads has run by then (the owner waits for the view's
    // goodbye, queued behind it), so only work the main thread handed to
    // itself can find it so.
    void Perform(const boost::function<void()>& work);

    // Main thread: the view as it looks now, upright at its own size, with
    // where it lies on the screen; null when there is nothing to show.
    virtual boost::shared_ptr<ViewPicture> Draw(float pixelsPerPoint) const = 0;

protected:
    // Runs the work on the main thread and waits for it; at once without a
    // host, or once the host takes no more work.
    void InternalPerformAndWait(const boost::function<void()>& work);
    // Main thread: hands the view's look to the window (hides it when it
    // draws nothing); nothing without a window.
    void InternalShowOn(HostWindow* window) const;
    // Main thread: the window forgets the view, picture and all, without a
    // word to it.
    void InternalLeave(HostWindow* window);

    const char* m_Name;

private:
    MainThreadQueue* m_MainThread;
    // Lives as long as the view: work handed to the main thread checks it.
    boost::shared_ptr<int> m_Token;
};

}  // namespace qx
