/*
 * Routes platform callbacks either through a queue of bare codes or directly to the target.
 * AddEvent queues a code or dispatches it on the calling thread, and Flush later turns queued
 * codes back into plain callbacks. The direct callbacks bypass the queue, so they can overtake
 * records still waiting in it. One lock guards both the flag and the queue; it is released around
 * calls to the target, except while SetBuffered drains the queue.
 */
#include "qx/BufferedPlatformDelegate.h"

#include "qx/log/LogBuffer.h"

namespace qx {

void BufferedPlatformDelegate::Event::Dispatch(IPlatformDelegate& delegate) const
{
    // Codes that no callback here queues are handled as well, because AddEvent is public and takes
    // a record of any type.
    switch (m_Type) {
    case kCreate: delegate.OnCreate(); break;
    case kDestroy: delegate.OnDestroy(); break;
    case kActivate: delegate.OnActivate(); break;
    case kDeactivate: delegate.OnDeactivate(); break;
    case kSuspend: delegate.OnSuspend(); break;
    case kResume: delegate.OnResume(); break;
    case kMemoryWarning: delegate.OnMemoryWarning(); break;
    case kOrientationChange: delegate.OnOrientationChange(); break;
    case kMusicPlayerStateChange: delegate.OnMusicPlayerStateChange(); break;
    default:
        QX_LOG(log::warn) << "BufferedPlatformDelegate: unknown callback code " << m_Type << " ignored\n";
        break;
    }
}

BufferedPlatformDelegate::BufferedPlatformDelegate(IPlatformDelegate& target, DeviceQuery device)
    : m_Target(target), m_Device(device), m_Buffered(false)
{
}

BufferedPlatformDelegate::~BufferedPlatformDelegate() {}

void BufferedPlatformDelegate::AddEvent(const Event& event)
{
    {
        // Flag test and push share one lock, so buffering cannot be switched off between them and
        // strand the record.
        ThreadLockGuard guard(m_Lock);
        if (m_Buffered) {
            m_Queue.push_back(event);
            return;
        }
    }
    event.Dispatch(m_Target);
}

void BufferedPlatformDelegate::OnCreate()
{
    AddEvent(Event(Event::kCreate));
}

void BufferedPlatformDelegate::OnDestroy()
{
    bool buffered;
    {
        ThreadLockGuard guard(m_Lock);
        buffered = m_Buffered;
    }
    // With a game thread running, tear-down must first park it.
    if (buffered)
        m_Target.OnDestroyThreadUnsafe();
    else
        m_Target.OnDestroy();
}

// This and the other ThreadUnsafe overrides do nothing: the plain callbacks call the twins on the
// target, not on this object.
void BufferedPlatformDelegate::OnDestroyThreadUnsafe() {}

void BufferedPlatformDelegate::OnActivate()
{
    m_Target.OnActivateThreadUnsafe();
}

void BufferedPlatformDelegate::OnActivateThreadUnsafe() {}

void BufferedPlatformDelegate::OnDeactivate()
{
    m_Target.OnDeactivateThreadUnsafe();
}

void BufferedPlatformDelegate::OnDeactivateThreadUnsafe() {}

bool BufferedPlatformDelegate::IsDeactivatedBeforeSuspend(int32_t deviceType, int32_t versionComparedTo40)
{
    // Type 3 at exactly 4.0 compares as 0 and passes; the same type below 4.0 gives -1 and fails,
    // as does type 5 at any version.
    return (deviceType == 3 || deviceType == 4) && versionComparedTo40 >= 0;
}

void BufferedPlatformDelegate::OnSuspend()
{
    const int32_t deviceType = m_Device.getDeviceType ? m_Device.getDeviceType() : 0;
    // The version is asked only of the devices the rule names.
    if ((deviceType == 3 || deviceType == 4) && m_Device.compareDeviceVersion &&
        IsDeactivatedBeforeSuspend(deviceType, m_Device.compareDeviceVersion(String(L"4.0"))))
        OnDeactivate();
    // Comes after the deactivation supplied above, so the target is deactivated before it is
    // suspended.
    m_Target.OnSuspendThreadUnsafe();
}

void BufferedPlatformDelegate::OnSuspendThreadUnsafe() {}

void BufferedPlatformDelegate::OnResume()
{
    m_Target.OnResumeThreadUnsafe();
}

void BufferedPlatformDelegate::OnResumeThreadUnsafe() {}

void BufferedPlatformDelegate::OnMemoryWarning()
{
    AddEvent(Event(Event::kMemoryWarning));
}

void BufferedPlatformDelegate::OnOrientationChange()
{
    AddEvent(Event(Event::kOrientationChange));
}

void BufferedPlatformDelegate::OnMusicPlayerStateChange()
{
    AddEvent(Event(Event::kMusicPlayerStateChange));
}

void BufferedPlatformDelegate::Flush()
{
    for (;;) {
        // The -1 is a placeholder, as Event has no default constructor; it is overwritten before
        // the dispatch.
        Event next(-1);
        {
            ThreadLockGuard guard(m_Lock);
            if (m_Queue.empty())
                return;
            next = m_Queue.front();
            m_Queue.pop_front();
        }
        next.Dispatch(m_Target);
    }
}

void BufferedPlatformDelegate::SetBuffered(bool buffered)
{
    // Held until the flag changes, so other threads cannot add a record between the drain and the
    // switch. Records the target adds during the drain are still queued and delivered by the same
    // loop. A target callback must not wait here for a thread that needs this lock.
    ThreadLockGuard guard(m_Lock);
    if (!buffered)
        Flush();  // the lock is recursive
    m_Buffered = buffered;
}

bool BufferedPlatformDelegate::IsBuffered() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Buffered;
}

int BufferedPlatformDelegate::GetQueuedCount() const
{
    ThreadLockGuard guard(m_Lock);
    return static_cast<int>(m_Queue.size());
}

}  // namespace qx
