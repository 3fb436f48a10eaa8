#pragma once
// The loop that owns the game thread: it calls the application's step over
// and over on a thread of its own, brackets every drawn frame with
// BeginRender and EndRender, and decides where and when a finished frame is
// presented.
//
// Two loops exist. Where the host offers a per-refresh callback on its main
// thread (DisplayRefresh), the game thread runs free and frames are
// presented either on the game thread at once or, in safe mode, on the main
// thread at the next refresh. Otherwise the plain loop ticks under a lock and
// presents every frame itself.

#include <atomic>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace qx {

class IViewM3G;
namespace m3g {
class IRenderBuffer;
}

// True while the game thread is between BeginRender and EndRender; the
// renderer checks it whenever it binds a frame buffer.
extern bool allowRender;
// Whether finished frames are presented on the main thread. Written by the
// thread that switches safe mode, read by the game thread.
extern std::atomic<bool> g_SafeMode;
// Outstanding safe-mode requests.
extern int s_SafeMode;

class IRunLoopDelegate {
public:
    virtual ~IRunLoopDelegate() {}
    // One tick of the game.
    virtual void OnRunLoopTick() = 0;
};

class IRunLoop {
public:
    virtual ~IRunLoop() {}
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void Join() = 0;
    virtual bool IsThreaded() const = 0;
    virtual void BeginRender() = 0;
    virtual void EndRender(IViewM3G& view, const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer) = 0;
    virtual void OnDeactivateThreadUnsafe() {}
    virtual void SetSafeMode(bool /*on*/) {}

    // The display-refresh loop where the host offers a refresh callback,
    // else the plain loop; not started.
    static boost::shared_ptr<IRunLoop> CreateRunLoop(IRunLoopDelegate& delegate);
    // Counts a safe-mode request (true) or its end (false): the first request
    // turns safe mode on for the application's loop, the end of the last
    // turns it off.
    static void RequireSafeMode(bool on);
    // The loop of the application, which safe-mode requests switch; the
    // application frame sets it when it makes its loop.
    static void SetApplicationRunLoop(const boost::shared_ptr<IRunLoop>& loop);
};

// The per-refresh callback of the host's main thread, in place of a
// display link. A host that paces presentation by the display (a window)
// enables it and calls Refresh once per display refresh on its main thread;
// a host that does not (headless runs) leaves it off, and the plain loop is
// used.
class DisplayRefresh {
public:
    static void SetAvailable(bool available);
    static bool IsAvailable();
    // Main thread: runs the registered callback unless paused.
    static void Refresh();

    // Used by the display-refresh loop.
    static void SetCallback(const boost::function<void()>& callback);
    static void ClearCallback();
};

}  // namespace qx
