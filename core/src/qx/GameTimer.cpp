/*
 * Gives Timer its milliseconds from the callable in m_Source. Both constructors settle the source
 * first, then take the starting time from it.
 */
#include "qx/GameTimer.h"

#include "qx/EngineClock.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {
constexpr float kMillisecondsPerSecond = 1000.0f;
}  // namespace

GameTimer::GameTimer() : m_Source(&EngineClock::GetTime)
{
    m_LastTime = GetTime();
}

GameTimer::GameTimer(const TimeSource& source) : m_Source(source)
{
    // Calling an empty boost::function throws, so the fallback must be in place before GetTime
    // runs.
    if (m_Source.empty()) {
        QX_LOG(log::warn) << "GameTimer: no time source given; using the monotonic clock\n";
        m_Source = &GameTimer::GetMonotonicMilliseconds;
    }
    m_LastTime = GetTime();
}

int64_t GameTimer::GetTime()
{
    return m_Source();
}

float GameTimer::GetUnitsPerSecond()
{
    return kMillisecondsPerSecond;
}

int64_t GameTimer::GetMonotonicMilliseconds()
{
    return EngineClock::GetMonotonicMilliseconds();
}

}  // namespace qx
