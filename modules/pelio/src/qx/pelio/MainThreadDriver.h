#pragma once
// Drives the service library from the host's main thread: the library's
// controller ticks there, and the few library calls that must run there
// (the message, the more-games page, the clean-up) are handed to it.
//
// Ticks: the library asks once for its timer (StartTimerReplacement); from
// then on every PostTick hands one tick to the main thread without
// waiting. A tick already waiting there is not posted again, so a busy
// main thread finds one tick, never a pile of them.
//
// The controller's own timer (StartOwnTimer, between the library's
// ResumeLogging and PauseLogging) adds a tick every kTimerIntervalSeconds
// from a thread of the driver, coalesced in the same way.
//
// Stop ends it all: work posted earlier and still waiting runs no more,
// and Stop waits for a tick or call that is running. After Stop nothing of
// the library is touched by this driver again.
//
// Threads: every call from any thread; what is posted runs on the main
// thread, one piece at a time.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <boost/function.hpp>

namespace qx {

class MainThreadQueue;

namespace pelio {

class ServiceLibrary;

class MainThreadDriver {
public:
    typedef boost::function<void(ServiceLibrary&)> Work;

    static constexpr double kTimerIntervalSeconds = 1.0 / 6.0;

    // Neither is owned by the queue; a null queue drives nothing.
    MainThreadDriver(MainThreadQueue* mainThread, const std::shared_ptr<ServiceLibrary>& library);
    ~MainThreadDriver();
    MainThreadDriver(const MainThreadDriver&) = delete;
    MainThreadDriver& operator=(const MainThreadDriver&) = delete;

    // What the library's request for its timer does instead: the
    // controller is driven from now on, and one tick is posted.
    void StartTimerReplacement();
    // One tick, unless the library is not driven yet, the driver stopped,
    // or a tick is waiting already.
    void PostTick();
    bool IsDriven() const;

    // Hands the work to the main thread without waiting; false without a
    // main thread or once stopped.
    bool Post(const Work& work);
    // Runs the work at once on the main thread; from any other thread
    // hands it over and waits for it at most `milliseconds`. True when it
    // ran (in time). Work that runs after the wait gave up still runs
    // whole, unless the driver stopped first.
    bool RunAndWait(const Work& work, int milliseconds);

    // The own timer: started unless it runs; stopped within one period.
    void StartOwnTimer();
    void StopOwnTimer();
    bool IsOwnTimerRunning() const;

    void Stop();
    // Ticks run so far (the tests' window onto coalescing).
    int GetTicksRun() const;

private:
    struct State {
        std::recursive_mutex lock;
        std::shared_ptr<ServiceLibrary> library;
        std::atomic<bool> driven{false};
        std::atomic<bool> stopped{false};
        std::atomic<bool> tickQueued{false};
        std::atomic<int> ticksRun{0};
    };
    static void InternalRun(const std::shared_ptr<State>& state, const Work& work);
    void InternalPostTick();
    void InternalTimerLoop();

    MainThreadQueue* m_MainThread;
    std::shared_ptr<State> m_State;
    // The own timer's thread, started and stopped under its lock.
    mutable std::mutex m_TimerLock;
    std::condition_variable m_TimerWake;
    std::thread m_Timer;
    bool m_TimerStop = false;
};

}  // namespace pelio
}  // namespace qx
