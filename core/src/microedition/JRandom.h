#pragma once
// The 48-bit linear congruential generator of the drand48 family, seeded
// from the engine's clock and seed (qx::EngineClock), so that a run whose
// host repeats both repeats its random draws too. Not for sharing between
// threads.

#include <cstdint>

#include "microedition/Object.h"

namespace midp {

class JRandom : public Object {
public:
    static constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
    static constexpr uint64_t kAddend = 0xBull;
    static constexpr uint64_t kStateMask = (1ull << 48) - 1;

    // Seeds from the engine clock's time in milliseconds combined with the
    // engine seed by exclusive or: two generators made in the same
    // millisecond under the same engine seed give the same sequence.
    JRandom();
    // Seeds from a given time in milliseconds, so that a run can be repeated.
    explicit JRandom(int64_t seedMilliseconds);

    // A float in [0, 1): the top 24 of the 48 state bits after one step.
    float NextFloat();

private:
    uint64_t m_Seed;
};

}  // namespace midp
