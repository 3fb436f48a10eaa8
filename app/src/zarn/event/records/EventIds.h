#pragma once
// The game event ids the race modes and the race component hand out:
// 1080 to 1092, the race state, the takedowns, the wins and the two-player
// race end, and 1133 to 1141, the plain warnings a mode posts to the local
// driver for the HUD (time, health, checkpoints or traps, racers, distance
// and laps left). Several modes post the same warning: one id, one class
// (qx::BaseEvent<id, &qx::_BaseEventName>), whichever mode posts it.
// zarn/GameEventIds.cpp checks every area's ids against each other at
// compile time; a new id goes into kRaceEventIds below as well.

#include <cstdint>

namespace zarn {
namespace event {

constexpr int32_t kRaceStateChangedEventId = 1080;
// Shared on purpose: the police taking the racer down, in the one-on-one
// chase and in the Sirenrun chase, are two classes with one id. The
// takedown action pays only for the one-on-one chase's class; listeners tell
// the two apart by class.
constexpr int32_t kInterceptorTakedownEventId = 1081;
constexpr int32_t kSirenrunTakedownEventId = 1081;
// The cop-takedown driver action passes this on as a plain event of the
// same id (zarn/driveractions/events/EventIds.h).
constexpr int32_t kSirenrunCopTakedownEventId = 1082;
constexpr int32_t kCrackdownTakedownEventId = 1083;
constexpr int32_t kWinEventId = 1084;
// Shared on purpose: both chases end with a completion event of id 1085,
// told apart by class (their names differ); the achievements keep one best
// rating for each chase.
constexpr int32_t kWinInterceptorEventId = 1085;
constexpr int32_t kWinSirenrunEventId = 1085;
constexpr int32_t kWinRoadRaceEventId = 1086;
constexpr int32_t kWinEliminatorEventId = 1087;
constexpr int32_t kWinCrackdownEventId = 1088;
// Time attack and speed trap alike.
constexpr int32_t kWinCheckpointEventId = 1089;
// Posted by both chases.
constexpr int32_t kTutorialCompleteEventId = 1090;
constexpr int32_t kMultiplayerRaceEndedEventId = 1091;
constexpr int32_t kMultiplayerRaceWonEventId = 1092;
constexpr int32_t kOneMinuteLeftEventId = 1133;
constexpr int32_t kThirtySecondsLeftEventId = 1134;
constexpr int32_t kLowHealthEventId = 1135;
constexpr int32_t kCriticalHealthEventId = 1136;
// Three and one checkpoints (time attack) or speed traps left.
constexpr int32_t kThreeLeftEventId = 1137;
constexpr int32_t kOneLeftEventId = 1138;
constexpr int32_t kOneRacerLeftEventId = 1139;
// One kilometre or mile of the lap left.
constexpr int32_t kLapDistanceLeftEventId = 1140;
constexpr int32_t kLastLapEventId = 1141;

// First and last id of each range of the area.
inline constexpr int32_t kRaceEventIdRanges[][2] = {{1080, 1092}, {1133, 1141}};
inline constexpr int32_t kRaceEventIds[] = {
    kRaceStateChangedEventId, kInterceptorTakedownEventId, kSirenrunTakedownEventId,
    kSirenrunCopTakedownEventId, kCrackdownTakedownEventId, kWinEventId,
    kWinInterceptorEventId, kWinSirenrunEventId, kWinRoadRaceEventId,
    kWinEliminatorEventId, kWinCrackdownEventId, kWinCheckpointEventId,
    kTutorialCompleteEventId, kMultiplayerRaceEndedEventId, kMultiplayerRaceWonEventId,
    kOneMinuteLeftEventId, kThirtySecondsLeftEventId, kLowHealthEventId,
    kCriticalHealthEventId, kThreeLeftEventId, kOneLeftEventId,
    kOneRacerLeftEventId, kLapDistanceLeftEventId, kLastLapEventId,
};

}  // namespace event
}  // namespace zarn
