/*
 * Carries events between threads by cloning each one, appending the clone to a locked deque and
 * popping entries one by one for delivery. OnEvent and OnEventFor both end in InternalQueue and
 * differ only in the receiver stored with the clone. A separate lock in a process-wide slot guards
 * which queue is the application's. Where both locks are needed, the slot's is taken first and the
 * queue's second; new code must keep that order to avoid a deadlock.
 */
#include "qx/BufferedEventListener.h"

#include "qx/Event.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

struct ApplicationQueueSlot {
    ThreadLock lock;
    BufferedEventListener* queue = nullptr;
};

ApplicationQueueSlot& ApplicationQueue()
{
    // Never destroyed: native controls may ask for it during the ordered
    // shutdown, after static destructors could have run.
    static ApplicationQueueSlot* slot = new ApplicationQueueSlot;
    return *slot;
}

}  // namespace

BufferedEventListener::BufferedEventListener(IEventListener& target) : m_Target(target) {}

BufferedEventListener::~BufferedEventListener() {}

bool BufferedEventListener::OnEvent(const Event& event)
{
    return InternalQueue(nullptr, event);
}

bool BufferedEventListener::OnEventFor(IEventListener& receiver, const Event& event)
{
    return InternalQueue(&receiver, event);
}

bool BufferedEventListener::InternalQueue(IEventListener* receiver, const Event& event)
{
    // Copied before the lock so that the main thread never allocates while
    // it holds the queue.
    boost::shared_ptr<Event> copy = event.Clone();
    if (!copy) {
        QX_LOG(log::warn) << "BufferedEventListener: event " << event.GetEventId()
                          << " cannot be copied; not queued\n";
        return false;
    }
    ThreadLockGuard guard(m_Lock);
    m_Queue.push_back(Entry{copy, receiver});
    return false;
}

void BufferedEventListener::DropEventsFor(const IEventListener& receiver)
{
    // The dropped copies are released outside the lock, as a delivered
    // event is.
    orvostl::deque<Entry> dropped;
    {
        ThreadLockGuard guard(m_Lock);
        orvostl::deque<Entry> kept;
        // Entries are split front to back, so the remaining ones keep their arrival order: with A,
        // B, A queued, dropping A leaves B.
        for (Entry& entry : m_Queue)
            (entry.receiver == &receiver ? dropped : kept).push_back(entry);
        m_Queue.swap(kept);
    }
}

void BufferedEventListener::Flush()
{
    for (;;) {
        Entry next{boost::shared_ptr<Event>(), nullptr};
        {
            ThreadLockGuard guard(m_Lock);
            if (m_Queue.empty())
                return;
            // Swapping takes the reference out of the front entry, so pop_front has no event to
            // release under the lock; the copy goes at the end of this pass, after delivery.
            next.event.swap(m_Queue.front().event);
            next.receiver = m_Queue.front().receiver;
            m_Queue.pop_front();
        }
        (next.receiver ? *next.receiver : m_Target).OnEvent(*next.event);
    }
}

void BufferedEventListener::SetApplicationQueue(BufferedEventListener* queue)
{
    ApplicationQueueSlot& slot = ApplicationQueue();
    // Clearing the slot waits for an offer or drop in progress, which holds this lock throughout.
    // The owner must therefore clear it before destroying the queue.
    ThreadLockGuard guard(slot.lock);
    slot.queue = queue;
}

BufferedEventListener* BufferedEventListener::GetApplicationQueue()
{
    ApplicationQueueSlot& slot = ApplicationQueue();
    ThreadLockGuard guard(slot.lock);
    return slot.queue;
}

bool BufferedEventListener::OfferToApplicationQueue(BufferedEventListener* queue, IEventListener& receiver,
                                                    const Event& event)
{
    ApplicationQueueSlot& slot = ApplicationQueue();
    // The passed pointer is only compared until it proves current, so a stale one is not
    // dereferenced. True means the queue was current, even if the event could not be cloned.
    ThreadLockGuard guard(slot.lock);
    if (!queue || slot.queue != queue)
        return false;
    queue->OnEventFor(receiver, event);
    return true;
}

void BufferedEventListener::DropFromApplicationQueue(BufferedEventListener* queue, const IEventListener& receiver)
{
    ApplicationQueueSlot& slot = ApplicationQueue();
    ThreadLockGuard guard(slot.lock);
    if (queue && slot.queue == queue)
        queue->DropEventsFor(receiver);
}

int BufferedEventListener::GetQueuedCount() const
{
    ThreadLockGuard guard(m_Lock);
    return static_cast<int>(m_Queue.size());
}

}  // namespace qx
