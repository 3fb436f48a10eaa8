/*
 * Defines the wide-character names whose addresses are template arguments of the event types,
 * tying each type to one array. Each bound counts the text and its terminating zero (22 characters
 * make 23) and must match the extern declaration in the header.
 */
#include "zarn/powerups/PowerUpEvent.h"

namespace zarn {
namespace powerups {

const wchar_t _ActivatedPowerUpEvent[23] = L"_ActivatedPowerUpEvent";
const wchar_t _DeactivatedPowerUpEvent[25] = L"_DeactivatedPowerUpEvent";
const wchar_t _BecamePowerupTargetEvent[26] = L"_BecamePowerupTargetEvent";
const wchar_t _EvadedPowerupEvent[20] = L"_EvadedPowerupEvent";
const wchar_t _HitByPowerupEvent[19] = L"_HitByPowerupEvent";
const wchar_t _PowerupSuccessEvent[21] = L"_PowerupSuccessEvent";
const wchar_t _PowerupFailureEvent[21] = L"_PowerupFailureEvent";
const wchar_t _StoppedBeingPowerUpTargetEvent[32] = L"_StoppedBeingPowerUpTargetEvent";
const wchar_t _PowerUpDisablePowerUpsEvent[29] = L"_PowerUpDisablePowerUpsEvent";
const wchar_t _PowerUpDisableMiniMapEvent[28] = L"_PowerUpDisableMiniMapEvent";

}  // namespace powerups
}  // namespace zarn
