#pragma once
// The plain loop: the game thread ticks under the loop's lock and presents
// every frame itself; the view's presentation paces it.

#include <atomic>

#include "qx/IRunLoop.h"
#include "qx/IThread.h"
#include "qx/ThreadLock.h"

namespace qx {

class ThreadedRunLoop : public IRunLoop {
public:
    explicit ThreadedRunLoop(IRunLoopDelegate& delegate);
    ~ThreadedRunLoop() override;

    bool Start() override;
    // The tick in progress finishes first.
    void Stop() override;
    // Stops and waits until the game thread has left its loop.
    void Join() override;
    bool IsThreaded() const override { return true; }
    void BeginRender() override;
    void EndRender(IViewM3G& view, const boost::shared_ptr<m3g::IRenderBuffer>& renderBuffer) override;

    bool IsFinished();

private:
    class GameThread : public IThread {
    public:
        explicit GameThread(ThreadedRunLoop& loop) : m_Loop(loop) {}
        void Run() override { m_Loop.InternalThreadMain(); }

    private:
        ThreadedRunLoop& m_Loop;
    };
    void InternalThreadMain();

    IRunLoopDelegate& m_Delegate;
    ThreadLock m_Lock;
    // Written under the lock by Stop and the game thread; Start writes them
    // before the thread exists.
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Finished{true};
    // Read by the game thread between ticks without the lock, so that Stop
    // is seen even when the game thread retakes the lock at once (locks are
    // not fair).
    std::atomic<bool> m_StopRequested{false};
    GameThread m_Thread;
};

}  // namespace qx
