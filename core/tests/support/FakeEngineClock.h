#pragma once
// Stands a settable clock and a seed in for the engine's (qx::EngineClock)
// for as long as the object lives, then puts back what was there. One at a
// time, on the test's thread.
//
//     qx::testsupport::FakeEngineClock clock(5000, 42);
//     qx::GameTimer timer;
//     clock.Set(5016);  // timer.Tick() == 16

#include <cstdint>

#include "qx/EngineClock.h"

namespace qx {
namespace testsupport {

class FakeEngineClock {
public:
    explicit FakeEngineClock(int64_t now, int64_t seed = EngineClock::kDefaultSeed)
        : m_PreviousClock(EngineClock::GetClock()), m_PreviousSeed(EngineClock::GetSeed())
    {
        Now() = now;
        EngineClock::SetClock(&Read);
        EngineClock::SetSeed(seed);
    }
    ~FakeEngineClock()
    {
        EngineClock::SetSeed(m_PreviousSeed);
        EngineClock::SetClock(m_PreviousClock);
    }

    FakeEngineClock(const FakeEngineClock&) = delete;
    FakeEngineClock& operator=(const FakeEngineClock&) = delete;

    void Set(int64_t now) { Now() = now; }
    // The clock itself, for comparing with what EngineClock has installed.
    static EngineClock::Clock GetClock() { return &Read; }

private:
    // The engine's clock is a plain function, so the time it reads lives
    // outside the object.
    static int64_t& Now()
    {
        static int64_t now = 0;
        return now;
    }
    static int64_t Read() { return Now(); }

    EngineClock::Clock m_PreviousClock;
    int64_t m_PreviousSeed;
};

}  // namespace testsupport
}  // namespace qx
