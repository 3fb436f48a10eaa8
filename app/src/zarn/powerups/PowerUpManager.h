#pragma once
// The gadgets one driver carries: which are armed, which are running, and
// their per-step update. The driver owns its manager and tells it who owns
// it; the driver's current controller forwards the player's gadget buttons
// and steps it. Only this seam is needed by the car code: a manager of
// its own has seven empty slots (nothing starts, nothing runs); the
// gadgets themselves live with the gadget subsystem, which derives from
// this.
//
// Game thread only.

#include "qx/Timestep.h"
#include "zarn/multiplayer/PowerupManagerUpdate.h"
#include "zarn/powerups/PowerUpID.h"

namespace zarn {
namespace car {
class Driver;
}

namespace powerups {

class PowerUpManager {
public:
    virtual ~PowerUpManager() {}

    // Once per fixed step, from the active controller.
    virtual void Update(const qx::Timestep&) {}
    // True when the gadget was started (or stopped); callers may ignore it.
    virtual bool ActivatePowerUp(PowerUpID) { return false; }
    virtual bool DeactivatePowerUp(PowerUpID) { return false; }
    virtual bool IsPowerUpActive(PowerUpID) const { return false; }
    // The gadget part of the two-player car-state record: sampled on the
    // local side, replayed on the remote copy.
    virtual void PrepareUpdate(multiplayer::PowerupManagerUpdate&) const {}
    virtual void ApplyUpdate(const multiplayer::PowerupManagerUpdate&) {}
    // None of the gadgets can be used for that long (a jammer or EMP hit).
    virtual void DisablePowerUps(float /*seconds*/) {}
    // Calls off the gadget's current use (its state's Cancel).
    virtual void CancelPowerUp(PowerUpID) {}
    // Drops the armed spike strip at once.
    virtual void DeploySpikeStrip() {}
    // Bounty just paid by the driver actions (combo included): charge for
    // every gadget but nitro.
    virtual void DistributePointsForCharge(int /*points*/) {}

    // The driver that carries these gadgets; not owned.
    void SetOwner(car::Driver* owner) { m_Owner = owner; }
    car::Driver* GetOwner() const { return m_Owner; }

private:
    car::Driver* m_Owner = nullptr;
};

}  // namespace powerups
}  // namespace zarn
