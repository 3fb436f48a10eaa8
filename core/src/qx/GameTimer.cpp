#include "qx/GameTimer.h"

#include <ctime>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {
constexpr float kMillisecondsPerSecond = 1000.0f;
constexpr int64_t kMillisecondsPerSecondInt = 1000;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;
}  // namespace

GameTimer::GameTimer() : m_Source(&GameTimer::GetMonotonicMilliseconds)
{
    m_LastTime = GetTime();
}

GameTimer::GameTimer(const TimeSource& source) : m_Source(source)
{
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
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kMillisecondsPerSecondInt + now.tv_nsec / kNanosecondsPerMillisecond;
}

}  // namespace qx
