#include "qx/Task.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

constexpr float kSecondsPerNanosecond = 1e-9f;
// How often a sleeping worker looks whether it was asked to stop.
constexpr float kCancelCheckSeconds = 0.005f;

// Every task that exists, so that the tear-down can stop those it does not
// own. A task enters in its constructor and leaves in its destructor, both
// under the lock, so StopAll never reaches a task being destroyed.
ThreadLock& RegistryLock()
{
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

std::vector<Task*>& Registry()
{
    static std::vector<Task*>* tasks = new std::vector<Task*>;
    return *tasks;
}

std::chrono::steady_clock::duration Bounded(float seconds)
{
    const float kept = std::isfinite(seconds) && seconds > 0.0f ? std::min(seconds, 1.0e6f) : 0.0f;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(kept));
}

}  // namespace

Task::Task(float idleSleepSeconds)
    : m_JobMonitor(kJobIdle), m_Progress(0.0f), m_IdleSleepSeconds(0), m_IdleSleepNanoseconds(0)
{
    if (!IThread::SplitSeconds(idleSleepSeconds, m_IdleSleepSeconds, m_IdleSleepNanoseconds))
        QX_LOG(log::warn) << "Task: refusing idle sleep of " << idleSleepSeconds << " seconds; not sleeping\n";
    ThreadLockGuard guard(RegistryLock());
    Registry().push_back(this);
}

Task::~Task()
{
    ThreadLockGuard guard(RegistryLock());
    std::vector<Task*>& tasks = Registry();
    tasks.erase(std::remove(tasks.begin(), tasks.end(), this), tasks.end());
}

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
    if (m_Cancelled.load())
        return false;
    // Claims the slot; a second worker waits here for the first job to end.
    if (m_JobMonitor.WaitEither(kJobIdle, kJobStopped, kJobTaken) == kJobStopped || m_Cancelled.load()) {
        m_JobMonitor.Set(kJobStopped);
        return false;
    }
    m_RenderJob = job;
    m_JobMonitor.Set(kJobWaiting);
    // A stop that came while the job was handed over finds it waiting, or
    // this does: either way it is dropped, unless a frame took it already.
    if (m_Cancelled.load() && m_JobMonitor.CompareAndSet(kJobWaiting, kJobStopped)) {
        m_RenderJob.clear();
        return false;
    }
    // A job the game thread has taken is waited for: it runs there now, on
    // what this worker made.
    if (m_JobMonitor.WaitUntilEither(kJobIdle, kJobStopped) == kJobStopped) {
        // Dropped before any frame took it (nobody will now).
        m_RenderJob.clear();
        return false;
    }
    return true;
}

void Task::UpdateRender(boost::intrusive_ptr<::m3g::Renderer> const& renderer)
{
    if (!m_Cancelled.load() && m_JobMonitor.Poll(kJobWaiting, kJobTaken)) {
        // The worker is released even when the job throws; otherwise it
        // would wait for ever on a slot that nobody frees.
        struct ReleaseSlot {
            Task& task;
            ~ReleaseSlot() { task.m_JobMonitor.Set(kJobIdle); }
        } release{*this};
        RenderJob job;
        job.swap(m_RenderJob);
        job(renderer);
        return;
    }
    // Leaves the worker most of the processor while a layer waits for it.
    IThread::Sleep(static_cast<float>(m_IdleSleepSeconds) +
                   static_cast<float>(m_IdleSleepNanoseconds) * kSecondsPerNanosecond);
}

void Task::RequestCancel()
{
    m_Cancelled.store(true);
    // A slot that is idle or holds a job no frame has taken stops now; one
    // taken is released by its holder, who sees the flag.
    if (!m_JobMonitor.CompareAndSet(kJobIdle, kJobStopped))
        m_JobMonitor.CompareAndSet(kJobWaiting, kJobStopped);
}

bool Task::IsCancelRequested() const
{
    return m_Cancelled.load();
}

bool Task::SleepUnlessCancelled(float seconds)
{
    // In short slices, so that a stop ends the sleep within one of them.
    const auto end = std::chrono::steady_clock::now() + Bounded(seconds);
    while (!m_Cancelled.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        const float left = std::chrono::duration<float>(end - now).count();
        IThread::Sleep(std::min(left, kCancelCheckSeconds));
    }
    return true;
}

bool Task::StopAndWait(float seconds)
{
    RequestCancel();
    if (WaitForRunEnd(seconds))
        return true;
    QX_LOG(log::error) << "Task: a task asked to stop still runs after " << seconds << " s\n";
    return false;
}

void Task::RequestCancelAll()
{
    ThreadLockGuard guard(RegistryLock());
    for (Task* task : Registry())
        task->RequestCancel();
}

bool Task::StopAll(float seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + Bounded(seconds);
    // The waits hold no lock and no task: a task that ends may be destroyed
    // by its owner, and a task's body may make and destroy tasks of its own.
    std::vector<std::shared_ptr<IThreadRuns>> running;
    {
        ThreadLockGuard guard(RegistryLock());
        for (Task* task : Registry()) {
            task->RequestCancel();
            running.push_back(task->GetRuns());
        }
    }
    for (const std::shared_ptr<IThreadRuns>& runs : running) {
        const auto left = deadline - std::chrono::steady_clock::now();
        const float leftSeconds = std::max(0.0f, std::chrono::duration<float>(left).count());
        if (!IThread::WaitForRunEnd(runs, leftSeconds)) {
            QX_LOG(log::error) << "Task: a task asked to stop still runs after " << seconds
                               << " s; the shutdown goes on without it\n";
            return false;
        }
    }
    return true;
}

}  // namespace qx
