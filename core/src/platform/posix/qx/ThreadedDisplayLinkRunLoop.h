#pragma once
// The loop paced by the host's display refresh: the game thread runs free;
// a finished frame is presented on the game thread at once or, in safe mode,
// handed to the main thread and presented at the next refresh.
//
// Present state: 0 idle, 1 drawing, 2 a frame waits for the main thread,
// 3 the application was deactivated (drop the frame in progress).
//
// A view whose context is current on one thread at a time (a window's GL
// view) hands the context over with the frame (IViewM3G::HandOverForPresent):
// the game thread lets it go and waits until the main thread has presented,
// then takes it back, so that neither thread ever issues GL calls without
// it. The main thread presents such a frame only while the context is let
// go; a view that needs no hand-over is presented at the next refresh as it
// is, and only the next BeginRender waits.

#include <atomic>
#include <mutex>

#include "qx/IRunLoop.h"
#include "qx/IThread.h"

namespace qx {

class ThreadedDisplayLinkRunLoop : public IRunLoop {
public:
    enum PresentState { kIdle = 0, kDrawing = 1, kWaiting = 2, kDeactivated = 3 };

    explicit ThreadedDisplayLinkRunLoop(IRunLoopDelegate& delegate);
    // Ends the game thread after its current tick and waits for it, so the
    // delegate is never ticked once the loop is gone.
    ~ThreadedDisplayLinkRunLoop() override;

    bool Start() override;
    // Pause presentation; the game thread goes on.
    void Stop() override;
    void Join() override { Stop(); }
    bool IsThreaded() const override { return true; }
    void BeginRender() override;
    void EndRender(IViewM3G& view, const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer) override;
    void OnDeactivateThreadUnsafe() override;
    void SetSafeMode(bool on) override;

    // Main thread, once per display refresh.
    void OnDisplayLink();

    int GetPresentState() const { return m_PresentState.load(); }
    bool IsPaused() const { return m_Paused.load(); }

private:
    // Game thread: lets the stored view's context go and waits while the
    // frame waits for the main thread, then takes the context back.
    void InternalAwaitPresent();
    void InternalWait();

    class GameThread : public IThread {
    public:
        explicit GameThread(ThreadedDisplayLinkRunLoop& loop) : m_Loop(loop) {}
        void Run() override;

    private:
        ThreadedDisplayLinkRunLoop& m_Loop;
    };

    IRunLoopDelegate& m_Delegate;
    std::atomic<int> m_PresentState{kIdle};
    // The frame handed to the main thread; the lock keeps the game thread's
    // store and the main thread's present apart even while safe mode
    // switches under them.
    std::mutex m_PresentLock;
    boost::shared_ptr<m3g::IRenderBuffer> m_RenderBuffer;
    IViewM3G* m_PresentView = nullptr;
    // Under the present lock: whether the stored view hands its context
    // over for presenting, and whether the game thread has let it go now.
    bool m_NeedsHandOver = false;
    bool m_HandedOver = false;
    std::atomic<bool> m_Paused{true};
    std::atomic<bool> m_Terminate{false};
    bool m_Started = false;
    GameThread m_Thread;
};

}  // namespace qx
