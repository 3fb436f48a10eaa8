#pragma once
// What steers a traffic car: it only turns the car's state into throttle
// (driving) or full brake (everything else); the car's own moves do the
// rest. Owned by its car (through the driver's controller pointer), which
// it holds weakly so the two do not keep each other alive. Game thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "zarn/car/control/Controller.h"

namespace zarn {
namespace traffic {

class TrafficDriver;

class TrafficController : public car::Controller {
public:
    explicit TrafficController(const boost::shared_ptr<TrafficDriver>& car);

protected:
    // Throttle 1 and brake 0 while the car is Driving; throttle 0 and
    // brake 1 in every other state (and once the car is gone).
    void OnUpdate(const qx::Timestep& step) override;
    void OnSetVehicle() override {}
    void OnSetTrackComponent() override {}

private:
    boost::weak_ptr<TrafficDriver> m_Car;
};

}  // namespace traffic
}  // namespace zarn
