#pragma once
// What the race layer asks of the race's driver actions (the bounty
// scoring): every event first, the frame update and the reset at a restart.
//
// Game thread only.

#include "qx/Timestep.h"

namespace qx {
class Event;
}  // namespace qx

namespace zarn {
namespace layers {

class IDriverActions {
public:
    virtual ~IDriverActions() = default;

    // Whether the actions handled the event; the race layer does not ask.
    virtual bool OnEvent(const qx::Event& event) = 0;
    virtual void OnUpdate(const qx::Timestep& step) = 0;
    virtual void Reset() = 0;
};

}  // namespace layers
}  // namespace zarn
