#pragma once
// What the race modes and the race end tell the local player's car about
// its successes, posted on its actor's events component without payload:
// a takedown by the player (1081 one-on-one, 1083 multi-takedown), a cop
// wrecked by the player (1082) and a won race (1084). The driver actions pay
// bounty for them; they tell an event by its class, not by its id alone.

#include "qx/BaseEvent.h"
#include "zarn/event/records/EventIds.h"

namespace zarn {
namespace event {

inline constexpr wchar_t _InterceptorTakedownEventName[] = L"InterceptorTakedownEvent";
inline constexpr wchar_t _SirenrunCopTakedownEventName[] = L"SirenrunCopTakedownEvent";
inline constexpr wchar_t _CrackdownTakedownEventName[] = L"CrackdownTakedownEvent";
inline constexpr wchar_t _WinEventName[] = L"WinEvent";

typedef qx::BaseEvent<kInterceptorTakedownEventId, &_InterceptorTakedownEventName> InterceptorTakedownEvent;
typedef qx::BaseEvent<kSirenrunCopTakedownEventId, &_SirenrunCopTakedownEventName> SirenrunCopTakedownEvent;
typedef qx::BaseEvent<kCrackdownTakedownEventId, &_CrackdownTakedownEventName> CrackdownTakedownEvent;
typedef qx::BaseEvent<kWinEventId, &_WinEventName> WinEvent;

}  // namespace event
}  // namespace zarn
