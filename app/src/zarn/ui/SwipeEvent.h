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

inline constexpr wchar_t _SwipeLeftStartedEventName[] = L"_SwipeLeftStartedEvent";
inline constexpr wchar_t _SwipeRightStartedEventName[] = L"_SwipeRightStartedEvent";
inline constexpr wchar_t _SwipeUpStartedEventName[] = L"_SwipeUpStartedEvent";
inline constexpr wchar_t _SwipeDownStartedEventName[] = L"_SwipeDownStartedEvent";
inline constexpr wchar_t _SwipeLeftFinishedEventName[] = L"_SwipeLeftFinishedEvent";
inline constexpr wchar_t _SwipeRightFinishedEventName[] = L"_SwipeRightFinishedEvent";
inline constexpr wchar_t _SwipeUpFinishedEventName[] = L"_SwipeUpFinishedEvent";
inline constexpr wchar_t _SwipeDownFinishedEventName[] = L"_SwipeDownFinishedEvent";

using SwipeLeftStartedEvent = SwipeEvent<kSwipeLeftStartedEventId, &_SwipeLeftStartedEventName>;
using SwipeRightStartedEvent = SwipeEvent<kSwipeRightStartedEventId, &_SwipeRightStartedEventName>;
using SwipeUpStartedEvent = SwipeEvent<kSwipeUpStartedEventId, &_SwipeUpStartedEventName>;
using SwipeDownStartedEvent = SwipeEvent<kSwipeDownStartedEventId, &_SwipeDownStartedEventName>;
using SwipeLeftFinishedEvent = SwipeEvent<kSwipeLeftFinishedEventId, &_SwipeLeftFinishedEventName>;
using SwipeRightFinishedEvent = SwipeEvent<kSwipeRightFinishedEventId, &_SwipeRightFinishedEventName>;
using SwipeUpFinishedEvent = SwipeEvent<kSwipeUpFinishedEventId, &_SwipeUpFinishedEventName>;
using SwipeDownFinishedEvent = SwipeEvent<kSwipeDownFinishedEventId, &_SwipeDownFinishedEventName>;

}  // namespace ui
}  // namespace zarn
