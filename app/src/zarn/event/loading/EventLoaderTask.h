#pragma once
// Builds one event's race behind the loading screen, in stages, one per
// call of LoadNext, on the task's worker thread; the progress moves by a
// seventh after each of the first six stages and reaches 1 after the last:
//   1 scene and track: the race scene, the event's environment variant (its
//     texture filter in the object cache while the race loads), the track
//     (the tutorial always races on its own track) with the variant's fog,
//     lights and visibility tag applied and, when the track has no sky dome
//     of its own, the variant's dome in the scene as the track's, and the
//     driver-action manager;
//   2 race root: the event's race-type prefab in the scene, whose root
//     carries the race component of the event's mode;
//   3 traffic (not in a two-player race);
//   4 the race component's initialisation (quick race or two-player first),
//     which loads its drivers through LoadRaycastDriver, and the check lines;
//   5 the race camera and the in-game views;
//   6 the race world (RaceWorld) over the scene, the driver actions and the
//     race component, then the race layer with its HUD, which the host (the
//     application) builds over that world and keeps as its race layer
//     (IRaceHost::BuildRaceLayer);
//   7 the usage record of the race's start (the progress stays at 6/7);
//   8 the race's achievements, the application's hand-over, progress 1.
// An event whose race type is not in the content (a race type is not
// required) races the player's box car on the start line with its driver
// and controller, and the race camera's in-game views behind it.
//
// Content the race cannot run on (no environment variant, no track, a race
// type without race component, a career event without career) ends the
// load: a log line naming why, HasFailed, no layer, progress 1, so that the
// loading screen hands over instead of waiting.
//
// Threads: constructed and destroyed on the game thread; Run on the task's
// worker on a scene no other thread sees until the progress reaches 1;
// GetGameLayer and the getters on the game thread after that (the
// progress, under the task's lock, publishes what Run stored before it).
// Run stores the race layer in the application from the worker: the game
// thread reads it only during races, never while a race loads. The
// progression (the last career raced) is written by the constructor, on
// the game thread that owns it, not by the stages. Sounds are not loaded
// here: the sound manager is the game thread's, so the race layer loads the
// game's sound events and makes the player's car sound when it is inserted.
// Each stage waits for its turn of the task's lockstep first: a run whose
// frames must repeat loads one stage a frame, with the game thread waiting,
// so the clock each stage reads and the frame the load ends in are fixed.
// Asked to stop (the run ends), the task leaves before its next stage, and
// the stage that runs leaves its remaining cars unloaded; an event cut
// short so is not reported as failed.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/layers/scene/LayerLoaderTask.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace qx {
class IEventListener;
namespace m3g {
class ObjectCache;
}  // namespace m3g
namespace componentsold {
class Actor;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraController;
}  // namespace cameras
namespace car {
class CarDescriptionComponent;
class Controller;
class RaycastDriver;
}  // namespace car
namespace driveractions {
class DriverActionManager;
}  // namespace driveractions
namespace layers {
class DeviceInputLayer;
class IRaceComponent;
class RaceLayer;
class ZARNScene;
}  // namespace layers
namespace track {
class EnvironmentVariantComponent;
class TrackComponent;
}  // namespace track

namespace event {

class IRaceHost;
class IRaceView;
class RaceComponent;
class RaceWorld;
namespace description {
class RaceDescriptionComponent;
}  // namespace description

// The race layer the application builds over a loaded race (the race layer
// stage), as the loader hands it on: the layer itself back to the
// application, the layer the loading screen pushes, and the view the race
// rules reach. One object; the loader does not know its class.
struct RaceLayerHandOver {
    boost::shared_ptr<layers::RaceLayer> m_Layer;
    boost::shared_ptr<qx::Layer> m_GameLayer;
    boost::shared_ptr<IRaceView> m_View;
};

class EventLoaderTask : public layers::LayerLoaderTask {
public:
    typedef qx::componentsold::component_ptr<description::RaceDescriptionComponent> RacePointer;

    typedef qx::componentsold::component_ptr<RaceComponent> RaceComponentPointer;
    typedef qx::componentsold::component_ptr<car::CarDescriptionComponent> CarDescriptionPointer;

    static const char* const kThreadName;
    // The stages after which the progress moves on by kProgressStep; the
    // usage stage leaves it, the last sets 1.
    static constexpr int kProgressStages = 7;
    // The stages in all, numbered from 0 in the order above.
    static constexpr int kStageCount = 8;
    // Called on the worker as each stage begins, with its number.
    typedef boost::function<void(int)> StageHook;
    static constexpr float kProgressStep = 1.0f / kProgressStages;
    // The tutorial's own track, whatever its event names.
    static const wchar_t* const kTutorialTrackPath;  // "/published/tracks/mountain_07.scene.sb"
    // The chases' police helicopter, root actor "root".
    static const wchar_t* const kChopperPrefabPath;  // "/published/objects/chopper.sb"
    // The usage record of a race's start: the player's car, then the kind
    // of race, both under one key.
    static constexpr int32_t kRaceStartUsageEvent = 30037;
    static constexpr int32_t kRaceStartUsageKey = 15;
    static const wchar_t* const kMultiplayerModeText;   // "Multiplayer"
    static const wchar_t* const kSinglePlayerModeText;  // "SinglePlayer"
    static const wchar_t* const kQuickRaceModeText;     // " QuickRace"
    static const wchar_t* const kCopModeText;           // " Cop"
    static const wchar_t* const kRacerModeText;         // " Racer"
    // The car label drops this many characters of the maker's text.
    static constexpr size_t kCarLabelManufacturerSkip = 4;

    // What the loader reaches outside its race. An empty function leaves
    // its step out.
    struct Services {
        // The service module's usage record (code, key, text, key, text).
        boost::function<void(int32_t, int32_t, const qx::String&, int32_t, const qx::String&)> m_LogUsage;
        // The service module's tick, before each stage.
        boost::function<void()> m_UpdateServices;
        // Pauses the service module's records once the race-start record
        // is logged; the menus' loaders resume them.
        boost::function<void()> m_PauseLogging;
        // Makes the AI substitute that drives a loaded car when the race
        // takes its own controller away; empty leaves the driver without.
        boost::function<boost::shared_ptr<car::Controller>(EventLoaderTask&)> m_CreateAISubstitute;
        // Whether an event whose race-type prefab is not in the content is
        // refused, as the game does (such a race would have no mode and
        // never end), or raced with the box car alone and no mode, as the
        // loader's own tests of its stages do.
        bool m_RequireRaceType = true;
        // Whether the tutorial is to be played; empty asks the user
        // options.
        boost::function<bool()> m_RunTutorial;
    };
    // The service module's records, tick and pause; the AI car controller, in its
    // substitute's plain driving, as AI substitute; race types required.
    static Services GetApplicationServices();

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

    // For the process's application (defined with the application, which
    // is the race's host). The host is what the race reaches outside
    // itself: the loader reads it and hands it to the race's rules in the
    // race scene's context; it outlives the task.
    explicit EventLoaderTask(const RacePointer& race);
    EventLoaderTask(IRaceHost& host, const RacePointer& race);
    EventLoaderTask(IRaceHost& host, const RacePointer& race, const Services& services);
    ~EventLoaderTask() override;

    void Run() override;
    boost::shared_ptr<qx::Layer> GetGameLayer() const override;
    // One stage; after the last (or a refused one) the progress is 1 and
    // further calls do nothing. Run calls it until then.
    void LoadNext();
    // The content could not be raced; the log says why.
    bool HasFailed() const override { return m_Failed; }
    // Run waits for the lockstep's turn before each stage.
    bool LoadsInSteps() const override { return true; }
    // Before the task starts: the hook sees each stage begin (a test ends
    // the run there). Empty by default.
    void SetStageHook(const StageHook& hook) { m_StageHook = hook; }

    // A driver with its car from the description, for the race component's
    // initialisation (after the scene-and-track stage): painted, with its
    // variant's reflection, its sound when asked for, its gear-change flare
    // and (racers) overdrive effect on unnamed child actors, its own
    // controller (not made current) and its AI substitute. For the player's
    // car it sets the car label. Null, with a log line, without a scene or
    // when the car does not load or lacks its car or nitro component.
    boost::shared_ptr<car::RaycastDriver> LoadRaycastDriver(const CarDescriptionPointer& car,
                                                            const boost::shared_ptr<car::Controller>& controller,
                                                            const qx::String& name, bool player, bool cop,
                                                            bool sound, const qx::Color& colour);
    // The police helicopter for a chase (after the scene-and-track stage),
    // its searchlight switched by the event's environment variant; not in
    // the scene yet: the caller adds it. Null, with a log line, without a
    // scene or variant, or when the prefab does not load as a helicopter.
    boost::shared_ptr<qx::componentsold::Actor> LoadChopper();
    // "{0} {1}": the maker's text less its first four characters (empty
    // when it has no more), the sound base name.
    static qx::String MakeCarLabel(const car::CarDescriptionComponent& car);
    const qx::String& GetCarLabel() const { return m_CarLabel; }

    bool IsMultiplayer() const { return m_TwoPlayer; }
    // The two-player session's records the race is built from: the
    // application's flow's, copied at construction (empty without a flow),
    // with the local car's monitor once the race is initialised; the
    // application hands them back to the flow when the race starts.
    const multiplayer::ZARNSessionData& GetSessionData() const { return m_SessionData; }
    void SetSessionData(const multiplayer::ZARNSessionData& data) { m_SessionData = data; }
    bool IsQuickRace() const { return m_QuickRace; }
    bool IsTutorial() const { return m_Tutorial; }
    // The mode's race component; empty for an event raced with the box car.
    const RaceComponentPointer& GetRaceModeComponent() const { return m_RaceMode; }
    // The usage stage's kind of race.
    qx::String GetModeText() const;

    const RacePointer& GetRaceDescription() const { return m_Race; }
    // The game the race is loaded for, which the race's rules are handed.
    IRaceHost& GetRaceHost() const { return m_Application; }
    // Whether the application had a two-player session at construction.
    bool HadTwoPlayerSession() const { return m_TwoPlayer; }
    const boost::shared_ptr<layers::ZARNScene>& GetRaceScene() const { return m_RaceScene; }
    // A race scene built in code, for a mode initialised without the
    // staged load (tools and tests); the load's own stage replaces it.
    void SetRaceScene(const boost::shared_ptr<layers::ZARNScene>& scene) { m_RaceScene = scene; }
    // The race layer's view of the mode's race component; empty without one.
    const boost::shared_ptr<layers::IRaceComponent>& GetRaceComponent() const { return m_RaceComponent; }
    const boost::shared_ptr<layers::RaceLayer>& GetRaceLayer() const { return m_RaceLayer; }
    // The race as it runs (scene, driver actions, race component), built at
    // the race layer's stage before the host builds the layer over it.
    const boost::shared_ptr<RaceWorld>& GetRaceWorld() const { return m_RaceWorld; }
    // The same layer as the race rules reach it; empty before its stage.
    const boost::shared_ptr<IRaceView>& GetRaceView() const { return m_RaceView; }
    // The race's driver-action manager, which the race component fills
    // with its actions while it initialises.
    const boost::shared_ptr<driveractions::DriverActionManager>& GetDriverActionManager() const
    {
        return m_DriverActionManager;
    }
    // For a race component initialised outside the stages.
    void SetDriverActionManager(const boost::shared_ptr<driveractions::DriverActionManager>& manager)
    {
        m_DriverActionManager = manager;
    }
    const boost::shared_ptr<cameras::CameraController>& GetStartCamera() const { return m_StartCamera; }

    // The driving input layer made with the task, whose touches and tilt
    // drive the local player's car; the race layer puts it on the stack
    // above the HUD. Empty from the race-layer stage on when no car of the
    // race listens to it (a race with no local driver at the wheel).
    const boost::shared_ptr<layers::DeviceInputLayer>& GetInputLayer() const { return m_InputLayer; }
    // The local player's car controller hears the input layer's driving
    // events from now on. A car::PlayerCarController leaves the layer's
    // listeners when it is destroyed (a controller replaced and let go); any
    // other listener must outlive the layer. Null is refused with a log line.
    void AddInputEventListener(qx::IEventListener* listener);

private:
    enum Stage {
        kStageSceneAndTrack,
        kStageRaceRoot,
        kStageTraffic,
        kStageRaceInitialisation,
        kStageCameras,
        kStageRaceLayer,
        kStageUsage,
        kStageFinish,
        kStageDone,
    };
    // False refuses the event (with its log line).
    bool InternalLoadStage(int stage);
    bool InternalLoadSceneAndTrack();
    bool InternalLoadRaceRoot();
    void InternalCreateTraffic();
    // False when the race mode found the event unusable.
    bool InternalInitialiseRace();
    void InternalPostUsage();
    void InternalFinish();
    void InternalFail();
    // Progress 1.0, once the worker has let go of the object cache: the
    // game thread may destroy the task (or, at exit, the cache) as soon as
    // it sees the end.
    void InternalComplete();
    void InternalAdvanceProgress();
    // Nothing looks the track's actors up by name once it is loaded.
    void InternalStripTrackNames();
    qx::componentsold::component_ptr<track::EnvironmentVariantComponent> InternalLoadVariant();
    bool InternalLoadTrack(const qx::String& path);
    void InternalApplyVariant(const qx::componentsold::component_ptr<track::EnvironmentVariantComponent>& variant);
    void InternalAttachVariantSkydome(track::TrackComponent& track);
    void InternalSetUpCamera();
    // The player's car on the start line; the race runs without one when
    // its model does not load.
    void InternalAddPlayerCar();
    // The check lines against the drivers loaded so far.
    void InternalCreateCheckLineManager();
    void InternalBuildRaceLayer();

    IRaceHost& m_Application;
    Services m_Services;
    StageHook m_StageHook;
    RacePointer m_Race;
    int m_Stage;
    bool m_TwoPlayer;
    multiplayer::ZARNSessionData m_SessionData;
    bool m_QuickRace;
    bool m_Tutorial;
    bool m_Failed;
    // The cache whose loader this task is while Run runs; null otherwise.
    qx::m3g::ObjectCache* m_LoadingCache;
    qx::String m_CarLabel;
    RaceComponentPointer m_RaceMode;
    boost::shared_ptr<qx::componentsold::Actor> m_RaceRootActor;
    boost::shared_ptr<driveractions::DriverActionManager> m_DriverActionManager;
    boost::shared_ptr<layers::ZARNScene> m_RaceScene;
    boost::shared_ptr<layers::DeviceInputLayer> m_InputLayer;
    // Whether a car controller listens to the input layer.
    bool m_InputListened;
    boost::shared_ptr<qx::componentsold::Actor> m_VariantActor;
    boost::shared_ptr<qx::componentsold::Actor> m_CameraActor;
    boost::shared_ptr<cameras::CameraController> m_StartCamera;
    boost::shared_ptr<layers::IRaceComponent> m_RaceComponent;
    boost::shared_ptr<RaceWorld> m_RaceWorld;
    boost::shared_ptr<layers::RaceLayer> m_RaceLayer;
    boost::shared_ptr<qx::Layer> m_GameLayer;
    boost::shared_ptr<IRaceView> m_RaceView;
};

}  // namespace event
}  // namespace zarn
