#pragma once
// One frame step or one fixed simulation step. Steps are whole milliseconds
// because the game timer counts in milliseconds; code that needs seconds
// multiplies by 0.001 rather than dividing, so every caller rounds alike.

#include <cstdint>

namespace qx {

class Timestep {
public:
    static constexpr float kSecondsPerMillisecond = 0.001f;

    // Implicit on purpose: a step is handed around as a plain count of
    // milliseconds (Timestep(33) and 33 read alike at call sites).
    Timestep(int32_t milliseconds = 0) : m_Milliseconds(milliseconds) {}

    int32_t GetMilliseconds() const { return m_Milliseconds; }
    float GetSeconds() const { return static_cast<float>(m_Milliseconds) * kSecondsPerMillisecond; }

    bool operator==(const Timestep& other) const { return m_Milliseconds == other.m_Milliseconds; }
    bool operator!=(const Timestep& other) const { return m_Milliseconds != other.m_Milliseconds; }

private:
    int32_t m_Milliseconds;
};

}  // namespace qx
