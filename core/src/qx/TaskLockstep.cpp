/*
 * Keeps two threads in step with two counters under one lock: RunStep raises m_Granted,
 * WaitForTurn raises m_Asked, and each then polls the other's counter. Asking for a turn also
 * reports that the step before it has ended. Whichever side runs out of time clears m_Enabled,
 * which the other side sees at its next look and stops waiting.
 */
#include "qx/TaskLockstep.h"

#include <chrono>
#include <cmath>

#include "qx/IThread.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

typedef std::chrono::steady_clock Clock;

// How long either side sleeps between two looks at the other.
constexpr float kPollSeconds = 0.001f;

Clock::time_point Deadline(float seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(seconds));
}

}  // namespace

TaskLockstep::TaskLockstep(float waitSeconds) : m_WaitSeconds(waitSeconds)
{
    // NaN compares false with zero, so only the isfinite test catches it; Deadline relies on a
    // finite, positive wait.
    if (!std::isfinite(waitSeconds) || waitSeconds <= 0.0f) {
        QX_LOG(log::warn) << "TaskLockstep: refusing a wait of " << waitSeconds << " seconds; waiting "
                          << kWaitSeconds << "\n";
        m_WaitSeconds = kWaitSeconds;
    }
}

TaskLockstep::~TaskLockstep() = default;

void TaskLockstep::SetEnabled(bool on)
{
    ThreadLockGuard guard(m_Lock);
    m_Enabled = on;
}

bool TaskLockstep::IsEnabled() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Enabled;
}

uint64_t TaskLockstep::GetTurnsGranted() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Granted;
}

uint64_t TaskLockstep::GetTurnsAsked() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Asked;
}

bool TaskLockstep::RunStep(const boost::function<void()>& work, const boost::function<bool()>& finished)
{
    if (!IsEnabled())
        return false;
    // finished and work take the task's own locks: never under this one,
    // which the worker takes with none of them held.
    if (finished && finished())
        return true;
    uint64_t turn = 0;
    {
        ThreadLockGuard guard(m_Lock);
        // Looked at again because the lock was free while finished ran, and a turn must not be
        // counted once the lockstep is off.
        if (!m_Enabled)
            return false;
        turn = ++m_Granted;
    }
    const Clock::time_point deadline = Deadline(m_WaitSeconds);
    for (;;) {
        if (work)
            work();
        if (finished && finished())
            return true;
        {
            ThreadLockGuard guard(m_Lock);
            if (!m_Enabled)
                return false;
            // With turn 1 granted, m_Asked at 1 means the step is pending or running; 2 means the
            // worker came back, so it is done.
            if (m_Asked > turn)
                return true;
            // Tested after the counters, so a step that ended during a long work call still counts
            // as taken.
            if (Clock::now() >= deadline) {
                m_Enabled = false;
                QX_LOG(log::warn) << "TaskLockstep: the worker's step " << turn << " did not end within "
                                  << m_WaitSeconds << " s; the task goes on out of step with the frames\n";
                return false;
            }
        }
        IThread::Sleep(kPollSeconds);
    }
}

void TaskLockstep::WaitForTurn(const boost::function<bool()>& stop)
{
    uint64_t turn = 0;
    {
        ThreadLockGuard guard(m_Lock);
        if (!m_Enabled)
            return;
        turn = ++m_Asked;
    }
    const Clock::time_point deadline = Deadline(m_WaitSeconds);
    for (;;) {
        {
            ThreadLockGuard guard(m_Lock);
            if (!m_Enabled || m_Granted >= turn)
                return;
            if (Clock::now() >= deadline) {
                m_Enabled = false;
                QX_LOG(log::warn) << "TaskLockstep: the game thread gave no turn " << turn << " within "
                                  << m_WaitSeconds << " s; the task goes on out of step with the frames\n";
                return;
            }
        }
        // Called with the lock released; the turn asked for stays counted, so a RunStep waiting on
        // the previous step still returns.
        if (stop && stop())
            return;
        IThread::Sleep(kPollSeconds);
    }
}

}  // namespace qx
