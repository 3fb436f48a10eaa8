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
// thread; the flush on the main thread. The destructor waits for a flush
// running on another thread, so that a listener never goes under the main
// thread (the connection manager also hands the listener's destruction to
// the main thread, see ConnectionManager.h). No lock is held while the
// backend handles an event: the queue's lock is taken only to add or take
// one, the flush object's only to mark a flush begun or ended.

#include <condition_variable>
#include <mutex>
#include <thread>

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

    // True while this listener's flush is delivering on the calling thread
    // (so that an owner asked to tear down from inside a backend's handling
    // can defer the freeing).
    bool IsFlushing() const;

private:
    // The platform's side of the flush: a plain pointer back to the
    // listener, cleared when it goes.
    struct FlushDelegate {
        std::mutex lock;
        std::condition_variable finished;
        OutgoingEventListener* listener = nullptr;
        // Flushes running, and the thread they run on (one main thread).
        int flushing = 0;
        std::thread::id flushingThread;
        void Flush();
    };

    Poster m_Poster;
    boost::shared_ptr<FlushDelegate> m_Delegate;
};

}  // namespace event
}  // namespace multiplayer
