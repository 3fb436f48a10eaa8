#pragma once
// Carries the connection manager's commands and requests down to the
// transport backend. The manager posts them on the game thread (each post
// keeps the event's copy); once a frame it asks the main thread to deliver
// everything queued, in posting order, to the backend (FlushOnMainThread),
// without waiting. The reverse direction is a plain qx::BufferedEventListener
// that the manager flushes itself on the game thread.
//
// The main thread is reached through a poster (the host's
// qx::MainThreadQueue::Post, or a queue the caller pumps where no host
// runs). A flush request still waiting when the listener goes finds the
// flush object cleared and does nothing; the flush object lives as long as
// the last request that names it.
//
// Threads: posting (OnEvent), FlushOnMainThread, construction on the game
// thread; the flush on the main thread. The flush object's lock is held
// for the whole of a flush and by the destructor, so that a listener never
// goes while the main thread is flushing it (the connection manager also
// hands the listener's destruction to the main thread, see
// ConnectionManager.h). The queue's own lock is held only to add or take
// one event, never while the backend handles one.

#include <mutex>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BufferedEventListener.h"

namespace multiplayer {
namespace event {

class OutgoingEventListener : public qx::BufferedEventListener {
public:
    // Queues work for the main thread without waiting; false when it cannot
    // (no queue, or it closed): the work does not run then.
    typedef boost::function<bool(const boost::function<void()>& work)> Poster;

    // The target (the backend) is not owned and must outlive the listener;
    // so must whatever the poster posts to, or it must drop its work unrun.
    OutgoingEventListener(qx::IEventListener& target, const Poster& poster);
    // Clears the flush object (waiting for a flush that is running), then
    // drops the events still queued undelivered.
    ~OutgoingEventListener() override;

    // Game thread: one flush request to the main thread; false (with a log
    // line) when the poster refused it or there is none.
    bool FlushOnMainThread();

    // Main thread: true while this listener's flush is delivering (so that
    // an owner asked to tear down from inside a backend's handling can
    // defer the freeing).
    bool IsFlushing() const;

private:
    // The platform's side of the flush: a plain pointer back to the
    // listener, cleared when it goes.
    struct FlushDelegate {
        std::recursive_mutex lock;
        OutgoingEventListener* listener = nullptr;
        int flushing = 0;
        void Flush();
    };

    Poster m_Poster;
    boost::shared_ptr<FlushDelegate> m_Delegate;
};

}  // namespace event
}  // namespace multiplayer
