#pragma once
// The gadget a race gives a driver for one slot: nitro for either side, the
// racers' overdrive, oil slick and jammer, the police's roadblock, spike
// strip and EMP. The race component asks here for every slot it fills, so
// that a gadget is made in one place whatever the mode.
//
// The loader's worker (while the race loads) or the game thread.

#include <boost/shared_ptr.hpp>

#include "zarn/powerups/ids/PowerUpID.h"

namespace zarn {
namespace car {
class RaycastDriver;
}
namespace powerups {
class PowerUp;
}

namespace event {

class IRaceSeedSource;

// Null for an id outside 0..6 (the slot then stays empty). A gadget that
// draws at random takes its seed from the race's source.
boost::shared_ptr<powerups::PowerUp> CreateRacePowerUp(powerups::PowerUpID id, car::RaycastDriver& driver,
                                                       IRaceSeedSource& seeds);

}  // namespace event
}  // namespace zarn
