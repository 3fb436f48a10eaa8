#pragma once
// The gadget notifications a driver posts to its listeners: which gadget,
// and one flag whose sense depends on the event. For the target events
// (1126 to 1128) it is true when the driver is an opponent of the local
// player; for the owner events (1129, 1130) it is true when the driver is
// the local player. The HUD and the driver actions read it that way. The
// end of a jammer or EMP effect (1131) carries true on the player's car;
// the jammed police player's loss of gadgets (1132) carries false. A gadget
// starting (1124, to the HUD and, for the local driver's, the cameras) is
// flagged when its owner is the local driver; its end (1125, cameras only)
// always true. The jammer blanking the player's minimap shares id 1132 with
// the loss of gadgets: the two are told apart by class, not by id.

#include <cstdint>

#include "qx/BaseEvent.h"
#include "zarn/powerups/ids/EventIds.h"

namespace zarn {
namespace powerups {

extern const wchar_t _ActivatedPowerUpEvent[23];
extern const wchar_t _DeactivatedPowerUpEvent[25];
extern const wchar_t _BecamePowerupTargetEvent[26];
extern const wchar_t _EvadedPowerupEvent[20];
extern const wchar_t _HitByPowerupEvent[19];
extern const wchar_t _PowerupSuccessEvent[21];
extern const wchar_t _PowerupFailureEvent[21];
extern const wchar_t _StoppedBeingPowerUpTargetEvent[32];
extern const wchar_t _PowerUpDisablePowerUpsEvent[29];
extern const wchar_t _PowerUpDisableMiniMapEvent[28];

template <int N, auto Name>
class PowerUpEvent : public qx::BaseEvent<N, Name> {
public:
    PowerUpEvent(int32_t powerUp, bool flag) : m_PowerUp(powerUp), m_Flag(flag) {}

    int32_t GetPowerUp() const { return m_PowerUp; }
    bool GetFlag() const { return m_Flag; }

private:
    int32_t m_PowerUp;
    bool m_Flag;
};

typedef PowerUpEvent<kActivatedPowerUpEventId, &_ActivatedPowerUpEvent> ActivatedPowerUpEvent;
typedef PowerUpEvent<kDeactivatedPowerUpEventId, &_DeactivatedPowerUpEvent> DeactivatedPowerUpEvent;
typedef PowerUpEvent<kBecamePowerUpTargetEventId, &_BecamePowerupTargetEvent> BecamePowerUpTargetEvent;
typedef PowerUpEvent<kEvadedPowerUpEventId, &_EvadedPowerupEvent> EvadedPowerUpEvent;
typedef PowerUpEvent<kHitByPowerUpEventId, &_HitByPowerupEvent> HitByPowerUpEvent;
typedef PowerUpEvent<kPowerUpSuccessEventId, &_PowerupSuccessEvent> PowerUpSuccessEvent;
typedef PowerUpEvent<kPowerUpFailureEventId, &_PowerupFailureEvent> PowerUpFailureEvent;
typedef PowerUpEvent<kStoppedBeingPowerUpTargetEventId, &_StoppedBeingPowerUpTargetEvent>
    StoppedBeingPowerUpTargetEvent;
typedef PowerUpEvent<kPowerUpDisablePowerUpsEventId, &_PowerUpDisablePowerUpsEvent> PowerUpDisablePowerUpsEvent;
typedef PowerUpEvent<kPowerUpDisableMiniMapEventId, &_PowerUpDisableMiniMapEvent> PowerUpDisableMiniMapEvent;

}  // namespace powerups
}  // namespace zarn
