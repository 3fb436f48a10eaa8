#pragma once
// A recognised finger stroke: which touch made it (pointer index) and where
// the finger was when it was recognised or lifted. Ids 1116 to 1119 start a
// swipe left, right, up and down; 1120 to 1123 finish one, in the same
// order.

#include <cstdint>

#include "qx/BaseEvent.h"
#include "zarn/ui/EventIds.h"

namespace zarn {
namespace ui {

template <int N, auto Name>
class SwipeEvent : public qx::BaseEvent<N, Name> {
public:
    SwipeEvent(int32_t pointer, float x, float y) : m_Pointer(pointer), m_X(x), m_Y(y) {}

    int32_t GetPointer() const { return m_Pointer; }
    float GetX() const { return m_X; }
    float GetY() const { return m_Y; }

private:
    int32_t m_Pointer;
    float m_X;
    float m_Y;
};

constexpr int32_t kSwipeStartedFirstEventId = kSwipeLeftStartedEventId;
constexpr int32_t kSwipeFinishedFirstEventId = kSwipeLeftFinishedEventId;

inline constexpr wchar_t _SwipeLeftStartedEvent[] = L"_SwipeLeftStartedEvent";
inline constexpr wchar_t _SwipeRightStartedEvent[] = L"_SwipeRightStartedEvent";
inline constexpr wchar_t _SwipeUpStartedEvent[] = L"_SwipeUpStartedEvent";
inline constexpr wchar_t _SwipeDownStartedEvent[] = L"_SwipeDownStartedEvent";
inline constexpr wchar_t _SwipeLeftFinishedEvent[] = L"_SwipeLeftFinishedEvent";
inline constexpr wchar_t _SwipeRightFinishedEvent[] = L"_SwipeRightFinishedEvent";
inline constexpr wchar_t _SwipeUpFinishedEvent[] = L"_SwipeUpFinishedEvent";
inline constexpr wchar_t _SwipeDownFinishedEvent[] = L"_SwipeDownFinishedEvent";

using SwipeLeftStartedEvent = SwipeEvent<kSwipeLeftStartedEventId, &_SwipeLeftStartedEvent>;
using SwipeRightStartedEvent = SwipeEvent<kSwipeRightStartedEventId, &_SwipeRightStartedEvent>;
using SwipeUpStartedEvent = SwipeEvent<kSwipeUpStartedEventId, &_SwipeUpStartedEvent>;
using SwipeDownStartedEvent = SwipeEvent<kSwipeDownStartedEventId, &_SwipeDownStartedEvent>;
using SwipeLeftFinishedEvent = SwipeEvent<kSwipeLeftFinishedEventId, &_SwipeLeftFinishedEvent>;
using SwipeRightFinishedEvent = SwipeEvent<kSwipeRightFinishedEventId, &_SwipeRightFinishedEvent>;
using SwipeUpFinishedEvent = SwipeEvent<kSwipeUpFinishedEventId, &_SwipeUpFinishedEvent>;
using SwipeDownFinishedEvent = SwipeEvent<kSwipeDownFinishedEventId, &_SwipeDownFinishedEvent>;

}  // namespace ui
}  // namespace zarn
