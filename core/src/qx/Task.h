#pragma once
// A background loading job. The job's body runs on a worker thread,
// publishes its progress for the layer that waits for it, and hands graphics
// work to the game thread, the only thread that may use the renderer:
//
//   worker:      RunWithRenderer(job)   waits for the slot, posts the job,
//                                       waits until the job has run
//   game thread: UpdateRender(renderer) runs a posted job inside the frame's
//                drawing, or sleeps the idle interval when none waits
//
// Job monitor values: 0 idle, 1 a job waits for the game thread, 2 the slot
// is taken (a job is being handed over or is running), 3 stopped (the task
// was asked to stop: no job is handed over any more).
//
// Stopping: the owner, or the application's tear-down through StopAll, asks
// a task to stop with RequestCancel; the task's body checks
// IsCancelRequested between its stages and returns early. A cancelled task's
// RunWithRenderer no longer waits for the game thread (which may be parked
// or gone for good): a job not yet taken is dropped and the call answers
// false. StopAndWait then waits for Run to end within a bound, so that what
// the task reads is released only after it.

#include <atomic>
#include <cstdint>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include "qx/IThread.h"
#include "qx/ThreadLock.h"
#include "qx/ThreadMonitor.h"

namespace m3g {
class Renderer;
}

namespace qx {

class Task : public IThread {
public:
    typedef boost::function<void(boost::intrusive_ptr<::m3g::Renderer> const&)> RenderJob;

    static constexpr int32_t kJobIdle = 0;
    static constexpr int32_t kJobWaiting = 1;
    static constexpr int32_t kJobTaken = 2;
    static constexpr int32_t kJobStopped = 3;
    // How long a shutdown waits for a task asked to stop: its longest stage
    // under the memory checkers, with room to spare.
    static constexpr float kStopWaitSeconds = 20.0f;

    // idleSleepSeconds: how long UpdateRender sleeps the game thread when no
    // job waits (loader tasks use 0.05 s, the car loader 0.01 s). A negative
    // or non-finite value is refused with a log line and means no sleep.
    explicit Task(float idleSleepSeconds);
    ~Task() override;

    float GetProgress();
    void SetProgress(float progress);

    // Worker thread: runs job with the renderer on the game thread and
    // returns once it has run there. An empty job is refused with a log line
    // and false, since it would fail on the game thread instead. The call
    // blocks until the owning layer calls UpdateRender, or until the task is
    // asked to stop (false: the job was dropped, or it ran just before).
    bool RunWithRenderer(const RenderJob& job);

    // Game thread, from the owning layer's drawing while the task runs.
    void UpdateRender(boost::intrusive_ptr<::m3g::Renderer> const& renderer);

    // Any thread. Asks the body to stop at its next check and frees a
    // worker waiting for the game thread. It cannot be taken back.
    void RequestCancel();
    bool IsCancelRequested() const;
    // Worker thread: sleeps `seconds`, or less when asked to stop meanwhile;
    // true when asked to stop.
    bool SleepUnlessCancelled(float seconds);
    // Owner: asks the task to stop and waits at most `seconds` for its Run
    // to end. True once no thread is in Run (also for a task never
    // started); false, with a log line, when it still runs at the bound.
    bool StopAndWait(float seconds = kStopWaitSeconds);
    // The application's tear-down, once the game thread has stopped (so no
    // task is being started): asks every task that exists to stop, then
    // waits for them together for at most `seconds`. False, with a log
    // line, when one still runs at the bound.
    static bool StopAll(float seconds = kStopWaitSeconds);
    // Any thread: asks every task that exists to stop, without waiting. The
    // tear-down asks before it waits for the game thread, whose frame may be
    // waiting for a worker's step: the step then leaves at its next check.
    static void RequestCancelAll();

    int32_t GetIdleSleepSeconds() const { return m_IdleSleepSeconds; }
    int32_t GetIdleSleepNanoseconds() const { return m_IdleSleepNanoseconds; }

private:
    ThreadMonitor m_JobMonitor;
    // Set once, before the monitor moves to stopped; read at every step of
    // a hand-over, so that a stop between two steps is never missed.
    std::atomic<bool> m_Cancelled{false};
    RenderJob m_RenderJob;
    ThreadLock m_Lock;
    float m_Progress;
    int32_t m_IdleSleepSeconds;
    int32_t m_IdleSleepNanoseconds;
};

}  // namespace qx
