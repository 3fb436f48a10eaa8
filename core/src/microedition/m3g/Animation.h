#pragma once
// One named clip of a node's animation group, as the model file gives it
// (the two integers first, the flag last). Stored and copied only: it is
// data, and nothing plays it.

#include <cstdint>

namespace m3g {

class Animation {
public:
    // Zeroed rather than left unset, so that a clip never read from a file
    // still compares and copies predictably.
    Animation() : m_First(0), m_Second(0), m_Flag(0) {}
    Animation(int32_t first, int32_t second, uint8_t flag) : m_First(first), m_Second(second), m_Flag(flag) {}

    int32_t m_First;
    int32_t m_Second;
    uint8_t m_Flag;
};

}  // namespace m3g
