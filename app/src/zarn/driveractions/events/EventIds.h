#pragma once
// The game event ids the driver actions hand out: 1063 to 1071, the bounty
// paid, the car in the air or on the ground, and the notices the
// achievements count (a drift begun and ended, a near miss, a nudge, a clean
// run, a handbrake turn). zarn/GameEventIds.cpp checks every area's ids
// against each other at compile time; a new id goes into
// kDriverActionsEventIds below as well.

#include <cstdint>

namespace zarn {
namespace driveractions {

constexpr int32_t kPointsRewardedEventId = 1063;
constexpr int32_t kDriverInAirEventId = 1064;
constexpr int32_t kDriverOnGroundEventId = 1065;
constexpr int32_t kDriftStartedEventId = 1066;
constexpr int32_t kDriftEndedEventId = 1067;
constexpr int32_t kNearMissEventId = 1068;
constexpr int32_t kNudgeEventId = 1069;
constexpr int32_t kCleanRunEventId = 1070;
constexpr int32_t kHandbrakeTurnEventId = 1071;
// Shared on purpose, outside this area's range: the cop-takedown action
// passes the race mode's SirenrunCopTakedownEvent (1082, zarn/event) on to
// the player's driver as a plain event of the same id for the achievements
// to count. The action itself takes only the mode's class, so the plain one
// never pays a second time; listeners tell the two apart by class.
constexpr int32_t kCopTakedownNoticeEventId = 1082;

// First and last id of each range of the area.
inline constexpr int32_t kDriverActionsEventIdRanges[][2] = {{1063, 1071}};
inline constexpr int32_t kDriverActionsEventIds[] = {
    kPointsRewardedEventId, kDriverInAirEventId, kDriverOnGroundEventId,
    kDriftStartedEventId, kDriftEndedEventId, kNearMissEventId,
    kNudgeEventId, kCleanRunEventId, kHandbrakeTurnEventId,
    kCopTakedownNoticeEventId,
};

}  // namespace driveractions
}  // namespace zarn
