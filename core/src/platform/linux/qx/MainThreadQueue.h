#pragma once
// Work handed to the host's main thread by other threads. The host runs
// what is pending on each turn of its loop; a caller that must wait for its
// work blocks until the main thread has run it. Work posted with waiting
// from the main thread itself runs at once.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace qx {

class MainThreadQueue {
public:
    // The constructing thread is the main thread.
    MainThreadQueue();
    ~MainThreadQueue();

    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    bool IsMainThread() const { return std::this_thread::get_id() == m_MainThread; }

    // True once the work has run; false (with a log line) for empty work or
    // when the queue closed before the main thread came to it.
    bool PerformAndWait(const boost::function<void()>& work);
    // Queues the work without waiting; false for empty work or a closed queue.
    bool Post(const boost::function<void()>& work);

    // Main thread: runs what is queued now and returns how many ran.
    int RunPending();
    // Main thread: runs only the queued work whose callers wait for it
    // (PerformAndWait), leaving the rest queued in order; returns how many
    // ran. The main thread calls it while it waits for the game thread
    // itself, so that neither waits for the other.
    int RunWaited();
    // Main thread: waits for one piece of work and runs it; false when the
    // queue is closed.
    bool RunNext();
    // The same, waiting at most the given time; false when nothing came
    // (the hosts' guard against a game thread that stopped talking).
    bool RunNextFor(int milliseconds);

    // Refuses new work and releases every waiting caller; their work does
    // not run.
    void Close();

private:
    struct Waiter {
        bool finished = false;
        bool ran = false;
    };
    struct Item {
        boost::function<void()> work;
        boost::shared_ptr<Waiter> waiter;
    };

    // wait < 0: for good; 0: not at all; > 0: at most that many ms.
    bool InternalTake(Item& item, int wait);
    void InternalRun(Item& item);

    std::thread::id m_MainThread;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<Item> m_Items;
    bool m_Closed = false;
};

}  // namespace qx
