// The race component's gadget loading: which gadgets a car carries (by its
// side and the event's switches) and how long each takes to charge, single
// player or two-player, from the tuning table.

#include <boost/make_shared.hpp>

#include "qx/log/LogBuffer.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/EventLog.h"
#include "zarn/event/RaceComponent.h"
#include "zarn/event/RacePowerUpFactory.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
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

// Nitro charges by its own rules, so its state gets zeros.
PowerUpTiming TimingOf(powerups::PowerUpID id, bool twoPlayer)
{
    const debug::Tweaks& t = *debug::Tweaks::GetInstance();
    switch (id) {
    case powerups::Overdrive:
        return twoPlayer ? PowerUpTiming{t.m_PowerUpsMultiplayerOverdriveCoolDown, t.m_PowerUpsMultiplayerOverdriveChargeUp}
                         : PowerUpTiming{t.m_PowerUpsOverdriveCooldownTime, t.m_PowerUpsOverdriveChargeupTime};
    case powerups::OilSlick:
        return twoPlayer ? PowerUpTiming{t.m_PowerUpsMultiplayerOilSlickCoolDown, t.m_PowerUpsMultiplayerOilSlickChargeUp}
                         : PowerUpTiming{t.m_PowerUpsOilSlickCooldownTime, t.m_PowerUpsOilSlickChargeupTime};
    case powerups::Jammer:
        return twoPlayer ? PowerUpTiming{t.m_PowerUpsMultiplayerJammerCoolDown, t.m_PowerUpsMultiplayerJammerChargeUp}
                         : PowerUpTiming{t.m_PowerUpsJammerCooldownTime, t.m_PowerUpsJammerChargeupTime};
    case powerups::Nitro:
        return PowerUpTiming{0.0f, 0.0f};
    case powerups::Roadblock:
        return twoPlayer
                   ? PowerUpTiming{t.m_PowerUpsMultiplayerRoadblockCoolDown, t.m_PowerUpsMultiplayerRoadblockChargeUp}
                   : PowerUpTiming{t.m_PowerUpsRoadblockCooldownTime, t.m_PowerUpsRoadblockChargeUpTime};
    case powerups::SpikeStrip:
        return twoPlayer
                   ? PowerUpTiming{t.m_PowerUpsMultiplayerSpikeStripCoolDown, t.m_PowerUpsMultiplayerSpikeStripChargeUp}
                   : PowerUpTiming{t.m_PowerUpsSpikeStripCooldownTime, t.m_PowerUpsSpikeStripChargeupTime};
    case powerups::EMP:
        return twoPlayer ? PowerUpTiming{t.m_PowerUpsMultiplayerEMPCoolDown, t.m_PowerUpsMultiplayerEMPChargeUp}
                         : PowerUpTiming{t.m_PowerUpsEMPCooldownTime, t.m_PowerUpsEMPChargeupTime};
    }
    return PowerUpTiming{0.0f, 0.0f};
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
    for (int slot = first; slot <= last; ++slot) {
        const powerups::PowerUpID id = static_cast<powerups::PowerUpID>(slot);
        const boost::shared_ptr<powerups::PowerUp> gadget =
            m_PowerUpFactory ? m_PowerUpFactory(id, *driver) : CreateRacePowerUp(id, *driver);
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
                                                       timing.chargeSeconds));
    }
    // The remote player's gadgets follow the peer's gadget records.
    if (twoPlayer && driver != GetLocalDriver())
        manager.EnableMultiplayer();
}

}  // namespace event
}  // namespace zarn
