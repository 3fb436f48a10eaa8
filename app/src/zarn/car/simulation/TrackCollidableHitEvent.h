#pragma once
// Posted to a driver's listeners when the player's car knocks over a
// roadside prop, once per prop; the achievements count it. Its text is the
// name of its class as the run time gives it.

#include <typeinfo>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "zarn/car/simulation/EventIds.h"

namespace zarn {
namespace car {

class TrackCollidableHitEvent : public qx::BaseEvent<kTrackCollidableHitEventId, &qx::_BaseEventName> {
public:
    qx::String ToString() const override { return qx::StringFromCString(typeid(*this).name()); }
};

}  // namespace car
}  // namespace zarn
