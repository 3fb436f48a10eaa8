/*
 * Passes a gadget's questions about the race on to its simulation host, and without a host answers
 * them itself with an empty driver list, null drivers, false and 0.
 */
#include "zarn/powerups/PowerUpRace.h"

#include "zarn/track/ISimulationHost.h"

namespace zarn {
namespace powerups {

namespace {

// Outside a race: nobody drives, nothing is ranked, and what is posted is
// dropped.
class NoPowerUpRace : public IPowerUpRace {
public:
    DriverList GetDrivers() const override { return DriverList(); }
    const car::Driver* GetLocalDriver() const override { return nullptr; }
    const car::Driver* GetPlayerDriver() const override { return nullptr; }
    bool IsRoadRace() const override { return false; }
    bool DriverCompletedRace(car::Driver*) const override { return false; }
    bool DriverGoingWrongWay(car::Driver*) const override { return false; }
    uint32_t GetRanking(car::Driver*) const override { return 0u; }
    void PostToHUD(const qx::Event&) override {}
    void PostToCameras(const qx::Event&) override {}
    void ApplyScreenShake(float, float) override {}
};

NoPowerUpRace g_NoRace;

}  // namespace

IPowerUpRace& GetPowerUpRace(track::ISimulationHost* host)
{
    // Either way the caller gets a usable reference and needs no null check; g_NoRace holds no
    // state, so gadgets can share it.
    return host ? host->GetPowerUpRace() : g_NoRace;
}

}  // namespace powerups
}  // namespace zarn
