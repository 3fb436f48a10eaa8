#include "zarn/powerups/PowerUpManager.h"

#include "zarn/debug/Tweaks.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/powerups/PowerUpUsageRules.h"

namespace zarn {
namespace powerups {

namespace {

bool InRange(PowerUpID id)
{
    return id >= 0 && id < PowerUpManager::kSlotCount;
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
    return !m_Rules || m_Rules->CanActivate(id, *this);
}

bool PowerUpManager::ActivatePowerUp(PowerUpID id)
{
    PowerUpState* state = GetPowerUpState(id);
    if (!state || !m_Rules || state->GetCharge() != PowerUpState::Charged)
        return false;
    if (state->GetState() == PowerUpState::Disabled || state->GetState() == PowerUpState::TutorialDisabled)
        return false;
    if (!m_Rules->CanActivate(id, *this))
        return false;
    return state->Activate();
}

bool PowerUpManager::DeactivatePowerUp(PowerUpID id)
{
    PowerUpState* state = GetPowerUpState(id);
    if (!state || !m_Rules || !state->IsActive() || !m_Rules->CanDeactivate(id, *this))
        return false;
    state->Deactivate();
    return true;
}

void PowerUpManager::Update(const qx::Timestep& step)
{
    for (const boost::shared_ptr<PowerUpState>& slot : m_Slots) {
        if (slot)
            slot->Update(step);
    }
}

void PowerUpManager::AddPowerUp(const boost::shared_ptr<PowerUpState>& state)
{
    if (!state)
        return;
    m_Slots[state->GetType()] = state;
    state->m_Manager = this;
}

void PowerUpManager::DistributePointsForCharge(int points)
{
    const float seconds = debug::Tweaks::GetInstance()->m_DriverActionsPowerupRechargePer100Points * 0.01f * points;
    for (int id = 0; id < kSlotCount; ++id) {
        if (id != Nitro && m_Slots[id])
            m_Slots[id]->AddChargeSeconds(seconds);
    }
}

void PowerUpManager::DisablePowerUps(float seconds)
{
    for (int id = 0; id < kSlotCount; ++id) {
        PowerUpState* state = m_Slots[id].get();
        if (!state)
            continue;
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
        if (id == Overdrive || id == EMP)
            state->Deactivate();
        state->DisableForTutorial();
    }
}

void PowerUpManager::EnablePowerUps()
{
    for (const boost::shared_ptr<PowerUpState>& slot : m_Slots) {
        if (slot)
            slot->Enable();
    }
}

void PowerUpManager::EnableNitroForTutorial()
{
    if (PowerUpState* nitro = m_Slots[Nitro].get()) {
        nitro->Enable();
        nitro->GetPowerUp()->SetNitroLevel(0.5f);
    }
}

void PowerUpManager::SetNitroFullyCharged()
{
    if (PowerUpState* nitro = m_Slots[Nitro].get()) {
        nitro->Enable();
        nitro->GetPowerUp()->SetNitroLevel(1.0f);
    }
}

void PowerUpManager::CancelPowerUp(PowerUpID id)
{
    if (PowerUpState* state = GetPowerUpState(id))
        state->Cancel();
}

void PowerUpManager::CancelAllPowerUps()
{
    for (const boost::shared_ptr<PowerUpState>& slot : m_Slots) {
        if (slot)
            slot->Cancel();
    }
}

void PowerUpManager::CancelNonRoadBlockPowerUps()
{
    for (int id = 0; id < kSlotCount; ++id) {
        if (id != Roadblock && m_Slots[id])
            m_Slots[id]->Cancel();
    }
}

void PowerUpManager::CancelPowerUpsTargettingDriver(car::Driver* driver)
{
    for (const boost::shared_ptr<PowerUpState>& slot : m_Slots) {
        if (slot)
            slot->OnTargetEliminated(driver);
    }
}

void PowerUpManager::KillGraphicAfterDeactivatedAllPowerUps()
{
    for (const boost::shared_ptr<PowerUpState>& slot : m_Slots) {
        if (slot)
            slot->OnKillGraphicAfterDeactivated();
    }
}

void PowerUpManager::KeepGraphicAfterDeactivatedAllPowerUps()
{
    for (const boost::shared_ptr<PowerUpState>& slot : m_Slots) {
        if (slot)
            slot->OnKeepGraphicAfterDeactivated();
    }
}

void PowerUpManager::EnableMultiplayer()
{
    for (const boost::shared_ptr<PowerUpState>& slot : m_Slots) {
        if (slot)
            slot->EnableMultiplayer();
    }
}

void PowerUpManager::PrepareUpdate(multiplayer::PowerupManagerUpdate& update) const
{
    for (int id = 0; id < kSlotCount; ++id) {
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
