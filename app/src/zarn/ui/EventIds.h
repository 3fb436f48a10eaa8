#pragma once
// The game event ids of the touch gestures: 1116 to 1119 a swipe left,
// right, up and down recognised, 1120 to 1123 one finished, in the same
// order (SwipeEvent.h). zarn/GameEventIds.cpp checks every area's ids
// against each other at compile time; a new id goes into kUIEventIds below
// as well.

#include <cstdint>

namespace zarn {
namespace ui {

// The swipe input layer adds the direction (0 left, 1 right, 2 up, 3 down)
// to the first id of each group: keep each group in this order.
constexpr int32_t kSwipeLeftStartedEventId = 1116;
constexpr int32_t kSwipeRightStartedEventId = 1117;
constexpr int32_t kSwipeUpStartedEventId = 1118;
constexpr int32_t kSwipeDownStartedEventId = 1119;
constexpr int32_t kSwipeLeftFinishedEventId = 1120;
constexpr int32_t kSwipeRightFinishedEventId = 1121;
constexpr int32_t kSwipeUpFinishedEventId = 1122;
constexpr int32_t kSwipeDownFinishedEventId = 1123;

// First and last id of each range of the area.
inline constexpr int32_t kUIEventIdRanges[][2] = {{1116, 1123}};
inline constexpr int32_t kUIEventIds[] = {
    kSwipeLeftStartedEventId, kSwipeRightStartedEventId, kSwipeUpStartedEventId, kSwipeDownStartedEventId,
    kSwipeLeftFinishedEventId, kSwipeRightFinishedEventId, kSwipeUpFinishedEventId, kSwipeDownFinishedEventId,
};

}  // namespace ui
}  // namespace zarn
