#pragma once
// The game event ids of the screens: 1093 to 1110 the interface events
// between the screens and the menu scene behind them (InterfaceEvents.h;
// 1103 and 1105 are free), 1116 to 1119 a swipe left, right, up and down
// recognised, 1120 to 1123 one finished, in the same order (SwipeEvent.h).
// zarn/GameEventIds.cpp checks every area's ids against each other at
// compile time; a new id goes into kUIEventIds below as well.

#include <cstdint>

namespace zarn {
namespace ui {

constexpr int32_t kTransitionToMainMenuEventId = 1093;
constexpr int32_t kTransitionToCareerEventId = 1094;
constexpr int32_t kScreenTransitionEventId = 1095;
constexpr int32_t kScreenStateEventId = 1096;
constexpr int32_t kChangedCareerItemEventId = 1097;
constexpr int32_t kTransitionToFreelookEventId = 1098;
constexpr int32_t kTransitionFromFreelookEventId = 1099;
constexpr int32_t kTransitionToCarSelectEventId = 1100;
constexpr int32_t kTransitionFromCarSelectEventId = 1101;
constexpr int32_t kDialogOpenedEventId = 1102;
constexpr int32_t kDialogClosedEventId = 1104;
constexpr int32_t kPlayerCopCarChangedEventId = 1106;
constexpr int32_t kPlayerRacerCarChangedEventId = 1107;
constexpr int32_t kPlayerCopCarLoadedEventId = 1108;
constexpr int32_t kPlayerRacerCarLoadedEventId = 1109;
constexpr int32_t kRacerCarColourChangedEventId = 1110;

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
inline constexpr int32_t kUIEventIdRanges[][2] = {{1093, 1110}, {1116, 1123}};
inline constexpr int32_t kUIEventIds[] = {
    kTransitionToMainMenuEventId, kTransitionToCareerEventId, kScreenTransitionEventId, kScreenStateEventId,
    kChangedCareerItemEventId, kTransitionToFreelookEventId, kTransitionFromFreelookEventId,
    kTransitionToCarSelectEventId, kTransitionFromCarSelectEventId, kDialogOpenedEventId, kDialogClosedEventId,
    kPlayerCopCarChangedEventId, kPlayerRacerCarChangedEventId, kPlayerCopCarLoadedEventId,
    kPlayerRacerCarLoadedEventId, kRacerCarColourChangedEventId,
    kSwipeLeftStartedEventId, kSwipeRightStartedEventId, kSwipeUpStartedEventId, kSwipeDownStartedEventId,
    kSwipeLeftFinishedEventId, kSwipeRightFinishedEventId, kSwipeUpFinishedEventId, kSwipeDownFinishedEventId,
};

}  // namespace ui
}  // namespace zarn
