/*
 * Folds a seed into 48 bits of state and steps it once per float.
 */
#include "microedition/JRandom.h"

#include "qx/EngineClock.h"

namespace midp {

JRandom::JRandom() : JRandom(qx::EngineClock::GetTime() ^ qx::EngineClock::GetSeed()) {}

JRandom::JRandom(int64_t seedMilliseconds)
    : m_Seed((static_cast<uint64_t>(seedMilliseconds) ^ kMultiplier) & kStateMask)
{
}

float JRandom::NextFloat()
{
    m_Seed = (m_Seed * kMultiplier + kAddend) & kStateMask;
    const uint32_t top24 = static_cast<uint32_t>(m_Seed >> 24);
    // A float holds 24 bits exactly, so the largest result, 16777215 / 16777216, stays below 1.
    return static_cast<float>(top24) / static_cast<float>(1 << 24);
}

}  // namespace midp
