#pragma once
// The game event ids the gadgets hand out: 1073 and 1074, a roadblock
// broken by overdrive and an EMP lock broken by a jammer, and 1124 to 1132,
// the gadget notices of PowerUpEvent.h. zarn/GameEventIds.cpp checks every
// area's ids against each other at compile time; a new id goes into
// kPowerUpsEventIds below as well.

#include <cstdint>

namespace zarn {
namespace powerups {

constexpr int32_t kRoadblockBrokenEventId = 1073;
constexpr int32_t kEMPLockBrokenEventId = 1074;
constexpr int32_t kActivatedPowerUpEventId = 1124;
constexpr int32_t kDeactivatedPowerUpEventId = 1125;
constexpr int32_t kBecamePowerUpTargetEventId = 1126;
constexpr int32_t kEvadedPowerUpEventId = 1127;
constexpr int32_t kHitByPowerUpEventId = 1128;
constexpr int32_t kPowerUpSuccessEventId = 1129;
constexpr int32_t kPowerUpFailureEventId = 1130;
constexpr int32_t kStoppedBeingPowerUpTargetEventId = 1131;
// Shared on purpose: the jammed police player losing its gadgets (posted by
// its raycast driver) and the jammer blanking the player's minimap (handed
// to the HUD) are both 1132. The HUD reacts to each differently and tells
// them apart by class, never by the id alone.
constexpr int32_t kPowerUpDisablePowerUpsEventId = 1132;
constexpr int32_t kPowerUpDisableMiniMapEventId = 1132;

// First and last id of each range of the area.
inline constexpr int32_t kPowerUpsEventIdRanges[][2] = {{1073, 1074}, {1124, 1132}};
inline constexpr int32_t kPowerUpsEventIds[] = {
    kRoadblockBrokenEventId, kEMPLockBrokenEventId,
    kActivatedPowerUpEventId, kDeactivatedPowerUpEventId, kBecamePowerUpTargetEventId,
    kEvadedPowerUpEventId, kHitByPowerUpEventId, kPowerUpSuccessEventId,
    kPowerUpFailureEventId, kStoppedBeingPowerUpTargetEventId,
    kPowerUpDisablePowerUpsEventId, kPowerUpDisableMiniMapEventId,
};

}  // namespace powerups
}  // namespace zarn
