#pragma once
// Carries input events from the platform's main thread to the game thread.
// The touch view hands every touch to OnEvent on the main thread; a copy is
// queued, and the game thread's tick delivers the queue to the target (the
// layer stack) with Flush, in arrival order. Native controls on the main
// thread (text fields) queue their events here too, addressed to the
// listener they were made with rather than to the target, so that those
// reach their receivers on the game thread as well, in order with the
// touches around them.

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

    // Any thread. Queues a copy for the receiver (not owned) instead of the
    // target; refused like OnEvent for an event that cannot be copied.
    // Returns false in either case: the event is never reported consumed.
    bool OnEventFor(IEventListener& receiver, const Event& event);
    // Any thread. Drops every queued event addressed to the receiver, so a
    // receiver that goes away leaves nothing behind that names it. An event
    // already taken out by a running Flush is delivered all the same: a
    // receiver that goes away on the game thread goes between deliveries.
    void DropEventsFor(const IEventListener& receiver);

    // Game thread. Delivers queued events until the queue is empty, including
    // those added while it runs; the lock is never held during a delivery.
    void Flush();

    int GetQueuedCount() const;

    // The application's input queue, where native controls hand their
    // events; set by the application frame while it lives, null otherwise.
    static void SetApplicationQueue(BufferedEventListener* queue);
    static BufferedEventListener* GetApplicationQueue();
    // Any thread. OnEventFor / DropEventsFor on the given queue only while it
    // is still the application's queue (the application frame may have gone
    // since a control took it), under the lock that its clearing takes, so
    // the queue cannot go away during the call. OfferToApplicationQueue
    // returns false, and does nothing, when the queue is no longer current.
    static bool OfferToApplicationQueue(BufferedEventListener* queue, IEventListener& receiver, const Event& event);
    static void DropFromApplicationQueue(BufferedEventListener* queue, const IEventListener& receiver);

private:
    struct Entry {
        boost::shared_ptr<Event> event;
        IEventListener* receiver;  // null: the target
    };

    bool InternalQueue(IEventListener* receiver, const Event& event);

    IEventListener& m_Target;
    orvostl::deque<Entry> m_Queue;
    mutable ThreadLock m_Lock;
};

}  // namespace qx
