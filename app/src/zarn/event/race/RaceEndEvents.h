#pragma once
// What the race end of a two-player race tells the local driver's
// listeners (the multiplayer achievements among them), without payload:
// 1091 the race ended, then 1092 when the local player won it.

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "zarn/event/records/EventIds.h"

namespace zarn {
namespace event {

typedef qx::BaseEvent<kMultiplayerRaceEndedEventId, &qx::_BaseEventName> MultiplayerRaceEndedEvent;
typedef qx::BaseEvent<kMultiplayerRaceWonEventId, &qx::_BaseEventName> MultiplayerRaceWonEvent;

}  // namespace event
}  // namespace zarn
