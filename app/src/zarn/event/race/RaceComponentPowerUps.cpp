// The race component's gadget loading: which gadgets a car carries (by its
// side and the event's switches) and how long each takes to charge, single
// player or two-player, from the tuning table.

#include <boost/make_shared.hpp>

#include "qx/log/LogBuffer.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RacePowerUpFactory.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"

namespace zarn {
namespace event {

namespace {

struct PowerUpTiming {
    float cooldownSeconds;
    float chargeSeconds;
};

// A slot's tuning values: single-player cooldown and charge time, then the
// two-player pair.
struct PowerUpTimingKeys {
    float debug::Tweaks::*cooldown;
    float debug::Tweaks::*charge;
    float debug::Tweaks::*twoPlayerCooldown;
    float debug::Tweaks::*twoPlayerCharge;
};

// By slot; nitro charges by its own rules and has no keys.
const PowerUpTimingKeys kTimingKeys[powerups::PowerUpManager::kSlotCount] = {
    {&debug::Tweaks::m_PowerUpsOverdriveCooldownTime, &debug::Tweaks::m_PowerUpsOverdriveChargeupTime,
     &debug::Tweaks::m_PowerUpsMultiplayerOverdriveCoolDown, &debug::Tweaks::m_PowerUpsMultiplayerOverdriveChargeUp},
    {&debug::Tweaks::m_PowerUpsOilSlickCooldownTime, &debug::Tweaks::m_PowerUpsOilSlickChargeupTime,
     &debug::Tweaks::m_PowerUpsMultiplayerOilSlickCoolDown, &debug::Tweaks::m_PowerUpsMultiplayerOilSlickChargeUp},
    {&debug::Tweaks::m_PowerUpsJammerCooldownTime, &debug::Tweaks::m_PowerUpsJammerChargeupTime,
     &debug::Tweaks::m_PowerUpsMultiplayerJammerCoolDown, &debug::Tweaks::m_PowerUpsMultiplayerJammerChargeUp},
    {nullptr, nullptr, nullptr, nullptr},
    {&debug::Tweaks::m_PowerUpsRoadblockCooldownTime, &debug::Tweaks::m_PowerUpsRoadblockChargeUpTime,
     &debug::Tweaks::m_PowerUpsMultiplayerRoadblockCoolDown, &debug::Tweaks::m_PowerUpsMultiplayerRoadblockChargeUp},
    {&debug::Tweaks::m_PowerUpsSpikeStripCooldownTime, &debug::Tweaks::m_PowerUpsSpikeStripChargeupTime,
     &debug::Tweaks::m_PowerUpsMultiplayerSpikeStripCoolDown,
     &debug::Tweaks::m_PowerUpsMultiplayerSpikeStripChargeUp},
    {&debug::Tweaks::m_PowerUpsEMPCooldownTime, &debug::Tweaks::m_PowerUpsEMPChargeupTime,
     &debug::Tweaks::m_PowerUpsMultiplayerEMPCoolDown, &debug::Tweaks::m_PowerUpsMultiplayerEMPChargeUp},
};

PowerUpTiming TimingOf(powerups::PowerUpID id, bool twoPlayer)
{
    const PowerUpTimingKeys& keys = kTimingKeys[id];
    if (!keys.cooldown)
        return PowerUpTiming{0.0f, 0.0f};
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    return twoPlayer ? PowerUpTiming{tweaks.*keys.twoPlayerCooldown, tweaks.*keys.twoPlayerCharge}
                     : PowerUpTiming{tweaks.*keys.cooldown, tweaks.*keys.charge};
}

}  // namespace

void RaceComponent::LoadPowerUps(const boost::shared_ptr<car::RaycastDriver>& driver, bool nitroOnly)
{
    if (!driver || !driver->GetPowerUpManager())
        return;
    powerups::PowerUpManager& manager = *driver->GetPowerUpManager();
    // Racers carry slots 0 to 3, police 3 to 6; nitro is both sides'.
    int first = driver->IsCop() ? powerups::Nitro : powerups::Overdrive;
    int last = driver->IsCop() ? powerups::EMP : powerups::Nitro;
    if (nitroOnly)
        first = last = powerups::Nitro;
    const bool twoPlayer = IsMultiplayer();
    // The gadgets draw from the seed source of the race's scene.
    IRaceSeedSource& seeds = GetRaceSeedSource(GetActorPointer());
    for (int slot = first; slot <= last; ++slot) {
        const powerups::PowerUpID id = static_cast<powerups::PowerUpID>(slot);
        const boost::shared_ptr<powerups::PowerUp> gadget =
            m_PowerUpFactory ? m_PowerUpFactory(id, *driver) : CreateRacePowerUp(id, *driver, seeds);
        const PowerUpTiming timing = TimingOf(id, twoPlayer);
        // A race without a description allows what every event allows: nitro.
        const bool enabled = m_RaceDescription ? m_RaceDescription->IsPowerUpEnabled(slot) : id == powerups::Nitro;
        // A disabled slot drops its gadget here; a gadget that could not be
        // made leaves its slot empty.
        if (!enabled || !gadget)
            continue;
        if (gadget->GetID() != id) {
            QX_LOG(g_EventWarn) << "LoadPowerUps: refused gadget " << gadget->GetID() << " made for slot " << slot
                                << "\n";
            continue;
        }
        manager.AddPowerUp(
            boost::make_shared<powerups::PowerUpState>(gadget, timing.cooldownSeconds, timing.chargeSeconds,
                                                       timing.chargeSeconds, seeds));
    }
    // The remote player's gadgets follow the peer's gadget records.
    if (twoPlayer && driver != GetLocalDriver())
        manager.EnableMultiplayer();
}

}  // namespace event
}  // namespace zarn
