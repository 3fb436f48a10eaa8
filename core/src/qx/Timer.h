#pragma once
// Produces the per-frame time step in the timer's units from a clock the
// derived class supplies. Used on one thread (the game thread); not locked.

#include <cstdint>

namespace qx {

class Timer {
public:
    virtual ~Timer();
    // The stored step in seconds.
    virtual float GetTimestepSeconds();
    virtual int64_t GetTime() = 0;
    virtual float GetUnitsPerSecond() = 0;

    // Takes the time since the last tick as the new step, kept within the
    // minimum and maximum steps. The difference is taken on the low 32 bits
    // of both times; a clock that goes backwards gives the minimum step.
    int32_t Tick();

    int32_t GetStep() const { return m_Step; }
    int32_t GetMinStep() const { return m_MinStep; }
    int32_t GetMaxStep() const { return m_MaxStep; }

protected:
    Timer();
    int64_t m_LastTime;

private:
    int32_t m_Step;
    int32_t m_MinStep;
    int32_t m_MaxStep;
};

}  // namespace qx
