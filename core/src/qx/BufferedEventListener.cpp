#include "qx/BufferedEventListener.h"

#include "qx/Event.h"
#include "qx/log/LogBuffer.h"

namespace qx {

BufferedEventListener::BufferedEventListener(IEventListener& target) : m_Target(target) {}

BufferedEventListener::~BufferedEventListener() {}

bool BufferedEventListener::OnEvent(const Event& event)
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
    m_Queue.push_back(copy);
    return false;
}

void BufferedEventListener::Flush()
{
    for (;;) {
        boost::shared_ptr<Event> next;
        {
            ThreadLockGuard guard(m_Lock);
            if (m_Queue.empty())
                return;
            next.swap(m_Queue.front());
            m_Queue.pop_front();
        }
        m_Target.OnEvent(*next);
    }
}

int BufferedEventListener::GetQueuedCount() const
{
    ThreadLockGuard guard(m_Lock);
    return static_cast<int>(m_Queue.size());
}

}  // namespace qx
