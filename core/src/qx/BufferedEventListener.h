#pragma once
// Carries input events from the platform's main thread to the game thread.
// The touch view hands every touch to OnEvent on the main thread; a copy is
// queued, and the game thread's tick delivers the queue to the target (the
// layer stack) with Flush, in arrival order.

#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/ThreadLock.h"

namespace qx {

class BufferedEventListener : public IEventListener {
public:
    // The target is not owned and must outlive this listener.
    explicit BufferedEventListener(IEventListener& target);
    // Events still queued are dropped undelivered.
    ~BufferedEventListener() override;

    BufferedEventListener(const BufferedEventListener&) = delete;
    BufferedEventListener& operator=(const BufferedEventListener&) = delete;

    // Any thread. Queues a copy and never reports the event consumed. An
    // event that cannot be copied (only pointer events can) is refused with a
    // log line: nothing else may cross threads through here.
    bool OnEvent(const Event& event) override;

    // Game thread. Delivers queued events until the queue is empty, including
    // those added while it runs; the lock is never held during a delivery.
    void Flush();

    int GetQueuedCount() const;

private:
    IEventListener& m_Target;
    orvostl::deque<boost::shared_ptr<Event>> m_Queue;
    mutable ThreadLock m_Lock;
};

}  // namespace qx
