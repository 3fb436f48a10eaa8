/*
 * Stamps a stretch's start and end from one clock and works out its duration on request.
 */
#include "general/profiling/ProfilingTimer.h"

#include "qx/Platform.h"

ProfilingTimer::ProfilingTimer(const qx::String& name, const Clock& clock)
    : m_Name(name), m_StartTime(0), m_EndTime(kUnset), m_Clock(clock), m_Running(false)
{
    Start();
}

uint64_t ProfilingTimer::InternalNow() const
{
    if (m_Clock)
        return m_Clock();
    return qx::Platform::GetPlatform().GetTime();
}

void ProfilingTimer::Start()
{
    m_StartTime = InternalNow();
    m_Running = true;
}

void ProfilingTimer::end()
{
    m_EndTime = InternalNow();
    m_Running = false;
}

uint64_t ProfilingTimer::GetDuration() const
{
    // Stamps 100 and 130 give 30; a restart at 200 gives 0 until the next end. A clock gone back
    // would wrap the unsigned difference.
    if (m_Running || m_EndTime == kUnset || m_EndTime < m_StartTime)
        return 0;
    return m_EndTime - m_StartTime;
}
