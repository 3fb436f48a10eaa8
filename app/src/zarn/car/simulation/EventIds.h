#pragma once
// The game event ids the car hands out: 1001 to 1022, what the player does
// to drive (1007 to 1010 are not used) and the clutch, and 1072, a roadside
// prop knocked over by the player's car. Every area of the game keeps its
// ids in one such file, inside its own ranges; zarn/GameEventIds.cpp checks
// at compile time that no two events share an id by accident. A new id goes
// into kCarEventIds below as well.

#include <cstdint>

namespace zarn {
namespace car {

// Driving input (DrivingInputEvent.h).
constexpr int32_t kStartAcceleratingEventId = 1001;
constexpr int32_t kStopAcceleratingEventId = 1002;
constexpr int32_t kStartBrakingEventId = 1003;
constexpr int32_t kStopBrakingEventId = 1004;
constexpr int32_t kStartHandBrakingEventId = 1005;
constexpr int32_t kStopHandBrakingEventId = 1006;
constexpr int32_t kStartNitroEventId = 1011;
constexpr int32_t kStopNitroEventId = 1012;
constexpr int32_t kToggleNitroEventId = 1013;
constexpr int32_t kStartOverdriveEventId = 1014;
constexpr int32_t kStartOilSlickEventId = 1015;
constexpr int32_t kStartJammerEventId = 1016;
constexpr int32_t kStartRoadblockEventId = 1017;
constexpr int32_t kStartSpikeStripEventId = 1018;
constexpr int32_t kStartEMPEventId = 1019;
constexpr int32_t kSteeringEventId = 1020;
// The engine's gear change (EngineComponent.h).
constexpr int32_t kClutchPushEventId = 1021;
constexpr int32_t kClutchReleaseEventId = 1022;
// The raycast driver's collision handling (TrackCollidableHitEvent.h).
constexpr int32_t kTrackCollidableHitEventId = 1072;

// First and last id of each range of the area.
inline constexpr int32_t kCarEventIdRanges[][2] = {{1001, 1022}, {1072, 1072}};
inline constexpr int32_t kCarEventIds[] = {
    kStartAcceleratingEventId, kStopAcceleratingEventId, kStartBrakingEventId, kStopBrakingEventId,
    kStartHandBrakingEventId, kStopHandBrakingEventId, kStartNitroEventId, kStopNitroEventId,
    kToggleNitroEventId, kStartOverdriveEventId, kStartOilSlickEventId, kStartJammerEventId,
    kStartRoadblockEventId, kStartSpikeStripEventId, kStartEMPEventId, kSteeringEventId,
    kClutchPushEventId, kClutchReleaseEventId, kTrackCollidableHitEventId,
};

}  // namespace car
}  // namespace zarn
