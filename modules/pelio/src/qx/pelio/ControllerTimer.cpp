/*
 * Ticks the controller on the main thread from a waiting thread of its own. Run wakes on a fixed
 * schedule and hands one tick to the post function; the tick runs the controller and asks for a
 * stop once it reaches state 5. Posted ticks hold the shared flags by shared pointer, so a late
 * tick can still read them after the timer is gone.
 */
#include "qx/pelio/ControllerTimer.h"

#include <chrono>

#include "qx/pelio/OrvoMTX_Controller.h"
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

ControllerTimer::ControllerTimer(OrvoMTX_Controller& controller, const PostFunction& post)
    : m_Controller(controller), m_Post(post), m_Shared(std::make_shared<Shared>())
{
}

ControllerTimer::~ControllerTimer()
{
    m_Shared->alive = false;
    InternalStopThread();
}

bool ControllerTimer::StartMTXTimer()
{
    if (m_Running.load() && !m_Shared->stopAsked.load())
        return true;
    // A thread that ended because a tick asked for a stop still counts as running here; it must be
    // joined before a new one starts.
    if (m_Running.load())
        InternalStopThread();
    QX_LOG(g_PELIOTrace) << "Starting MTX Timer\n";
    {
        std::lock_guard<std::mutex> guard(m_WaitLock);
        m_Stop = false;
    }
    m_Shared->stopAsked = false;
    m_Running = true;
    if (!Start()) {
        m_Running = false;
        return false;
    }
    return true;
}

void ControllerTimer::StopMTXTimer()
{
    if (!m_Running.load())
        return;
    QX_LOG(g_PELIOTrace) << "Stopping MTX Timer\n";
    InternalStopThread();
    m_Controller.bProcessStarted = false;
}

void ControllerTimer::InternalStopThread()
{
    {
        std::lock_guard<std::mutex> guard(m_WaitLock);
        // Set under the lock, so the thread cannot miss the wake-up between testing m_Stop and
        // going to sleep.
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Running.load()) {
        Join();
        m_Running = false;
    }
}

void ControllerTimer::Run()
{
    IThread::SetName("pelio-timer");
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(OrvoMTX_Controller::kTimerInterval));
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> lock(m_WaitLock);
    while (!m_Stop) {
        if (m_Wake.wait_until(lock, next, [this] { return m_Stop; }))
            break;
        // Counted from the last deadline, not from now, so delays in posting do not add up.
        next += period;
        if (m_Shared->stopAsked.load())
            break;
        if (m_Shared->tickQueued.exchange(true))
            continue;
        const std::shared_ptr<Shared> shared = m_Shared;
        OrvoMTX_Controller* controller = &m_Controller;
        const boost::function<void()> tick = [shared, controller] {
            // Cleared first, so the next tick may be posted while this one runs.
            shared->tickQueued = false;
            if (!shared->alive.load() || shared->stopAsked.load())
                return;
            controller->Run();
            // A stopping controller invalidates the timer that ticked.
            if (controller->GetCurrState() == 5) {
                QX_LOG(g_PELIOTrace) << "Stopping\n";
                shared->stopAsked = true;
            }
        };
        // Posting happens unlocked, so a stop can set m_Stop meanwhile.
        lock.unlock();
        const bool posted = m_Post && m_Post(tick);
        lock.lock();
        if (!posted)
            m_Shared->tickQueued = false;
    }
}

}  // namespace pelio
}  // namespace qx
