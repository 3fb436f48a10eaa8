#pragma once
// What a race asks of the game that runs it: the 3D object cache it loads
// through, the device's tier, the player's options, progression,
// achievements and save, the game's content, the two-player session's
// records, and the race layer that the application builds over the race
// and keeps (the loader's hand-back). The application answers it (its
// getters of the same names); the event loader is handed it at
// construction and passes it to the race's rules in the race's context
// (RaceContext), so that no rule reaches for the application itself.
// The race component takes it at construction while the loader reads the
// race-type prefab (RaceHostScope), is handed it again with the race scene,
// and hands it to each of its states as it makes it current; their default services ask it
// when called (RaceHostSource.h), so that they answer nothing before.
//
// Threads: the loader's worker reads the cache, tier, options and session
// records and hands the layer back; everything else on the game thread.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/race/RaceHostSource.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace qx {
class Layer;
class LayerStack;
namespace m3g {
class ObjectCache;
}  // namespace m3g
}  // namespace qx

namespace zarn {
namespace car {
class CarDescriptionComponent;
class Controller;
}  // namespace car
namespace gamedata {
class Achievements;
class GameDescriptionComponent;
class Options;
class ProgressionManager;
}  // namespace gamedata
namespace layers {
class RaceLayer;
}  // namespace layers
namespace multiplayer {
struct HostResult;
}  // namespace multiplayer
namespace save {
class SaveGame;
}  // namespace save
namespace track {
class ISimulationHost;
class SpecialObjectManager;
}  // namespace track

namespace event {

class EventLoaderTask;
class IRaceView;
struct RaceLayerHandOver;

class IRaceHost {
public:
    virtual ~IRaceHost() = default;

    virtual qx::m3g::ObjectCache& GetObjectCache() = 0;
    // 0 to 3.
    virtual int GetTier() const = 0;
    virtual bool UseReducedPhysics() const = 0;
    virtual const boost::shared_ptr<gamedata::Options>& GetOptions() const = 0;
    virtual const boost::shared_ptr<gamedata::ProgressionManager>& GetProgressionManager() const = 0;
    virtual const boost::shared_ptr<gamedata::Achievements>& GetAchievements() const = 0;
    virtual const boost::shared_ptr<save::SaveGame>& GetSaveGame() const = 0;
    virtual const qx::componentsold::component_ptr<gamedata::GameDescriptionComponent>& GetGameDescription() const = 0;
    // The game's record of the road objects (roadblocks, spike strips) on
    // the current track.
    virtual const boost::shared_ptr<track::SpecialObjectManager>& GetSpecialObjectManager() const = 0;
    // What the race world's objects ask of the game (track::ISimulationHost):
    // the loader makes it the race scene's context. Empty (a host that runs
    // no game of its own) leaves the race's objects outside any race.
    virtual boost::shared_ptr<track::ISimulationHost> GetSimulationHost() const
    {
        return boost::shared_ptr<track::ISimulationHost>();
    }

    // Whether a two-player session runs, and a copy of its race records.
    virtual bool HasTwoPlayerSession() const = 0;
    virtual multiplayer::ZARNSessionData GetTwoPlayerSessionData() const = 0;

    // The loader's hand-back: the race layer built over the task's race
    // (kept as the current race layer), the current one, and the end of a
    // load.
    virtual RaceLayerHandOver BuildRaceLayer(EventLoaderTask& task) = 0;
    virtual boost::shared_ptr<layers::RaceLayer> GetRaceLayer() const = 0;
    virtual void SetRaceLayer(const boost::shared_ptr<layers::RaceLayer>& layer) = 0;
    virtual void FinishLoadEvent(EventLoaderTask& task) = 0;
    // The current race layer as the rules reach it, and the game's
    // interface layer; empty when there is none.
    virtual boost::shared_ptr<IRaceView> GetRaceView() const = 0;
    virtual boost::shared_ptr<qx::Layer> GetGameInterfaceLayer() const = 0;
    // The game's layer stack, which the race states push their screens on;
    // null when there is none.
    virtual qx::LayerStack* GetLayerStack() = 0;
    // A menu screen by screen id, built by the screen factory, for the race
    // states to push (the results screens); empty when it cannot be made
    // (and from a host without screens).
    virtual boost::shared_ptr<qx::Layer> CreateScreen(int) const { return boost::shared_ptr<qx::Layer>(); }
    // The car the quick-race screen chose for the quick race accepted last;
    // empty from a host without quick races.
    virtual qx::componentsold::component_ptr<car::CarDescriptionComponent> GetQuickRaceCar() const
    {
        return qx::componentsold::component_ptr<car::CarDescriptionComponent>();
    }

    // The two-player flow at the race's end: the host's result to the peer
    // and the flow moved to a state (a ZARNState); nothing without a
    // session.
    virtual void SendTwoPlayerResult(const multiplayer::HostResult& result) = 0;
    virtual void SetTwoPlayerState(int state) = 0;
    // The controller of the other player's car in a two-player race, which
    // replays that player's records.
    virtual boost::shared_ptr<car::Controller> CreateTwoPlayerCarController(const multiplayer::Opponent& opponent) = 0;
};

}  // namespace event
}  // namespace zarn
