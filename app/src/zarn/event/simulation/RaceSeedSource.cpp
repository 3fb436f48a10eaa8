#include "zarn/event/simulation/RaceSeedSource.h"

#include <atomic>

#include "qx/EngineClock.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"

namespace zarn {
namespace event {

namespace {

// Spreads neighbouring inputs (a counter, a clock in milliseconds) over
// all 32 bits.
uint32_t Mix(uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    value ^= value >> 16;
    return value;
}

// The engine's clock (a millisecond count) and seed, with a count of the
// seeds given, so that two races started within one millisecond differ.
class ClockSeedSource : public IRaceSeedSource {
public:
    uint32_t NextSeed() override
    {
        const uint32_t time = static_cast<uint32_t>(qx::EngineClock::GetTime() ^ qx::EngineClock::GetSeed());
        return Mix(time ^ Mix(m_Count.fetch_add(1) + 1u));
    }

private:
    std::atomic<uint32_t> m_Count{0};
};

ClockSeedSource g_Clock;

}  // namespace

uint32_t RepeatableRaceSeedSource::NextSeed()
{
    m_State += 0x9E3779B9u;
    return Mix(m_State);
}

IRaceSeedSource& GetClockSeedSource()
{
    return g_Clock;
}

IRaceSeedSource& SeedSourceOrClock(IRaceSeedSource* source)
{
    return source ? *source : g_Clock;
}

IRaceSeedSource& GetRaceSeedSource(const qx::componentsold::Scene* scene)
{
    return SeedSourceOrClock(scene ? scene->FindContext<IRaceSeedSource>() : nullptr);
}

IRaceSeedSource& GetRaceSeedSource(const qx::componentsold::Actor* actor)
{
    return GetRaceSeedSource(actor ? actor->GetScene() : nullptr);
}

}  // namespace event
}  // namespace zarn
