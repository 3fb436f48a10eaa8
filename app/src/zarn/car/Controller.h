#pragma once
// Producer of a car's six control inputs, once per fixed step. A driver
// holds several controllers and keeps exactly one current and active; it
// hands the current one its car, its track and its gadget manager. Game
// thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace powerups {
class PowerUpManager;
}
namespace track {
class TrackComponent;
}

namespace car {

class Controller {
public:
    typedef qx::componentsold::component_ptr<track::TrackComponent> TrackPtr;

    Controller() {}
    virtual ~Controller() {}

    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // The gadget update while active, then the input step.
    virtual void Update(const qx::Timestep& step) = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetVehicle(const boost::shared_ptr<qx::componentsold::Actor>& vehicle) = 0;
    virtual void SetTrackComponent(const TrackPtr& track) = 0;
    virtual void SetPowerUpManager(const boost::shared_ptr<powerups::PowerUpManager>& manager) = 0;
};

}  // namespace car
}  // namespace zarn
