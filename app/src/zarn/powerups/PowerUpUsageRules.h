#pragma once
// Which gadgets a driver may start or stop given the others: at most one
// gadget besides nitro in use at a time, plus each side's own rules.
// Stateless. Game thread only.

#include "zarn/powerups/ids/PowerUpID.h"

namespace zarn {
namespace powerups {

class PowerUpManager;

class PowerUpUsageRules {
public:
    virtual ~PowerUpUsageRules() {}

    bool CanActivate(PowerUpID id, const PowerUpManager& manager) const;
    bool CanDeactivate(PowerUpID id, const PowerUpManager& manager) const;

protected:
    virtual bool OnCanActivate(PowerUpID id, const PowerUpManager& manager) const = 0;
    virtual bool OnCanDeactivate(PowerUpID id, const PowerUpManager& manager) const = 0;
};

class RacerPowerUpUsageRules : public PowerUpUsageRules {
protected:
    bool OnCanActivate(PowerUpID id, const PowerUpManager& manager) const override;
    bool OnCanDeactivate(PowerUpID id, const PowerUpManager& manager) const override;
};

class CopPowerUpUsageRules : public PowerUpUsageRules {
protected:
    bool OnCanActivate(PowerUpID id, const PowerUpManager& manager) const override;
    bool OnCanDeactivate(PowerUpID id, const PowerUpManager& manager) const override;
};

}  // namespace powerups
}  // namespace zarn
