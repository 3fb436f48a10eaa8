#include "qx/EngineClock.h"

#include <atomic>
#include <ctime>

namespace qx {

namespace {

constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int64_t kNanosecondsPerMillisecond = 1000000;

// Plain values made before any code runs: the clock and the seed may be
// read from static constructors of other units.
std::atomic<EngineClock::Clock> g_Clock{nullptr};
std::atomic<int64_t> g_Seed{EngineClock::kDefaultSeed};
std::atomic<bool> g_Lockstep{false};

}  // namespace

int64_t EngineClock::GetTime()
{
    return GetClock()();
}

EngineClock::Clock EngineClock::GetClock()
{
    const Clock clock = g_Clock.load();
    return clock ? clock : &EngineClock::GetMonotonicMilliseconds;
}

void EngineClock::SetClock(Clock clock)
{
    g_Clock.store(clock);
}

int64_t EngineClock::GetSeed()
{
    return g_Seed.load();
}

void EngineClock::SetSeed(int64_t seed)
{
    g_Seed.store(seed);
}

bool EngineClock::IsLockstep()
{
    return g_Lockstep.load();
}

void EngineClock::SetLockstep(bool on)
{
    g_Lockstep.store(on);
}

int64_t EngineClock::GetMonotonicMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kMillisecondsPerSecond + now.tv_nsec / kNanosecondsPerMillisecond;
}

}  // namespace qx
