#pragma once
// A gadget's availability and charge cycle: it charges for a drawn time, is
// charged (ready), is used and stays "in use" for its cooldown, then charges
// again. The availability (disabled, tutorial-disabled, enabled, active) is
// independent of the charge phase. Owns its gadget. The charge times are
// drawn from the seed source it is given (the race's; the engine's clock by
// default), which must outlive it.
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/sync/PowerupManagerUpdate.h"

namespace zarn {
namespace powerups {

class PowerUpManager;

class PowerUpState {
public:
    enum State { Disabled = 0, TutorialDisabled = 1, Enabled = 2, Active = 3 };
    enum Charge { Charging = 0, Charged = 1, InUse = 2 };

    PowerUpState(const boost::shared_ptr<PowerUp>& powerUp, float cooldown, float minChargeTime, float maxChargeTime,
                 event::IRaceSeedSource& seeds = event::GetClockSeedSource());

    PowerUpState(const PowerUpState&) = delete;
    PowerUpState& operator=(const PowerUpState&) = delete;

    // Both exactly 0 read as 5 and 10 seconds.
    void SetChargeTimes(float minChargeTime, float maxChargeTime);
    void Enable();
    void Disable(float seconds);
    void DisableForTutorial();
    void AddChargeSeconds(float seconds);
    bool Activate();
    bool Deactivate();
    void Cancel();
    void Update(const qx::Timestep& step);

    bool IsActive() const;
    PowerUpID GetType() const { return m_PowerUp->GetID(); }
    // 0..1 for the HUD's gadget button.
    float GetDisplayLevel() const;

    void EnableMultiplayer() { m_PowerUp->EnableMultiplayer(); }
    void OnTargetEliminated(car::Driver* driver) { m_PowerUp->OnTargetEliminated(driver); }
    void OnKillGraphicAfterDeactivated() { m_PowerUp->OnKillGraphicAfterDeactivated(); }
    void OnKeepGraphicAfterDeactivated();

    void PrepareUpdate(multiplayer::PowerupStateUpdate& update) const;
    // A state outside 0 to 3 is refused with a log line.
    void ApplyUpdate(const multiplayer::PowerupStateUpdate& update);

    int GetState() const { return m_State; }
    int GetCharge() const { return m_Charge; }
    float GetTimer() const { return m_Timer; }
    float GetChargeTotal() const { return m_ChargeTotal; }
    float GetDisableTimer() const { return m_DisableTimer; }
    float GetCooldown() const { return m_Cooldown; }
    float GetMinChargeTime() const { return m_MinChargeTime; }
    float GetMaxChargeTime() const { return m_MaxChargeTime; }
    PowerUp* GetPowerUp() const { return m_PowerUp.get(); }
    PowerUpManager* GetManager() const { return m_Manager; }

private:
    friend class PowerUpManager;

    void DrawChargeTime();

    int m_State = Enabled;
    float m_DisableTimer = 0.0f;
    int m_Charge = Charging;
    float m_Cooldown;
    float m_MinChargeTime;
    float m_MaxChargeTime;
    float m_Timer;
    float m_ChargeTotal;
    PowerUpManager* m_Manager = nullptr;
    boost::shared_ptr<PowerUp> m_PowerUp;
    event::IRaceSeedSource* m_Seeds;
};

}  // namespace powerups
}  // namespace zarn
