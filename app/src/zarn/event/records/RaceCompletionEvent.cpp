/*
 * Holds the event names. RaceCompletionEvent takes their addresses as template arguments, so two
 * events with one id, such as the pair sharing 1085, remain different classes.
 */
#include "zarn/event/records/RaceCompletionEvent.h"

namespace zarn {
namespace event {

const wchar_t* const _WinInterceptorEventName = L"WinInterceptorEvent";
const wchar_t* const _WinSirenrunEventName = L"WinSirenrunEvent";
const wchar_t* const _WinRoadRaceEventName = L"WinRoadRaceEvent";
const wchar_t* const _WinEliminatorEventName = L"WinEliminatorEvent";
const wchar_t* const _WinCrackdownEventName = L"WinCrackdownEvent";
const wchar_t* const _WinCheckpointEventName = L"WinCheckpointEvent";

}  // namespace event
}  // namespace zarn
