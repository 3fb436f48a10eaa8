#include "qx/Task.h"

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {
constexpr float kSecondsPerNanosecond = 1e-9f;
}

Task::Task(float idleSleepSeconds)
    : m_JobMonitor(kJobIdle), m_Progress(0.0f), m_IdleSleepSeconds(0), m_IdleSleepNanoseconds(0)
{
    if (!IThread::SplitSeconds(idleSleepSeconds, m_IdleSleepSeconds, m_IdleSleepNanoseconds))
        QX_LOG(log::warn) << "Task: refusing idle sleep of " << idleSleepSeconds << " seconds; not sleeping\n";
}

Task::~Task() = default;

float Task::GetProgress()
{
    ThreadLockGuard guard(m_Lock);
    return m_Progress;
}

void Task::SetProgress(float progress)
{
    ThreadLockGuard guard(m_Lock);
    m_Progress = progress;
}

bool Task::RunWithRenderer(const RenderJob& job)
{
    if (job.empty()) {
        QX_LOG(log::error) << "Task: refusing an empty render job\n";
        return false;
    }
    // Claims the slot; a second worker waits here for the first job to end.
    m_JobMonitor.Wait(kJobIdle, kJobTaken);
    m_RenderJob = job;
    m_JobMonitor.Set(kJobWaiting);
    m_JobMonitor.Wait(kJobIdle, kJobIdle);
    return true;
}

void Task::UpdateRender(boost::intrusive_ptr<::m3g::Renderer> const& renderer)
{
    if (m_JobMonitor.Poll(kJobWaiting, kJobTaken)) {
        // The worker is released even when the job throws; otherwise it
        // would wait for ever on a slot that nobody frees.
        struct ReleaseSlot {
            ThreadMonitor& monitor;
            ~ReleaseSlot() { monitor.Set(kJobIdle); }
        } release{m_JobMonitor};
        m_RenderJob(renderer);
        return;
    }
    // Leaves the worker most of the processor while a layer waits for it.
    IThread::Sleep(static_cast<float>(m_IdleSleepSeconds) +
                   static_cast<float>(m_IdleSleepNanoseconds) * kSecondsPerNanosecond);
}

}  // namespace qx
