#pragma once
// What the race world's objects ask of the game that runs them: the
// device's tier and physics level, the player's options, the record of the
// road objects, and the race being played (its scene, its rules, whether
// it is paused or running, the gadgets' view of it, and the stage the
// effect models join). The cars, the
// gadgets, the props and the helicopter ask here, not the application, so
// that the simulation needs nothing above its own floor.
//
// The one who builds a scene hands the host in as the scene's context
// (qx::componentsold::Scene::SetContext): the event loader gives the race
// scene the race host's. An object reaches it through its actor's scene
// (GetSimulationHost below); an object in no scene, or in a scene built
// without a host, finds none and behaves as outside a race.
//
// Threads: the tier, physics level, options and road-object record may be
// read on the event loader's worker; the race's answers belong to the game
// thread.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ISceneContext.h"

namespace qx {
namespace componentsold {
class Actor;
class Scene;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class ICarEffectStage;
}  // namespace car
namespace gamedata {
class Options;
}  // namespace gamedata
namespace powerups {
class IPowerUpRace;
}  // namespace powerups

namespace track {

class IRaceRules;
class IRaceScene;
class SpecialObjectManager;

// Virtually a scene context: one context object may answer for the host and
// for other interfaces of the race (rendering::IRaceWorldSource) at once.
class ISimulationHost : public virtual qx::componentsold::ISceneContext {
public:
    // 0 (the weakest devices) to 3.
    virtual int GetTier() const = 0;
    virtual bool UseReducedPhysics() const = 0;
    virtual const boost::shared_ptr<gamedata::Options>& GetOptions() const = 0;
    // The game's record of the road objects (roadblocks, spike strips); it
    // outlives every race.
    virtual const boost::shared_ptr<SpecialObjectManager>& GetSpecialObjectManager() const = 0;

    // The race being played, asked afresh each time: races come and go.
    // Empty (null, false) outside a race.
    virtual boost::shared_ptr<IRaceScene> GetRaceScene() const = 0;
    virtual IRaceRules* GetRaceRules() const = 0;
    virtual bool IsRacePaused() const = 0;
    // The race is in its in-race state.
    virtual bool IsRaceRunning() const = 0;
    // The gadgets' view of the race being played.
    virtual powerups::IPowerUpRace& GetPowerUpRace() = 0;
    // The stage of the cars' effect models and the gadgets' models
    // (car/effects/CarEffectStage.h), or null: the race scene's own world
    // and cameras.
    virtual car::ICarEffectStage* GetCarEffectStage() const = 0;
};

// The host of the scene, or null (no scene, or one built without a host).
ISimulationHost* GetSimulationHost(const qx::componentsold::Scene* scene);
// The host of the scene the actor is in, or null (no actor, an actor in no
// scene).
ISimulationHost* GetSimulationHost(const qx::componentsold::Actor* actor);

}  // namespace track
}  // namespace zarn
