#pragma once
// One gadget of one driver: its activity (active between Activate and
// Deactivate), its activation count and the hooks a concrete gadget fills.
// Its PowerUpState owns it and runs the charge cycle around it.
//
// A remote gadget mirrors the other player's car in a two-player race: its
// state changes arrive by record and it never ends its own activity.
//
// Game thread only.

#include "qx/Timestep.h"
#include "zarn/multiplayer/PowerupManagerUpdate.h"
#include "zarn/powerups/PowerUpID.h"

namespace zarn {
namespace car {
class Driver;
class RaycastDriver;
}  // namespace car

namespace powerups {

class PowerUpState;

class PowerUp {
public:
    explicit PowerUp(PowerUpID id) : m_ID(id) {}
    // Gadgets are held through shared pointers of the base as well.
    virtual ~PowerUp() {}

    PowerUp(const PowerUp&) = delete;
    PowerUp& operator=(const PowerUp&) = delete;

    // Word 0 of the gadget's record: the activation count.
    virtual void PrepareUpdate(multiplayer::PowerupUpdate& update) const;
    // A higher count received while the state is active re-activates once.
    virtual void ApplyUpdate(const multiplayer::PowerupUpdate& update);
    virtual void EnableMultiplayer() { m_Remote = true; }
    virtual void PlayRechargingVO() {}
    virtual void PlayChargedVO() {}
    virtual void PlayActivatedVO() {}
    // Ends this gadget's use at once (deactivates it when active).
    virtual void Cancel();
    virtual void OnKeepGraphicAfterDeactivated() {}
    virtual void OnKillGraphicAfterDeactivated() {}
    virtual void OnTargetEliminated(car::Driver* /*driver*/) {}

    // Nitro's fill level in 0..1 (the nitro gadget only; 0 for the others).
    virtual float GetNitroLevel() const { return 0.0f; }
    virtual void SetNitroLevel(float /*level*/) {}
    // Whether the gadget's effect has taken hold; the overdrive answers
    // false during its warm-up, every other gadget true.
    virtual bool IsEffectActive() const { return true; }

    // True when it has just deactivated the gadget.
    bool Update(const qx::Timestep& step);
    void Activate();
    void Deactivate();

    PowerUpID GetID() const { return m_ID; }
    bool IsActive() const { return m_Active; }
    bool IsRemote() const { return m_Remote; }
    int GetActivationCount() const { return m_ActivationCount; }
    PowerUpState* GetState() const { return m_State; }
    // The owning driver (state -> manager -> driver) as a raycast driver, or null.
    car::RaycastDriver* GetDriver() const;

protected:
    // True when the gadget's activity has ended.
    virtual bool OnUpdateActive(const qx::Timestep& step) = 0;
    virtual void OnUpdateInactive(const qx::Timestep& step) = 0;
    virtual void OnActivate() = 0;
    virtual void OnDeactivate() = 0;
    virtual void OnReactivate() {}

private:
    friend class PowerUpState;

    PowerUpState* m_State = nullptr;
    bool m_Remote = false;
    PowerUpID m_ID;
    bool m_Active = false;
    int m_ActivationCount = 0;
};

}  // namespace powerups
}  // namespace zarn
