#include "zarn/common/RandomLinearCongruential.h"

#include <atomic>

#include "qx/EngineClock.h"
#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"

namespace Orvo {
namespace StdC {

namespace {

constexpr uint32_t kMultiplier = 1103515245u;
constexpr uint32_t kIncrement = 12345u;
constexpr uint32_t kOutputMask = 0x7FFFu;
constexpr float kOutputRange = 32768.0f;

// Generators seeded from the clock within one millisecond still differ.
std::atomic<uint32_t> g_ClockSeeds{0};

// The shared generator's own lock: it is asked for while the application's
// frame lock is held, which the application's construction takes under its
// make lock, so it must be none of those.
qx::ThreadLock& SharedLock()
{
    static qx::ThreadLock* lock = new qx::ThreadLock;
    return *lock;
}

qx::SystemShutdownPointer<RandomLinearCongruential>* s_Shared = nullptr;

}  // namespace

RandomLinearCongruential::RandomLinearCongruential(uint32_t seed) : m_State(0)
{
    Seed(seed);
}

void RandomLinearCongruential::Seed(uint32_t seed)
{
    // The engine's clock: the processor's in a window, the virtual clock
    // of a headless run, whose runs then repeat.
    if (seed == kSeedFromClock)
        seed = static_cast<uint32_t>(qx::EngineClock::GetTime() ^ qx::EngineClock::GetSeed()) +
               (g_ClockSeeds.fetch_add(1) + 1u) * 0x9E3779B9u;
    m_State = seed;
}

RandomLinearCongruential* RandomLinearCongruential::GetShared()
{
    qx::ThreadLockGuard guard(SharedLock());
    if (!s_Shared)
        s_Shared =
            new qx::SystemShutdownPointer<RandomLinearCongruential>(new RandomLinearCongruential(kSeedFromClock));
    return s_Shared->Get();
}

void RandomLinearCongruential::ResetClockSeeds()
{
    g_ClockSeeds.store(0);
}

uint32_t RandomLinearCongruential::Next()
{
    m_State = m_State * kMultiplier + kIncrement;
    return (m_State >> 16) & kOutputMask;
}

int32_t RandomLinearCongruential::NextInt(int32_t low, int32_t high)
{
    if (high <= low)
        return low;
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    // Two draws give 30 bits, enough for every range the game asks for.
    const uint64_t bits = (static_cast<uint64_t>(Next()) << 15) | Next();
    return static_cast<int32_t>(low + static_cast<int64_t>(bits % static_cast<uint64_t>(span)));
}

float RandomLinearCongruential::NextFloat()
{
    return static_cast<float>(Next()) / kOutputRange;
}

}  // namespace StdC
}  // namespace Orvo
