#pragma once
// A participant of the race as the race scene steps it: a racer, a police
// car or a traffic car. The driver binds its car actor (which carries the
// events component that race events reach) to the controller that currently
// writes the car's six inputs, knows its track and its gadget manager, and
// posts its gadget notifications to its listeners. The car simulation and
// the traffic derive from this and fill the hooks; the scene calls them on
// the game thread only.
//
// Driver.cpp sits in zarn/car/driver/, above the controllers, the effects and
// the gadgets it calls; the parts below include this header only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Matrix4.h"

namespace qx {
class Event;
class IEventListener;
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace physics {
class RigidBodyComponent;
}
namespace powerups {
class PowerUpManager;
}
namespace track {
class TrackComponent;
class TrackPositionComponent;
}  // namespace track

namespace car {

class Controller;
class CutsceneCarController;
class IDriverRace;

class Driver {
public:
    typedef boost::shared_ptr<qx::componentsold::Actor> ActorPtr;
    typedef boost::shared_ptr<Controller> ControllerPtr;
    typedef qx::componentsold::component_ptr<physics::RigidBodyComponent> RigidBodyPtr;
    typedef qx::componentsold::component_ptr<track::TrackComponent> TrackPtr;
    typedef qx::componentsold::component_ptr<track::TrackPositionComponent> TrackPositionPtr;

    // An empty driver: no car, no track, no controller, no listeners.
    Driver();
    // A driver that holds the actor from the start and takes the actor's own
    // TrackPositionComponent, if it has one, without running OnSetVehicle (a
    // constructor cannot reach the derived class's hook). A null actor gives
    // a driver the scene cannot place.
    explicit Driver(const ActorPtr& actor);
    virtual ~Driver();

    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Per physics sub-step, after integration: nothing without both car and
    // track; otherwise the current controller's update, then OnUpdate.
    virtual void Update(const qx::Timestep& step);
    // Per frame, once the physics step of the frame is done: OnFrameUpdate
    // when both car and track are set.
    virtual void FrameUpdate(const qx::Timestep& step);
    // Per frame: OnUpdateSounds while enabled.
    virtual void UpdateSounds(const qx::Timestep& step);
    // Stores the track; a track that is there goes on to the current
    // controller, then to OnSetTrackComponent.
    virtual void SetTrackComponent(const TrackPtr& track);

    // Deactivates the current controller, then makes the new one current
    // and, unless it is null, gives it the car, the track and the gadget
    // manager, activates it and calls OnSetController.
    void SetController(const ControllerPtr& controller);
    const ControllerPtr& GetController() const { return m_CurrentController; }
    // The controllers the race switches between; setting one does not make
    // it current.
    void SetRaceController(const ControllerPtr& controller) { m_RaceController = controller; }
    const ControllerPtr& GetRaceController() const { return m_RaceController; }
    void SetAIController(const ControllerPtr& controller) { m_AIController = controller; }
    const ControllerPtr& GetAIController() const { return m_AIController; }
    // Makes the cutscene controller the first time (it then lives as long
    // as the driver) and makes it current.
    void CreateCutsceneControllerAndSetCurrent();
    const boost::shared_ptr<CutsceneCarController>& GetCutsceneController() const { return m_CutsceneController; }

    // Stores the car actor and its rigid body; a car that is there goes on
    // to the current controller, then to OnSetVehicle.
    void SetVehicleActor(const ActorPtr& actor);
    const ActorPtr& GetVehicle() const { return m_Actor; }
    const ActorPtr& GetActor() const { return m_Actor; }
    const RigidBodyPtr& GetRigidBody() const { return m_RigidBody; }
    const TrackPtr& GetTrackComponent() const { return m_Track; }
    const TrackPositionPtr& GetTrackPositionComponent() const { return m_TrackPosition; }

    // Stores the gadget manager and makes this driver its owner. The current
    // controller gets it at the next SetController.
    void SetPowerUpManager(const boost::shared_ptr<powerups::PowerUpManager>& manager);
    const boost::shared_ptr<powerups::PowerUpManager>& GetPowerUpManager() const { return m_PowerUpManager; }
    // The manager has this gadget running; false without a manager. The
    // car's parts ask this rather than the manager, which sits above them.
    bool IsUsingPowerUp(int powerUp) const;

    // The race this driver takes part in; not kept alive by the driver.
    void SetRace(const boost::shared_ptr<IDriverRace>& race) { m_Race = race; }
    boost::shared_ptr<IDriverRace> GetRace() const { return m_Race.lock(); }
    // This driver is the local player's driver of its race.
    bool IsPlayer() const;

    // Listeners are not owned. Adding one already listed moves it to the
    // end; removing one not listed is no error.
    void AddEventListener(qx::IEventListener* listener);
    void RemoveEventListener(qx::IEventListener* listener);
    // Every listener hears the event once, in list order, whatever it
    // answers. A listener removed during the walk is not called after its
    // removal; one added during it hears the event too.
    void PostEvent(const qx::Event& event);
    const orvostl::vector<qx::IEventListener*>& GetEventListeners() const { return m_Listeners; }

    // Per frame with the scene camera's transform. Drivers hold no texture
    // transform of their own (the hemisphere-map component turns the
    // paint's reflection), so only the hook runs.
    void UpdateHemisphereMap(const Vectormath::Aos::Matrix4& camera);
    // Rewrites m as the hemisphere map's texture matrix for m x n: the
    // transformed vector (x, y, z) gives s = 0.5 x + 0.5, t = 0.5 z + 0.5
    // and r = 0.
    static void TransformHemisphereMap(Vectormath::Aos::Matrix4& m, const Vectormath::Aos::Matrix4& n);

    virtual void OnCollision(const RigidBodyPtr& other);
    virtual void SetVisibility(bool visible);
    virtual float GetSpeed() const = 0;
    virtual float GetScaledSpeed() const = 0;
    virtual void OnPowerUpSuccessful(int powerUp);
    virtual void OnPowerUpFailure(int powerUp);
    virtual void OnBecameTargetForPowerUp(int powerUp);
    // Posts nothing when the driver is already under that gadget's effect.
    virtual void OnHitByPowerUp(int powerUp);
    virtual void OnEvadedPowerUp(int powerUp);
    virtual void OnCancelPowerUp(int powerUp);
    virtual bool IsAffectedByPowerUp(int powerUp);
    virtual bool IsTraffic() const;
    virtual bool IsEnabled() const;

protected:
    virtual void OnUpdate(const qx::Timestep& step) = 0;
    virtual void OnFrameUpdate(const qx::Timestep& step);
    virtual void OnUpdateSounds(const qx::Timestep& step);
    virtual void OnSetController();
    virtual void OnSetTrackComponent();
    virtual void OnSetVehicle();
    virtual void OnUpdateHemisphereMap(const Vectormath::Aos::Matrix4& camera);

    TrackPtr m_Track;
    ControllerPtr m_RaceController;
    ControllerPtr m_AIController;
    boost::shared_ptr<CutsceneCarController> m_CutsceneController;
    ControllerPtr m_CurrentController;
    ActorPtr m_Actor;
    RigidBodyPtr m_RigidBody;
    boost::shared_ptr<powerups::PowerUpManager> m_PowerUpManager;
    TrackPositionPtr m_TrackPosition;

private:
    template <class E>
    void InternalPostPowerUpEvent(int powerUp, bool flag);
    bool InternalIsLocalDriver() const;

    orvostl::vector<qx::IEventListener*> m_Listeners;
    boost::weak_ptr<IDriverRace> m_Race;
    // Posts under way (a listener may post again).
    int m_PostDepth = 0;
    // A listener was removed during a post and left a null place.
    bool m_ListenerHoles = false;
};

}  // namespace car
}  // namespace zarn
