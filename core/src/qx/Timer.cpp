#include "qx/Timer.h"

#include <limits>

namespace qx {

Timer::Timer() : m_LastTime(0), m_Step(0), m_MinStep(0), m_MaxStep(std::numeric_limits<int32_t>::max()) {}

Timer::~Timer() = default;

float Timer::GetTimestepSeconds()
{
    return static_cast<float>(m_Step) / GetUnitsPerSecond();
}

int32_t Timer::Tick()
{
    const int64_t now = GetTime();
    // Only the low 32 bits count, so the step survives the clock wrapping.
    const uint32_t low = static_cast<uint32_t>(now) - static_cast<uint32_t>(m_LastTime);
    const int32_t difference = static_cast<int32_t>(low);
    int32_t step = difference > m_MinStep ? difference : m_MinStep;
    if (step >= m_MaxStep)
        step = m_MaxStep;
    m_LastTime = now;
    m_Step = step;
    return step;
}

}  // namespace qx
