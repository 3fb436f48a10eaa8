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
    // Taken after any flush that is running has finished: the main thread
    // never meets a half-destroyed listener.
    std::lock_guard<std::recursive_mutex> guard(m_Delegate->lock);
    m_Delegate->listener = nullptr;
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
    std::lock_guard<std::recursive_mutex> guard(m_Delegate->lock);
    return m_Delegate->flushing > 0;
}

void OutgoingEventListener::FlushDelegate::Flush()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!listener)
        return;
    ++flushing;
    listener->Flush();
    --flushing;
}

}  // namespace event
}  // namespace multiplayer
