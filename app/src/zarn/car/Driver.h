#pragma once
// A participant of the race as the race scene steps it: a racer, a police
// car or a traffic car. The driver holds its actor (which carries the
// events component that race events reach) and the actor's track position.
// The car simulation, the controllers and the gadgets derive from this and
// fill the hooks; the scene calls them on the game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace track {
class TrackComponent;
class TrackPositionComponent;
}  // namespace track

namespace car {

class Driver {
public:
    typedef qx::componentsold::component_ptr<track::TrackComponent> TrackPtr;
    typedef qx::componentsold::component_ptr<track::TrackPositionComponent> TrackPositionPtr;

    // The track position is the actor's own TrackPositionComponent, if it
    // has one. A null actor gives a driver the scene cannot place.
    explicit Driver(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    virtual ~Driver();

    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Per frame, once the physics step of the frame is done.
    virtual void FrameUpdate(const qx::Timestep& step) = 0;
    // Per physics sub-step, after integration: the controller first, then
    // the driver's own update.
    virtual void Update(const qx::Timestep& step) = 0;
    virtual void UpdateSounds(const qx::Timestep& step) = 0;
    // The track the driver races on; passed on to its controller.
    virtual void SetTrackComponent(const TrackPtr& track) = 0;

    const boost::shared_ptr<qx::componentsold::Actor>& GetActor() const { return m_Actor; }
    const TrackPositionPtr& GetTrackPositionComponent() const { return m_TrackPosition; }

protected:
    boost::shared_ptr<qx::componentsold::Actor> m_Actor;
    TrackPositionPtr m_TrackPosition;
};

}  // namespace car
}  // namespace zarn
