/*
 * Hands library work to the main thread as posted closures, each holding the shared State instead
 * of the driver, so a closure still waiting after the driver is gone finds valid data. Ticks pass
 * from PostTick or the timer thread through InternalPostTick, where one flag lets a single tick
 * wait at a time; other work goes through Post or RunAndWait. The State's lock is held while the
 * library runs, so Stop, which drops the library under that lock, comes after the running piece,
 * and later closures find no library.
 */
#include "qx/pelio/MainThreadDriver.h"

#include <chrono>
#include <condition_variable>

#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/ServiceLibrary.h"

namespace qx {
namespace pelio {

MainThreadDriver::MainThreadDriver(MainThreadQueue* mainThread, const std::shared_ptr<ServiceLibrary>& library)
    : m_MainThread(mainThread), m_State(std::make_shared<State>())
{
    m_State->library = library;
}

MainThreadDriver::~MainThreadDriver()
{
    Stop();
}

void MainThreadDriver::InternalRun(const std::shared_ptr<State>& state, const Work& work)
{
    // Recursive, because work may come back into the driver on the same thread, for example
    // through RunAndWait, which takes the lock again.
    std::lock_guard<std::recursive_mutex> guard(state->lock);
    if (state->library)
        work(*state->library);
}

void MainThreadDriver::StartTimerReplacement()
{
    QX_LOG(g_PELIOTrace) << "StartTimerReplacement called\n";
    m_State->driven.store(true);
    PostTick();
}

void MainThreadDriver::PostTick()
{
    if (m_State->driven.load())
        InternalPostTick();
}

void MainThreadDriver::InternalPostTick()
{
    if (!m_MainThread || m_State->stopped.load())
        return;
    // Test and set are one step: of two threads arriving together, one gets false and posts, the
    // other gets true and leaves.
    if (m_State->tickQueued.exchange(true))
        return;
    const std::shared_ptr<State> state = m_State;
    const bool posted = m_MainThread->Post([state] {
        // Cleared first: an Update during this tick asks for the next one.
        state->tickQueued.store(false);
        std::lock_guard<std::recursive_mutex> guard(state->lock);
        if (!state->library)
            return;
        state->library->RunTick();
        state->ticksRun.fetch_add(1);
    });
    // A refused post leaves no closure to clear the flag; left set, it would block later ticks.
    if (!posted)
        m_State->tickQueued.store(false);
}

bool MainThreadDriver::IsDriven() const
{
    return m_State->driven.load();
}

bool MainThreadDriver::Post(const Work& work)
{
    // The flag, not the lock: a tick running on the main thread must not
    // hold up the caller.
    if (!m_MainThread || !work || m_State->stopped.load())
        return false;
    const std::shared_ptr<State> state = m_State;
    return m_MainThread->Post([state, work] { InternalRun(state, work); });
}

bool MainThreadDriver::RunAndWait(const Work& work, int milliseconds)
{
    if (!m_MainThread || !work || m_State->stopped.load())
        return false;
    // Posting and waiting here would block the very thread that has to run the work.
    if (m_MainThread->IsMainThread()) {
        std::lock_guard<std::recursive_mutex> guard(m_State->lock);
        if (!m_State->library)
            return false;
        work(*m_State->library);
        return true;
    }
    struct Done {
        std::mutex lock;
        std::condition_variable changed;
        bool ran = false;
    };
    // Shared with the closure, because the waiter may give up and return before the work is done.
    const std::shared_ptr<Done> done = std::make_shared<Done>();
    const std::shared_ptr<State> state = m_State;
    const bool posted = m_MainThread->Post([state, work, done] {
        InternalRun(state, work);
        std::lock_guard<std::mutex> guard(done->lock);
        done->ran = true;
        done->changed.notify_all();
    });
    if (!posted)
        return false;
    std::unique_lock<std::mutex> wait(done->lock);
    // The predicate also covers work that finished before the wait began, when its notification
    // had no listener.
    if (!done->changed.wait_for(wait, std::chrono::milliseconds(milliseconds), [&done] { return done->ran; })) {
        QX_LOG(g_PELIOWarn) << "PELIO: the main thread did not come to the service's call within " << milliseconds
                            << " ms; not waiting longer\n";
        return false;
    }
    return true;
}

void MainThreadDriver::StartOwnTimer()
{
    std::lock_guard<std::mutex> guard(m_TimerLock);
    if (m_Timer.joinable() || !m_MainThread || m_State->stopped.load())
        return;
    m_TimerStop = false;
    m_Timer = std::thread([this] { InternalTimerLoop(); });
}

void MainThreadDriver::StopOwnTimer()
{
    std::thread timer;
    {
        std::lock_guard<std::mutex> guard(m_TimerLock);
        m_TimerStop = true;
        timer.swap(m_Timer);
    }
    m_TimerWake.notify_all();
    // Joined outside the lock: the loop retakes m_TimerLock after each tick and could not end
    // while this thread held it.
    if (timer.joinable())
        timer.join();
}

bool MainThreadDriver::IsOwnTimerRunning() const
{
    std::lock_guard<std::mutex> guard(m_TimerLock);
    return m_Timer.joinable();
}

void MainThreadDriver::InternalTimerLoop()
{
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kTimerIntervalSeconds));
    std::unique_lock<std::mutex> wait(m_TimerLock);
    while (!m_TimerStop) {
        // Wakes after about 167 ms for a tick, or at once when StopOwnTimer sets the flag.
        if (m_TimerWake.wait_for(wait, period, [this] { return m_TimerStop; }))
            break;
        wait.unlock();
        // The timer ticks the controller whether or not the library asked
        // to be driven.
        InternalPostTick();
        wait.lock();
    }
}

void MainThreadDriver::Stop()
{
    // The timer thread uses this object's members, so it goes first. A second Stop finds neither
    // thread nor library.
    StopOwnTimer();
    std::shared_ptr<ServiceLibrary> library;
    {
        std::lock_guard<std::recursive_mutex> guard(m_State->lock);
        library.swap(m_State->library);
        m_State->driven.store(false);
        m_State->stopped.store(true);
    }
    // The driver's hold on the library ends here, outside the lock.
}

int MainThreadDriver::GetTicksRun() const
{
    return m_State->ticksRun.load();
}

}  // namespace pelio
}  // namespace qx
