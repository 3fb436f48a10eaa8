#pragma once
// Watches the race's drivers against the check lines of the track and
// posts the crossing event (1113) for each driver whose track distance
// went over a line. The race scene runs it once per frame when the event
// has one. Game thread only.

#include "qx/Timestep.h"

namespace zarn {
namespace event {

class CheckLineManager {
public:
    virtual ~CheckLineManager() {}

    virtual void OnUpdate(const qx::Timestep& step) = 0;
};

}  // namespace event
}  // namespace zarn
