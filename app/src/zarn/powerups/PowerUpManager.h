#pragma once
// The gadgets one driver carries: seven slots indexed by PowerUpID (an
// empty slot: the driver lacks that gadget) and the usage rules of its side.
// The driver owns its manager and tells it who owns it; the driver's current
// controller forwards the player's gadget buttons and steps it. A manager
// without rules starts and stops nothing.
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "zarn/powerups/ids/PowerUpID.h"
#include "zarn/powerups/sync/PowerupManagerUpdate.h"

namespace zarn {
namespace car {
class Driver;
}

namespace powerups {

class PowerUp;
class PowerUpState;
class PowerUpUsageRules;

class PowerUpManager {
public:
    static constexpr int kSlotCount = 7;

    PowerUpManager() {}
    explicit PowerUpManager(const boost::shared_ptr<PowerUpUsageRules>& rules) : m_Rules(rules) {}
    virtual ~PowerUpManager() {}

    // Once per fixed step, from the active controller.
    virtual void Update(const qx::Timestep& step);
    // True when the gadget was started (or stopped); callers may ignore it.
    virtual bool ActivatePowerUp(PowerUpID id);
    virtual bool DeactivatePowerUp(PowerUpID id);
    virtual bool IsPowerUpActive(PowerUpID id) const;
    // The gadget part of the two-player car-state record: sampled on the
    // local side, replayed on the remote copy.
    virtual void PrepareUpdate(multiplayer::PowerupManagerUpdate& update) const;
    virtual void ApplyUpdate(const multiplayer::PowerupManagerUpdate& update);
    // None of the gadgets can be used for that long (a jammer or EMP hit).
    virtual void DisablePowerUps(float seconds);
    // Calls off the gadget's current use (its state's Cancel).
    virtual void CancelPowerUp(PowerUpID id);
    // Drops the armed spike strip at once; a strip already lying, or no
    // strip, is left as it is.
    virtual void DeploySpikeStrip();
    // Bounty just paid by the driver actions (combo included): charge for
    // every gadget but nitro.
    virtual void DistributePointsForCharge(int points);

    bool IsPowerUpAvailable(PowerUpID id) const;
    bool IsPowerUpReady(PowerUpID id) const;
    bool IsPowerUpDischarging(PowerUpID id) const;
    // The slot's gadget, or null for an empty slot (or an id outside 0..6).
    PowerUp* GetPowerUpUnsafe(PowerUpID id) const;
    PowerUpState* GetPowerUpState(PowerUpID id) const;
    // Charged and allowed by the rules; the availability plays no part.
    bool CanPowerUpBeActivated(PowerUpID id) const;

    // Replaces whatever the slot of the state's gadget held.
    void AddPowerUp(const boost::shared_ptr<PowerUpState>& state);
    void DisablePowerUpsForTutorial();
    void EnablePowerUps();
    void EnableNitroForTutorial();
    void SetNitroFullyCharged();
    void CancelAllPowerUps();
    void CancelNonRoadBlockPowerUps();
    void CancelPowerUpsTargettingDriver(car::Driver* driver);
    void KillGraphicAfterDeactivatedAllPowerUps();
    void KeepGraphicAfterDeactivatedAllPowerUps();
    void EnableMultiplayer();

    void SetRules(const boost::shared_ptr<PowerUpUsageRules>& rules) { m_Rules = rules; }
    const boost::shared_ptr<PowerUpUsageRules>& GetRules() const { return m_Rules; }

    // The driver that carries these gadgets; not owned.
    void SetOwner(car::Driver* owner) { m_Owner = owner; }
    car::Driver* GetOwner() const { return m_Owner; }

private:
    car::Driver* m_Owner = nullptr;
    boost::shared_ptr<PowerUpState> m_Slots[kSlotCount];
    boost::shared_ptr<PowerUpUsageRules> m_Rules;
};

}  // namespace powerups
}  // namespace zarn
