#pragma once
// One named stretch of code being timed: the start and end stamps of its
// latest run, in milliseconds of the clock it was made with. The physics
// world times each of its simulation steps with one ("Physics").
//
// Game thread only; not locked.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/QXString.h"

class ProfilingTimer {
public:
    // Milliseconds. The default is the platform's clock (qx::Platform::
    // GetTime), which a headless run replaces with its virtual clock.
    typedef boost::function<uint64_t()> Clock;

    // The end stamp until the first end: every bit set.
    static constexpr uint64_t kUnset = UINT64_MAX;

    // Starts at once: the start stamp is now, the end stamp unset. An empty
    // clock means the platform's.
    explicit ProfilingTimer(const qx::String& name, const Clock& clock = Clock());

    // A new start stamp; the end stamp keeps the previous end until the next
    // end, so while the stretch runs it may be older than the start.
    void Start();
    // The end stamp becomes now; an end without a running stretch (a second
    // end) stamps again, as the stretch's end moved.
    void end();

    const qx::String& GetName() const { return m_Name; }
    uint64_t GetStartTime() const { return m_StartTime; }
    uint64_t GetEndTime() const { return m_EndTime; }
    // Between a start and its end.
    bool IsRunning() const { return m_Running; }
    // Milliseconds of the last completed stretch: end - start once an end
    // has followed the latest start, else 0 (also when the clock went back).
    uint64_t GetDuration() const;

private:
    uint64_t InternalNow() const;

    qx::String m_Name;
    uint64_t m_StartTime;
    uint64_t m_EndTime;
    Clock m_Clock;
    bool m_Running;
};
