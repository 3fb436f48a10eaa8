#pragma once
// Stands between the platform's callbacks (main thread) and the application
// frame. Creation, memory warnings, orientation and music-player changes are
// queued while buffering is on and replayed on the game thread by Flush at
// the start of each tick; activation, deactivation, suspension and
// resumption go at once to the target's ThreadUnsafe twins, which keep the
// game thread parked while they work.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/IPlatformDelegate.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"

namespace qx {

class BufferedPlatformDelegate : public IPlatformDelegate {
public:
    // One queued callback.
    class Event {
    public:
        enum Type : int32_t {
            kCreate = 0,
            kDestroy = 1,
            kActivate = 2,
            kDeactivate = 3,
            kSuspend = 4,
            kResume = 5,
            kMemoryWarning = 6,
            kOrientationChange = 7,
            kMusicPlayerStateChange = 8,
        };

        explicit Event(int32_t type) : m_Type(type) {}
        int32_t GetType() const { return m_Type; }
        // Calls the plain operation of the code; an unknown code calls
        // nothing.
        void Dispatch(IPlatformDelegate& delegate) const;

    private:
        int32_t m_Type;
    };

    // The device facts behind the suspend rule. Empty functions read as a
    // device outside the rule (type 0).
    struct DeviceQuery {
        boost::function<int32_t()> getDeviceType;
        // -1, 0 or 1: the system version is below, equal to or above the text.
        boost::function<int32_t(const String&)> compareDeviceVersion;
    };

    // The target is not owned and must outlive this delegate.
    explicit BufferedPlatformDelegate(IPlatformDelegate& target, DeviceQuery device = DeviceQuery());
    // Records still queued are dropped undispatched.
    ~BufferedPlatformDelegate() override;

    BufferedPlatformDelegate(const BufferedPlatformDelegate&) = delete;
    BufferedPlatformDelegate& operator=(const BufferedPlatformDelegate&) = delete;

    // Queues the record while buffering is on; otherwise dispatches it at
    // once on the calling thread.
    void AddEvent(const Event& event);

    void OnCreate() override;
    void OnDestroy() override;
    void OnDestroyThreadUnsafe() override;
    void OnActivate() override;
    void OnActivateThreadUnsafe() override;
    void OnDeactivate() override;
    void OnDeactivateThreadUnsafe() override;
    void OnSuspend() override;
    void OnSuspendThreadUnsafe() override;
    void OnResume() override;
    void OnResumeThreadUnsafe() override;
    void OnMemoryWarning() override;
    void OnOrientationChange() override;
    void OnMusicPlayerStateChange() override;

    // Game thread. Dispatches queued records until the queue is empty,
    // including those added while it runs; the lock is held only to take one.
    void Flush();
    // Turning buffering off first delivers what is queued, under the lock,
    // so no record can slip past the ones before it.
    void SetBuffered(bool buffered);
    bool IsBuffered() const;
    int GetQueuedCount() const;

    // The devices on which the system does not report a deactivation before
    // a suspension: device types 3 and 4 from system version 4.0 on.
    static bool IsDeactivatedBeforeSuspend(int32_t deviceType, int32_t versionComparedTo40);

private:
    IPlatformDelegate& m_Target;
    DeviceQuery m_Device;
    orvostl::deque<Event> m_Queue;
    bool m_Buffered;
    mutable ThreadLock m_Lock;
};

}  // namespace qx
