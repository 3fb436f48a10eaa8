#pragma once
// What the race end of a two-player race tells the local driver's
// listeners (the multiplayer achievements among them), without payload:
// 1091 the race ended, then 1092 when the local player won it.

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"

namespace zarn {
namespace event {

typedef qx::BaseEvent<1091, &qx::_BaseEventName> MultiplayerRaceEndedEvent;
typedef qx::BaseEvent<1092, &qx::_BaseEventName> MultiplayerRaceWonEvent;

}  // namespace event
}  // namespace zarn
