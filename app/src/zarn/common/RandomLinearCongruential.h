#pragma once
// The game's fast random numbers: a linear-congruential generator (the C
// library's constants), cheap enough for every frame of AI, traffic and
// effects. Not thread-safe; sequences are not meant to repeat between runs
// unless a seed is given.

#include <cstdint>

namespace Orvo {
namespace StdC {

class RandomLinearCongruential {
public:
    // Asks for a seed from the processor clock.
    static constexpr uint32_t kSeedFromClock = 0xFFFFFFFFu;

    explicit RandomLinearCongruential(uint32_t seed = kSeedFromClock);

    void Seed(uint32_t seed);
    // Clock seeds count from the start again, so that a headless run
    // repeated in one process draws the same seeds.
    static void ResetClockSeeds();
    // The game's shared generator, seeded from the clock when first asked
    // for (any thread; the draws themselves are the caller's to serialise,
    // as for any generator). Null once the ordered shut-down has taken it.
    static RandomLinearCongruential* GetShared();
    // 0 to 32767, as rand().
    uint32_t Next();
    // Uniform in [low, high]; low when high is not above it.
    int32_t NextInt(int32_t low, int32_t high);
    // Uniform in [0, 1).
    float NextFloat();

private:
    uint32_t m_State;
};

}  // namespace StdC
}  // namespace Orvo
