/*
 * Decides whether a gadget may start or stop, judging by the manager's other gadgets and its
 * owner. CanActivate applies the rule both sides share and then asks the side's OnCanActivate,
 * while CanDeactivate goes straight to the side. Nothing is changed here; acting on the answer is
 * left to the caller.
 */
#include "zarn/powerups/PowerUpUsageRules.h"

#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace powerups {

namespace {

// The nitro level a burn needs to start, on either side.
constexpr float kRacerNitroActivationThreshold = 0.35f;
constexpr float kCopNitroActivationThreshold = 0.35f;

float NitroLevel(const PowerUpManager& manager)
{
    PowerUp* nitro = manager.GetPowerUpUnsafe(Nitro);
    // An empty slot counts as level 0, below both thresholds, so nitro is refused to a driver
    // without it.
    return nitro ? nitro->GetNitroLevel() : 0.0f;
}

}  // namespace

bool PowerUpUsageRules::CanActivate(PowerUpID id, const PowerUpManager& manager) const
{
    if (id != Nitro) {
        // At most one gadget besides nitro in use at a time.
        for (int other = 0; other < PowerUpManager::kSlotCount; ++other) {
            // The requested gadget is tested as well, so it cannot start again while it is itself
            // discharging.
            if (other != Nitro && manager.IsPowerUpDischarging(static_cast<PowerUpID>(other)))
                return false;
        }
    }
    return OnCanActivate(id, manager);
}

bool PowerUpUsageRules::CanDeactivate(PowerUpID id, const PowerUpManager& manager) const
{
    return OnCanDeactivate(id, manager);
}

bool RacerPowerUpUsageRules::OnCanActivate(PowerUpID id, const PowerUpManager& manager) const
{
    switch (id) {
    case Overdrive:
    case OilSlick:
    case Jammer:
        return true;
    case Nitro:
        // The comparison is strict: a level of exactly 0.35 is refused.
        return !manager.IsPowerUpActive(Overdrive) && NitroLevel(manager) > kRacerNitroActivationThreshold;
    default:
        return false;
    }
}

bool RacerPowerUpUsageRules::OnCanDeactivate(PowerUpID id, const PowerUpManager& manager) const
{
    return id == Nitro && manager.IsPowerUpActive(Overdrive);
}

bool CopPowerUpUsageRules::OnCanActivate(PowerUpID id, const PowerUpManager& manager) const
{
    // A missing owner, or one of another type, casts to null and skips the jammer test. A jammed
    // cop is refused everything, nitro included.
    car::RaycastDriver* driver = dynamic_cast<car::RaycastDriver*>(manager.GetOwner());
    if (driver && driver->IsAffectedByPowerUp(Jammer))
        return false;
    switch (id) {
    case Nitro:
        return NitroLevel(manager) > kCopNitroActivationThreshold;
    case Roadblock:
    case SpikeStrip:
    case EMP:
        return true;
    default:
        return false;
    }
}

bool CopPowerUpUsageRules::OnCanDeactivate(PowerUpID, const PowerUpManager&) const
{
    return false;
}

}  // namespace powerups
}  // namespace zarn
