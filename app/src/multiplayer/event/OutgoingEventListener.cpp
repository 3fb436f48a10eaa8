#include "multiplayer/event/OutgoingEventListener.h"

#include <boost/make_shared.hpp>

#include "qx/log/LogBuffer.h"

namespace multiplayer {
namespace event {

OutgoingEventListener::OutgoingEventListener(qx::IEventListener& target, const Poster& poster)
    : BufferedEventListener(target), m_Poster(poster), m_Delegate(boost::make_shared<FlushDelegate>())
{
    m_Delegate->listener = this;
}

OutgoingEventListener::~OutgoingEventListener()
{
    // A flush running on another thread finishes first: it never meets a
    // half-destroyed listener. One running on this thread (a teardown from
    // inside the backend's handling, which the owner should have deferred)
    // cannot be waited for.
    std::unique_lock<std::mutex> guard(m_Delegate->lock);
    FlushDelegate& delegate = *m_Delegate;
    delegate.finished.wait(guard, [&delegate] {
        return delegate.flushing == 0 || delegate.flushingThread == std::this_thread::get_id();
    });
    delegate.listener = nullptr;
}

bool OutgoingEventListener::FlushOnMainThread()
{
    if (!m_Poster) {
        QX_LOG(qx::log::warn) << "OutgoingEventListener: no main thread to flush on\n";
        return false;
    }
    boost::shared_ptr<FlushDelegate> delegate = m_Delegate;
    if (!m_Poster([delegate] { delegate->Flush(); })) {
        QX_LOG(qx::log::warn) << "OutgoingEventListener: the main thread refused the flush\n";
        return false;
    }
    return true;
}

bool OutgoingEventListener::IsFlushing() const
{
    std::lock_guard<std::mutex> guard(m_Delegate->lock);
    return m_Delegate->flushing > 0 && m_Delegate->flushingThread == std::this_thread::get_id();
}

void OutgoingEventListener::FlushDelegate::Flush()
{
    OutgoingEventListener* target = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!listener)
            return;
        target = listener;
        ++flushing;
        flushingThread = std::this_thread::get_id();
    }
    // The listener stays while the mark is up: its destructor waits.
    target->Flush();
    {
        std::lock_guard<std::mutex> guard(lock);
        if (--flushing == 0)
            flushingThread = std::thread::id();
    }
    finished.notify_all();
}

}  // namespace event
}  // namespace multiplayer
