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
// is taken (a job is being handed over or is running).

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
    // blocks until the owning layer calls UpdateRender.
    bool RunWithRenderer(const RenderJob& job);

    // Game thread, from the owning layer's drawing while the task runs.
    void UpdateRender(boost::intrusive_ptr<::m3g::Renderer> const& renderer);

    int32_t GetIdleSleepSeconds() const { return m_IdleSleepSeconds; }
    int32_t GetIdleSleepNanoseconds() const { return m_IdleSleepNanoseconds; }

private:
    ThreadMonitor m_JobMonitor;
    RenderJob m_RenderJob;
    ThreadLock m_Lock;
    float m_Progress;
    int32_t m_IdleSleepSeconds;
    int32_t m_IdleSleepNanoseconds;
};

}  // namespace qx
