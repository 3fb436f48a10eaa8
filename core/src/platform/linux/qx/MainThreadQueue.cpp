/*
 * Passes work from other threads to the main thread through one locked queue. Post leaves an item
 * and returns, while PerformAndWait attaches a waiter and sleeps until InternalRun or Close marks
 * it finished. The Run methods, refused off the main thread, take items out under the lock and run
 * them without it. One condition variable serves both sides, so each change notifies all sleepers
 * and each checks its own condition.
 */
#include "platform/linux/qx/MainThreadQueue.h"

#include <algorithm>
#include <chrono>

#include "qx/log/LogBuffer.h"

namespace qx {

MainThreadQueue::MainThreadQueue() : m_MainThread(std::this_thread::get_id()) {}

MainThreadQueue::~MainThreadQueue()
{
    Close();
}

bool MainThreadQueue::PerformAndWait(const boost::function<void()>& work)
{
    if (work.empty()) {
        QX_LOG(log::warn) << "MainThreadQueue: empty work refused\n";
        return false;
    }
    // The main thread would wait for itself for ever if it queued this. The work therefore runs
    // ahead of what is queued, and even after Close.
    if (IsMainThread()) {
        work();
        return true;
    }
    // Shared by the caller and the queued item, so it lives as long as either needs it.
    boost::shared_ptr<Waiter> waiter(new Waiter);
    std::unique_lock<std::mutex> guard(m_Lock);
    if (m_Closed) {
        QX_LOG(log::warn) << "MainThreadQueue: closed, work refused\n";
        return false;
    }
    m_Items.push_back(Item{work, waiter});
    m_Changed.notify_all();
    // The wait gives up the lock while it sleeps, which lets the main thread take the item.
    m_Changed.wait(guard, [&] { return waiter->finished; });
    if (!waiter->ran)
        QX_LOG(log::warn) << "MainThreadQueue: closed before the work ran\n";
    return waiter->ran;
}

bool MainThreadQueue::Post(const boost::function<void()>& work)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (work.empty() || m_Closed) {
        QX_LOG(log::warn) << "MainThreadQueue: work refused (empty or closed)\n";
        return false;
    }
    m_Items.push_back(Item{work, boost::shared_ptr<Waiter>()});
    m_Changed.notify_all();
    return true;
}

bool MainThreadQueue::InternalTake(Item& item, int wait)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    if (wait < 0)
        m_Changed.wait(guard, [&] { return m_Closed || !m_Items.empty(); });
    else if (wait > 0)
        m_Changed.wait_for(guard, std::chrono::milliseconds(wait), [&] { return m_Closed || !m_Items.empty(); });
    // Reached with nothing queued after a timeout, with no wait asked for, or once closed, as
    // Close empties the queue.
    if (m_Items.empty())
        return false;
    item = m_Items.front();
    m_Items.pop_front();
    return true;
}

void MainThreadQueue::InternalRun(Item& item)
{
    // The lock is not held while the work runs: it may post more work.
    item.work();
    // What the work holds goes before a waiting caller goes on, so that the
    // caller's last reference to it is the last one.
    item.work.clear();
    if (item.waiter) {
        // The flags are set under the lock the caller checks them with, so the wake-up cannot fall
        // between its check and its sleep.
        std::lock_guard<std::mutex> guard(m_Lock);
        item.waiter->ran = true;
        item.waiter->finished = true;
        m_Changed.notify_all();
    }
}

int MainThreadQueue::RunPending()
{
    if (!IsMainThread()) {
        QX_LOG(log::warn) << "MainThreadQueue: RunPending refused off the main thread\n";
        return 0;
    }
    // With two items queued, the first of which posts a third, two run and the third stays for the
    // next call.
    size_t count;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        count = m_Items.size();
    }
    // Only what was there on entry, so work that keeps posting cannot hold
    // the host's loop for ever.
    int ran = 0;
    Item item;
    while (count-- > 0 && InternalTake(item, 0)) {
        InternalRun(item);
        ++ran;
    }
    return ran;
}

int MainThreadQueue::RunWaited()
{
    if (!IsMainThread()) {
        QX_LOG(log::warn) << "MainThreadQueue: RunWaited refused off the main thread\n";
        return 0;
    }
    size_t count;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        count = m_Items.size();
    }
    // At most what was there on entry, as RunPending.
    int ran = 0;
    while (count-- > 0) {
        Item item;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            // The oldest item with a waiter goes first: from posted A, waited B, posted C, only B
            // runs, and A and C keep their order.
            auto waited = std::find_if(m_Items.begin(), m_Items.end(), [](const Item& i) { return i.waiter; });
            if (waited == m_Items.end())
                return ran;
            item = *waited;
            m_Items.erase(waited);
        }
        InternalRun(item);
        ++ran;
    }
    return ran;
}

bool MainThreadQueue::RunNext()
{
    if (!IsMainThread()) {
        QX_LOG(log::warn) << "MainThreadQueue: RunNext refused off the main thread\n";
        return false;
    }
    Item item;
    if (!InternalTake(item, -1))
        return false;
    InternalRun(item);
    return true;
}

bool MainThreadQueue::RunNextFor(int milliseconds)
{
    if (!IsMainThread()) {
        QX_LOG(log::warn) << "MainThreadQueue: RunNextFor refused off the main thread\n";
        return false;
    }
    Item item;
    // A negative time would mean waiting for good in InternalTake, so it becomes no wait at all.
    if (!InternalTake(item, milliseconds > 0 ? milliseconds : 0))
        return false;
    InternalRun(item);
    return true;
}

void MainThreadQueue::Close()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Closed = true;
    // Finished without ran makes PerformAndWait return false. An item already taken out is not
    // touched here and still completes as run.
    for (Item& item : m_Items) {
        if (item.waiter)
            item.waiter->finished = true;
    }
    m_Items.clear();
    m_Changed.notify_all();
}

}  // namespace qx
