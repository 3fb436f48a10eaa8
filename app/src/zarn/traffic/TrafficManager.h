#pragma once
// The traffic of a race: the cars that drive along the traffic lanes and
// are recycled to new spawn points once they fall far behind the player.
// The race scene moves them in every physics sub-step before integration
// and counts them when it checks a stretch of road; each car the manager
// makes also joins the scene as a driver. Game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"

namespace zarn {
namespace car {
class Driver;
class RaycastDriver;
}  // namespace car

namespace traffic {

class TrafficManager {
public:
    typedef orvostl::vector<boost::shared_ptr<car::Driver>> DriverList;

    virtual ~TrafficManager() {}

    // player may be empty (no local player): nothing is recycled.
    virtual void Update(const qx::Timestep& step, const boost::shared_ptr<car::RaycastDriver>& player) = 0;
    virtual const DriverList& GetTrafficDrivers() const = 0;
};

}  // namespace traffic
}  // namespace zarn
