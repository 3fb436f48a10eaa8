#pragma once
// A race driver as the cameras see it: whether it takes part, where its car
// is, and its place on the track. The chase view reads the player's driver
// for the slope of the road; the track-position camera reads every driver
// of the race to hop over their cars. Implemented by the race's drivers.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace track {
class TrackPositionComponent;
}

namespace cameras {

class ICameraDriver {
public:
    virtual ~ICameraDriver() = default;

    // The driver takes part in the race.
    virtual bool IsEnabled() const = 0;
    // The driver's car actor; null when the driver has no raycast car.
    virtual boost::shared_ptr<qx::componentsold::Actor> GetCarActor() const = 0;
    // The driver's place on the track; null when it has none.
    virtual qx::componentsold::component_ptr<track::TrackPositionComponent> GetTrackPosition() const = 0;
};

}  // namespace cameras
}  // namespace zarn
