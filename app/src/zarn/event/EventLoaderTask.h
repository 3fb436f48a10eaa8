#pragma once
// Builds one event's race behind the loading screen: on its worker thread
// it makes the race scene, reads the event's environment variant (and puts
// its texture filter into the object cache), loads the track, hands track,
// scene, start piece and check lines to the race scene, applies the
// variant's fog, lights and visibility tag, gives the track to the culler,
// sets up the race camera looking along the track from the start and builds
// the race layer, which it stores as the application's race layer.
//
// It puts the player's box car on the start line with its driver and
// controller, and the race camera's in-game views behind it. The rest of
// the race (the other cars, the mode's race component, driver actions,
// traffic, the two-player monitors) is not built here yet: GetRaceComponent
// stays empty.
//
// A missing or broken track ends the load with a log line and no layer; the
// loading screen then hands over to nothing instead of waiting.
//
// Threads: constructed and destroyed on the game thread; Run on the task's
// worker on a scene no other thread sees until the progress reaches 1;
// GetGameLayer and the getters on the game thread after that (the
// progress, under the task's lock, publishes what Run stored before it).
// Run stores the race layer in the application from the worker: the game
// thread reads it only during races, never while a race loads. The car's
// sound is not made here: the sound manager is the game thread's, so the
// race layer makes it and starts the engine when it is inserted.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/layers/LayerLoaderTask.h"

namespace qx {
namespace app {
class Application;
}  // namespace app
namespace componentsold {
class Actor;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraController;
}  // namespace cameras
namespace driveractions {
class DriverActionManager;
}  // namespace driveractions
namespace layers {
class IRaceComponent;
class RaceLayer;
class ZARNScene;
}  // namespace layers
namespace track {
class EnvironmentVariantComponent;
}  // namespace track

namespace event {

namespace description {
class RaceDescriptionComponent;
}  // namespace description

class EventLoaderTask : public layers::LayerLoaderTask {
public:
    typedef qx::componentsold::component_ptr<description::RaceDescriptionComponent> RacePointer;

    static const char* const kThreadName;
    // The race camera at the start: behind the start line and above the
    // road (metres), looking at a point down the track.
    static constexpr float kCameraBehindMetres = 12.0f;
    static constexpr float kCameraHeightMetres = 6.0f;
    static constexpr float kLookAheadMetres = 40.0f;
    // The player's car and its engine bank; its body starts this far above
    // the road so that the wheels settle onto it.
    static const wchar_t* const kPlayerCarPath;
    static const wchar_t* const kPlayerEngineBank;
    static constexpr float kPlayerCarRideHeightMetres = 0.6f;

    // For the process's application.
    explicit EventLoaderTask(const RacePointer& race);
    EventLoaderTask(qx::app::Application& application, const RacePointer& race);
    ~EventLoaderTask() override;

    void Run() override;
    boost::shared_ptr<qx::Layer> GetGameLayer() const override;

    const RacePointer& GetRaceDescription() const { return m_Race; }
    // Whether the application had a two-player session at construction.
    bool HadTwoPlayerSession() const { return m_TwoPlayer; }
    const boost::shared_ptr<layers::ZARNScene>& GetRaceScene() const { return m_RaceScene; }
    // Empty until the modes' race components exist.
    const boost::shared_ptr<layers::IRaceComponent>& GetRaceComponent() const { return m_RaceComponent; }
    const boost::shared_ptr<layers::RaceLayer>& GetRaceLayer() const { return m_RaceLayer; }
    // The race's driver-action manager, which the race component fills
    // with its actions while it initialises; empty until one is given.
    const boost::shared_ptr<driveractions::DriverActionManager>& GetDriverActionManager() const
    {
        return m_DriverActionManager;
    }
    void SetDriverActionManager(const boost::shared_ptr<driveractions::DriverActionManager>& manager)
    {
        m_DriverActionManager = manager;
    }
    const boost::shared_ptr<cameras::CameraController>& GetStartCamera() const { return m_StartCamera; }

private:
    bool InternalLoad();
    qx::componentsold::component_ptr<track::EnvironmentVariantComponent> InternalLoadVariant();
    bool InternalLoadTrack();
    void InternalApplyVariant(const qx::componentsold::component_ptr<track::EnvironmentVariantComponent>& variant);
    void InternalSetUpCamera();
    // The player's car on the start line; the race runs without one when
    // its model does not load.
    void InternalAddPlayerCar();
    // The check lines against the drivers loaded so far.
    void InternalCreateCheckLineManager();
    void InternalBuildRaceLayer();
    // Part of the race layer's start action, on the game thread (the sound
    // manager's banks and events belong to it): the game's sound events,
    // then the player's car sound with its engine started.
    static void StartRaceSound(layers::RaceLayer& race);

    qx::app::Application& m_Application;
    RacePointer m_Race;
    bool m_TwoPlayer;
    boost::shared_ptr<layers::ZARNScene> m_RaceScene;
    boost::shared_ptr<qx::componentsold::Actor> m_VariantActor;
    boost::shared_ptr<qx::componentsold::Actor> m_CameraActor;
    boost::shared_ptr<cameras::CameraController> m_StartCamera;
    boost::shared_ptr<layers::IRaceComponent> m_RaceComponent;
    boost::shared_ptr<layers::RaceLayer> m_RaceLayer;
    boost::shared_ptr<driveractions::DriverActionManager> m_DriverActionManager;
};

}  // namespace event
}  // namespace zarn
