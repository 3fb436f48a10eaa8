/*
 * Keeps a driver's gadget states in an array indexed by gadget id and passes requests on to them.
 * Queries look a state up by id and treat an id out of range like an empty slot. A normal
 * activation has to pass the charge, the state and the usage rules before the state sees it, while
 * the disable and cancel calls go to the states directly. AddPowerUp must come first for a gadget:
 * it fills the slot and sets the link back to this manager, through which the gadget finds its
 * driver.
 */
#include "zarn/powerups/PowerUpManager.h"

#include "zarn/debug/Tweaks.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/powerups/PowerUpUsageRules.h"
#include "zarn/powerups/SpikeStripPowerUp.h"

namespace zarn {
namespace powerups {

namespace {

// Guards the array access in GetPowerUpState; both ends are tested because an id may be negative.
bool InRange(PowerUpID id)
{
    return id >= 0 && id < PowerUpManager::kSlotCount;
}

// Calls f on the state of every filled slot, in id order, except skip.
template <class F>
void ForEachFilled(const boost::shared_ptr<PowerUpState> (&slots)[PowerUpManager::kSlotCount], F f, int skip = -1)
{
    for (int id = 0; id < PowerUpManager::kSlotCount; ++id) {
        // The default skip of -1 equals no slot id, so nothing is left out unless a caller names a
        // slot.
        if (id != skip && slots[id])
            f(*slots[id]);
    }
}

void EnableNitroAt(PowerUpState* nitro, float level)
{
    if (nitro) {
        nitro->Enable();
        nitro->GetPowerUp()->SetNitroLevel(level);
    }
}

}  // namespace

PowerUpState* PowerUpManager::GetPowerUpState(PowerUpID id) const
{
    return InRange(id) ? m_Slots[id].get() : nullptr;
}

PowerUp* PowerUpManager::GetPowerUpUnsafe(PowerUpID id) const
{
    PowerUpState* state = GetPowerUpState(id);
    return state ? state->GetPowerUp() : nullptr;
}

bool PowerUpManager::IsPowerUpAvailable(PowerUpID id) const
{
    return GetPowerUpState(id) != nullptr;
}

bool PowerUpManager::IsPowerUpReady(PowerUpID id) const
{
    PowerUpState* state = GetPowerUpState(id);
    return state && state->GetCharge() == PowerUpState::Charged;
}

bool PowerUpManager::IsPowerUpDischarging(PowerUpID id) const
{
    PowerUpState* state = GetPowerUpState(id);
    return state && state->GetCharge() == PowerUpState::InUse;
}

bool PowerUpManager::IsPowerUpActive(PowerUpID id) const
{
    PowerUpState* state = GetPowerUpState(id);
    return state && state->IsActive();
}

bool PowerUpManager::CanPowerUpBeActivated(PowerUpID id) const
{
    if (!IsPowerUpReady(id))
        return false;
    // Without rules a charged gadget passes here, while ActivatePowerUp refuses it. That method
    // also tests for a disabled state, so true here does not promise that an activation succeeds.
    return !m_Rules || m_Rules->CanActivate(id, *this);
}

bool PowerUpManager::ActivatePowerUp(PowerUpID id)
{
    PowerUpState* state = GetPowerUpState(id);
    if (!state || !m_Rules || state->GetCharge() != PowerUpState::Charged)
        return false;
    // Charge and state are separate values, so a fully charged gadget can still be disabled and
    // has to be refused here.
    if (state->GetState() == PowerUpState::Disabled || state->GetState() == PowerUpState::TutorialDisabled)
        return false;
    if (!m_Rules->CanActivate(id, *this))
        return false;
    return state->Activate();
}

bool PowerUpManager::DeactivatePowerUp(PowerUpID id)
{
    PowerUpState* state = GetPowerUpState(id);
    // The rules can veto a deactivation asked for here. DisablePowerUps and the tutorial variant
    // call the state's Deactivate themselves and skip that veto.
    if (!state || !m_Rules || !state->IsActive() || !m_Rules->CanDeactivate(id, *this))
        return false;
    state->Deactivate();
    return true;
}

void PowerUpManager::Update(const qx::Timestep& step)
{
    ForEachFilled(m_Slots, [&](PowerUpState& state) { state.Update(step); });
}

void PowerUpManager::AddPowerUp(const boost::shared_ptr<PowerUpState>& state)
{
    if (!state)
        return;
    // The type is used as an index without a range test, so it must lie in 0 to kSlotCount - 1. A
    // state already in the slot is replaced.
    m_Slots[state->GetType()] = state;
    state->m_Manager = this;
}

void PowerUpManager::DistributePointsForCharge(int points)
{
    // The tweak is a number of seconds per 100 points: at a value of 4, 250 points give 4 * 0.01 *
    // 250 = 10 seconds to every filled slot but nitro.
    const float seconds = debug::Tweaks::GetInstance()->m_DriverActionsPowerupRechargePer100Points * 0.01f * points;
    ForEachFilled(m_Slots, [&](PowerUpState& state) { state.AddChargeSeconds(seconds); }, Nitro);
}

void PowerUpManager::DisablePowerUps(float seconds)
{
    for (int id = 0; id < kSlotCount; ++id) {
        PowerUpState* state = m_Slots[id].get();
        if (!state)
            continue;
        // Overdrive and EMP are ended before they are disabled. A spike strip in its active state
        // is passed over and not disabled at all; the other gadgets are disabled without a
        // Deactivate call from here.
        if (id == Overdrive || id == EMP)
            state->Deactivate();
        else if (id == SpikeStrip && state->GetState() == PowerUpState::Active)
            continue;
        state->Disable(seconds);
    }
}

void PowerUpManager::DisablePowerUpsForTutorial()
{
    for (int id = 0; id < kSlotCount; ++id) {
        PowerUpState* state = m_Slots[id].get();
        if (!state)
            continue;
        // Unlike in DisablePowerUps, an active spike strip gets no exception here.
        if (id == Overdrive || id == EMP)
            state->Deactivate();
        state->DisableForTutorial();
    }
}

void PowerUpManager::EnablePowerUps()
{
    ForEachFilled(m_Slots, [&](PowerUpState& state) { state.Enable(); });
}

void PowerUpManager::EnableNitroForTutorial()
{
    EnableNitroAt(m_Slots[Nitro].get(), 0.5f);
}

void PowerUpManager::SetNitroFullyCharged()
{
    EnableNitroAt(m_Slots[Nitro].get(), 1.0f);
}

void PowerUpManager::CancelPowerUp(PowerUpID id)
{
    if (PowerUpState* state = GetPowerUpState(id))
        state->Cancel();
}

void PowerUpManager::DeploySpikeStrip()
{
    SpikeStripPowerUp* strip = dynamic_cast<SpikeStripPowerUp*>(GetPowerUpUnsafe(SpikeStrip));
    // The cast gives null for an empty slot, and the deployed test makes a repeated call do
    // nothing.
    if (strip && !strip->HasBeenDeployed())
        strip->DeployStrip();
}

void PowerUpManager::CancelAllPowerUps()
{
    ForEachFilled(m_Slots, [&](PowerUpState& state) { state.Cancel(); });
}

void PowerUpManager::CancelNonRoadBlockPowerUps()
{
    ForEachFilled(m_Slots, [](PowerUpState& state) { state.Cancel(); }, Roadblock);
}

void PowerUpManager::CancelPowerUpsTargettingDriver(car::Driver* driver)
{
    // Every filled slot is told, whatever it aims at; the reaction is left to the gadget.
    ForEachFilled(m_Slots, [&](PowerUpState& state) { state.OnTargetEliminated(driver); });
}

void PowerUpManager::KillGraphicAfterDeactivatedAllPowerUps()
{
    ForEachFilled(m_Slots, [&](PowerUpState& state) { state.OnKillGraphicAfterDeactivated(); });
}

void PowerUpManager::KeepGraphicAfterDeactivatedAllPowerUps()
{
    ForEachFilled(m_Slots, [&](PowerUpState& state) { state.OnKeepGraphicAfterDeactivated(); });
}

void PowerUpManager::EnableMultiplayer()
{
    // Only slots filled by now are reached, so gadgets have to be added before this call to take
    // part.
    ForEachFilled(m_Slots, [&](PowerUpState& state) { state.EnableMultiplayer(); });
}

void PowerUpManager::PrepareUpdate(multiplayer::PowerupManagerUpdate& update) const
{
    for (int id = 0; id < kSlotCount; ++id) {
        // ApplyUpdate uses the same GetRecordIndex mapping, so a gadget reads the record its
        // counterpart wrote. The record of an empty slot is left as the caller passed it.
        if (m_Slots[id])
            m_Slots[id]->PrepareUpdate(update.records[multiplayer::PowerupManagerUpdate::GetRecordIndex(id)]);
    }
}

void PowerUpManager::ApplyUpdate(const multiplayer::PowerupManagerUpdate& update)
{
    for (int id = 0; id < kSlotCount; ++id) {
        if (m_Slots[id])
            m_Slots[id]->ApplyUpdate(update.records[multiplayer::PowerupManagerUpdate::GetRecordIndex(id)]);
    }
}

}  // namespace powerups
}  // namespace zarn
