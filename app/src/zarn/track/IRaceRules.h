#pragma once
// The race rules of the race being played, as the simulation asks them: the
// race's drivers, the local player's driver, the driver of a car and a
// driver's place in the race. The
// modes' race component answers (event::RaceComponent), so that the AI and
// the race's objects reach their race without knowing the modes.
//
// Game thread only, like the race component itself.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"

namespace qx {
namespace componentsold {
class Actor;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class Driver;
class RaycastDriver;
}  // namespace car

namespace track {

class IRaceRules {
public:
    typedef boost::shared_ptr<car::Driver> DriverPtr;
    typedef orvostl::vector<DriverPtr> DriverList;

    virtual ~IRaceRules() = default;

    // The racers and the police of the race (not the traffic).
    virtual const DriverList& GetDrivers() const = 0;
    // The local player's driver; empty before the race has one.
    virtual DriverPtr GetLocalDriver() const = 0;
    // The driver whose car is that actor, or empty.
    virtual boost::shared_ptr<car::RaycastDriver>
    GetRaycastDriver(const boost::weak_ptr<qx::componentsold::Actor>& actor) const = 0;
    // The driver's place in the race; lower is better.
    virtual int32_t GetRanking(const DriverPtr& driver) const = 0;
};

}  // namespace track
}  // namespace zarn
