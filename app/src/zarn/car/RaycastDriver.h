#pragma once
// A driver whose car is simulated by ray-cast wheels: the kind of driver a
// player drives. The race scene asks it only for the actor of its car,
// whose reflection map follows the in-game camera.

#include "zarn/car/Driver.h"

namespace zarn {
namespace car {

class RaycastDriver : public Driver {
public:
    explicit RaycastDriver(const boost::shared_ptr<qx::componentsold::Actor>& actor) : Driver(actor) {}
    ~RaycastDriver() override;

    // The actor of the car model; the driver's own actor unless the car
    // lives on an actor of its own.
    virtual boost::shared_ptr<qx::componentsold::Actor> GetCarActor() const { return m_Actor; }
};

}  // namespace car
}  // namespace zarn
