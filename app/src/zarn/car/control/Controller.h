#pragma once
// Whatever decides a car's six control inputs once per fixed step: the
// player, the AI, the remote side of a two-player race, a cutscene. A
// driver holds several and keeps exactly one current and active; the
// others keep their state but write nothing unless they choose to in an
// inactive OnUpdate.
//
// Owner and thread: held by shared pointer by its driver; the vehicle is
// held weakly, so a controller never keeps a destroyed car alive. Game
// thread only.
//
// Controller.cpp sits in zarn/car/driver/, above the gadget manager it steps.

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
namespace multiplayer {
struct InputState;
}
namespace powerups {
class PowerUpManager;
}
namespace track {
class ISimulationHost;
class TrackComponent;
}

namespace car {

class RaycastDriver;
class VehicleInputStateComponent;

class Controller {
public:
    typedef qx::componentsold::component_ptr<track::TrackComponent> TrackPtr;
    typedef qx::componentsold::component_ptr<VehicleInputStateComponent> InputStatePtr;

    Controller();
    virtual ~Controller();

    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    virtual void Reset() {}
    // Copies the six inputs into the two-player record.
    virtual void PrepareUpdate(multiplayer::InputState& state);
    virtual void SetTarget(const boost::shared_ptr<RaycastDriver>& target);
    // True for the controller that replays the other player's car in a
    // two-player race: the car it drives is a remote copy.
    virtual bool IsRemoteCarController() const { return false; }

    // Fixed step: nothing when the vehicle is gone or vehicle or track is
    // missing; else the gadget update (active only) and OnUpdate (always).
    void Update(const qx::Timestep& step);
    // A change only: OnActivate, or OnDeactivate and then all six inputs 0.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }
    // Full brake, for the race framework's stops.
    void ApplyBrake();

    // Stored weakly. A live actor also gives its input component (null
    // when it has none) and OnSetVehicle; a null or expired one changes
    // nothing else.
    void SetVehicle(const boost::shared_ptr<qx::componentsold::Actor>& vehicle);
    boost::shared_ptr<qx::componentsold::Actor> GetVehicle() const { return m_Vehicle.lock(); }
    // Stored; a non-null track also gives OnSetTrackComponent.
    void SetTrackComponent(const TrackPtr& track);
    const TrackPtr& GetTrackComponent() const { return m_Track; }

    void SetPowerUpManager(const boost::shared_ptr<powerups::PowerUpManager>& manager) { m_PowerUpManager = manager; }
    const boost::shared_ptr<powerups::PowerUpManager>& GetPowerUpManager() const { return m_PowerUpManager; }
    const InputStatePtr& GetInputState() const { return m_InputState; }

protected:
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnUpdate(const qx::Timestep& step) = 0;
    virtual void OnSetVehicle() = 0;
    virtual void OnSetTrackComponent() = 0;

    // The input, or 0 without an input component; writes without one are
    // dropped.
    float InternalGetInput(int input) const;
    void InternalSetInput(int input, float value);
    // The simulation host of the scene the vehicle is in; null without a
    // vehicle or outside a race.
    track::ISimulationHost* InternalSimulationHost() const;

    boost::weak_ptr<qx::componentsold::Actor> m_Vehicle;
    boost::shared_ptr<powerups::PowerUpManager> m_PowerUpManager;
    InputStatePtr m_InputState;
    TrackPtr m_Track;
    bool m_Active;
};

}  // namespace car
}  // namespace zarn
