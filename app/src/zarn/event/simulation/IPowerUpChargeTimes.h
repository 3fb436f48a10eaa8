#pragma once
// What a controller that drives a car by itself says about the car's
// gadgets: how long each takes to charge under it. The race hands these
// times to an AI car's gadgets once the car is loaded, so that an AI
// opponent fires its gadgets at its own pace instead of the player's.
//
// Game thread and the loader's worker (while the race loads), never both.

#include "zarn/powerups/ids/PowerUpID.h"

namespace zarn {
namespace event {

class IPowerUpChargeTimes {
public:
    virtual ~IPowerUpChargeTimes() {}
    // The shortest and longest charge of the gadget, seconds.
    virtual void GetPowerUpChargeTimes(powerups::PowerUpID id, float& minimumSeconds, float& maximumSeconds) const = 0;
};

}  // namespace event
}  // namespace zarn
