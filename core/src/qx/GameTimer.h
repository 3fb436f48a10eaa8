#pragma once
// The frame timer: whole milliseconds, the unit of qx::Timestep. Its clock
// is a function returning milliseconds, the engine's clock (EngineClock)
// unless one is given, so tests and headless runs can replay exact steps.

#include <cstdint>

#include <boost/function.hpp>

#include "qx/Timer.h"

namespace qx {

class GameTimer : public Timer {
public:
    typedef boost::function<int64_t()> TimeSource;

    // Reads the engine's clock, whichever the host has installed at each
    // read. The first Tick returns the milliseconds since construction.
    GameTimer();
    // An empty source is refused with a log line; the monotonic clock serves.
    explicit GameTimer(const TimeSource& source);

    int64_t GetTime() override;
    float GetUnitsPerSecond() override;

    // Milliseconds of the monotonic clock (EngineClock's).
    static int64_t GetMonotonicMilliseconds();

private:
    TimeSource m_Source;
};

}  // namespace qx
