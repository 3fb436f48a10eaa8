/*
 * Hands out race seeds through one process-wide source pointer, which starts at the built-in clock
 * and falls back to it on null.
 */
#include "zarn/event/RaceSeedSource.h"

#include <chrono>

namespace zarn {
namespace event {

namespace {

class ClockSeedSource : public IRaceSeedSource {
public:
    uint32_t NextSeed() override
    {
        // The cast keeps the low 32 bits, the fastest-changing part of the count.
        return static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
};

ClockSeedSource g_Clock;
IRaceSeedSource* g_Source = &g_Clock;

}  // namespace

uint32_t NextRaceSeed()
{
    return g_Source->NextSeed();
}

void SetRaceSeedSource(IRaceSeedSource* source)
{
    g_Source = source ? source : &g_Clock;
}

}  // namespace event
}  // namespace zarn
