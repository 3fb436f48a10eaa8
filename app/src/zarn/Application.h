#pragma once
// The game's application: the engine frame plus everything the game keeps
// for the whole run (save, options, progression, achievements, content
// descriptions, the game's own timer and 3D object cache), the start-up
// steps that the start-up task runs on its worker thread, the per-frame
// update with its timestep rules, the life-cycle hooks and the loading of
// races and the showroom.
//
// Threads: made on whichever thread first asks for it; OnCreate, the
// activation hooks, OnUpdate, InitSound and the loads run on the game thread;
// PreInit, InitLoadingLayout and Init on the start-up worker, which publishes
// what they make only through the task's progress (and IsStartupComplete);
// OnSuspend and OnDestroy on the main thread while the game thread is parked.
//
// The layers and loader tasks that other parts of the game provide (intro
// splash, background, fade, loading screens, game interface layer) are made
// through LayerFactories, so that each can be put in place on its own; by
// default each makes the game's own, and an empty factory leaves out what
// it would make.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/BaseEvent.h"
#include "qx/Color.h"
#include "qx/GameTimer.h"
#include "qx/IEventListener.h"
#include "qx/M3GApplication.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/ThreadLock.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/common/ApplicationEventIds.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/event/race/IRaceHost.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/multiplayer/IMultiplayerHost.h"
#include "zarn/sound/SoundStartup.h"
#include "zarn/ui/HostScreenCommands.h"

namespace m3g {
class Renderer;
class Texture2D;
}  // namespace m3g

namespace qx {
class Event;
class Layer;
class IViewM3G;
namespace componentsold {
class Actor;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {
class Autodrive;
class DriveHints;
class DriveKeys;
}
namespace event {
class EventLoaderTask;
class IRaceSeedSource;
class IRaceView;
struct RaceLayerHandOver;
namespace description {
class RaceDescriptionComponent;
}  // namespace description
}  // namespace event
namespace gamedata {
class Achievements;
class MultiplayerEventsDescriptionComponent;
class Options;
class ProgressionManager;
class QuickRaceEventsDescriptionComponent;
}  // namespace gamedata
namespace layers {
class GameUILayer;
class RaceLayer;
class ZARNScene;
}  // namespace layers
namespace multiplayer {
class ZARNMultiplayer;
}  // namespace multiplayer
namespace save {
class SaveGame;
}  // namespace save
namespace track {
class ISimulationHost;
class SpecialObjectManager;
}  // namespace track
}  // namespace zarn

namespace qx {
namespace app {

class ApplicationSimulationHost;

// Every activation sends it to the layers, which restart what activation
// interrupted.
inline constexpr wchar_t _ResumedGameEventName[] = L"ResumedGameEvent";
using ResumedGameEvent = BaseEvent<kResumedGameEventId, &_ResumedGameEventName>;

// The application is the races' host (zarn::event::IRaceHost) and the
// two-player flow's (zarn::multiplayer::IMultiplayerHost): the getters of
// the same names below answer them.
class Application : public M3GApplication,
                    public IEventListener,
                    public zarn::event::IRaceHost,
                    public zarn::multiplayer::IMultiplayerHost {
public:
    typedef boost::shared_ptr<Layer> LayerPointer;
    typedef componentsold::component_ptr<zarn::event::description::RaceDescriptionComponent> RacePointer;
    typedef boost::shared_ptr<componentsold::Actor> ActorPointer;

    static constexpr int32_t kEventResumedGame = kResumedGameEventId;
    // Steps above this (ms) are cut, unless the two devices' clocks are
    // being synchronised.
    static constexpr int32_t kMaxStepMilliseconds = 100;
    // Free space (MiB) at or under which the device counts as low on storage.
    static constexpr uint32_t kLowStorageMegabytes = 1;
    static constexpr float kMusicVolumeScale = 0.7f;

    static const wchar_t* const kSavePath;
    static const wchar_t* const kGameDescriptionPath;
    static const wchar_t* const kMultiplayerEventsPath;
    static const wchar_t* const kQuickRaceEventsPath;
    static const wchar_t* const kLayoutDataPath;
    static const wchar_t* const kLoadingTexturePackPath;

    // How the application makes the layers that other parts of the game
    // own. Each gets the application; an empty function makes nothing.
    struct LayerFactories {
        // The first layer of the game, pushed at the first activation.
        boost::function<LayerPointer(Application&)> m_IntroSplash;
        // The bottom layer of a colour (black under the game).
        boost::function<LayerPointer(Application&, const Color&)> m_Background;
        boost::function<boost::shared_ptr<zarn::layers::GameUILayer>(Application&)> m_GameUI;
        // The loading screen of an event (its loader task inside).
        boost::function<LayerPointer(Application&, const RacePointer&)> m_EventLoadingScreen;
        // The loading screen of the showroom.
        boost::function<LayerPointer(Application&)> m_ShowroomLoadingScreen;
        // The loading screen of the main menu (starting-screen argument).
        boost::function<LayerPointer(Application&, int)> m_MainMenuLoadingScreen;
        // A fade layer, already started towards the next layer, ready to
        // push. Without one the next layer is pushed at once.
        boost::function<LayerPointer(Application&, const LayerPointer&)> m_FadeTo;
        // The debug overlay pushed by Init.
        boost::function<LayerPointer(Application&)> m_DebugHUD;
    };

    // What the application asks of the two-player and debug parts of the
    // game, which may not exist yet.
    struct Services {
        // True between the connection manager's Synchronise and its end.
        boost::function<bool()> m_IsSynchronisingClocks;
        // Called with each (clamped) step before the layers.
        boost::function<void(int32_t)> m_UpdateConnection;
        // Called after the layers and the sound have updated: the frame's
        // commands go to the two-player backend.
        boost::function<void()> m_FlushConnection;
        // The free space of the documents folder (MiB); the platform's by
        // default.
        boost::function<uint32_t()> m_FreeSpace;
        // Starts the sound manager with the volumes; the game's start by
        // default.
        boost::function<void(const zarn::sound::StartupVolumes&)> m_StartSound;
    };

    // The process's application (creates it on the first call).
    static Application* GetApplication();

    Application();
    // The game timer reads time from the clock (milliseconds).
    explicit Application(const GameTimer::TimeSource& clock);
    ~Application() override;

    // Engine hooks.
    void OnCreate() override;
    void OnDestroy() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnSuspend() override;
    void OnResume() override;
    void OnOrientationChange() override;
    void OnMusicPlayerStateChange() override;
    void OnUpdate() override;
    // One frame's update from the timer's raw step (ms), which OnUpdate reads.
    void UpdateFrame(int32_t rawStep);
    void OnPostRender() override;
    int GetMaxSamples() override;
    boost::shared_ptr<IViewM3G> CreateM3GView() override;
    bool OnEvent(const Event& event) override;

    // Start-up steps, in order, on the start-up worker thread. Once the
    // start-up task (the object cache's loader task) is asked to stop,
    // PreInit and Init leave their remaining parts undone.
    void PreInit();
    void InitLoadingLayout();
    void Init();
    // Game thread, once; later calls do nothing.
    void InitSound();
    void LoadGameDescription();
    void LoadMultiplayerEventsDescription();
    void LoadQuickRaceEventsDescription();

    // The start-up task sets this once Init has run; deactivation saves
    // only after it.
    void SetStartupComplete();
    bool IsStartupComplete() const { return m_StartupComplete.load(); }

    // Device queries. The tier is the device type's, unless OverrideTier
    // pinned one (0 to 3; anything else unpins it), for tests and headless
    // runs that play a device of another tier. Any thread.
    int GetTier() const override;
    void OverrideTier(int tier);
    bool UseReducedPhysics() const override;
    static int GetTierForDeviceType(int32_t deviceType);
    static bool UseReducedPhysicsForDeviceType(int32_t deviceType);
    static bool IsColourBuffer32Bit(int32_t deviceType);
    static Orvo::StdC::RandomLinearCongruential* GetRandomFast()
    {
        return Orvo::StdC::RandomLinearCongruential::GetShared();
    }
    // The game id the multiplayer transport announces: "zarn", never more
    // than 8 characters.
    static qx::String GetMultiplayerGameId();
    static constexpr size_t kMaxGameIdLength = 8;

    // Loads, game thread.
    void LoadEvent(const RacePointer& race, bool fade);
    void StartTutorial(zarn::gamedata::CareerType::CareerType career, bool fade);
    // The debug menu's way: the showroom shows the selected car.
    void GoToShowroom();
    // The screens' way after an unlock: the showroom shows the car unlocked
    // last.
    void LoadShowroom();
    // The way into the menus after start-up (starting-screen argument 1 or 8).
    void LoadMainMenu(int startingScreen);
    // Once start-up has completed: the tutorial race when the options ask
    // for it, else the main menu. False (nothing started) before that.
    bool StartFrontEnd();
    void ClearGameLayers();
    void ClearM3GCache();
    void FinishLoadEvent(zarn::event::EventLoaderTask& task) override;
    // The loader's race layer stage, on its worker: the race layer with its
    // HUD over the task's race, stored as the application's race layer. The
    // previous race's layer goes when this one starts, on the game thread.
    zarn::event::RaceLayerHandOver BuildRaceLayer(zarn::event::EventLoaderTask& task) override;
    void FlushUploadTextureQueue(const boost::intrusive_ptr<::m3g::Renderer>& renderer);
    boost::shared_ptr<zarn::layers::ZARNScene> GetZARNScene() const;
    const zarn::gamedata::GameDescriptionComponent::RaceList& GetRaceDescriptionComponents();

    // Seams.
    LayerFactories& GetLayerFactories() { return m_Factories; }
    Services& GetServices() { return m_Services; }

    // The host's choice of the race (a headless script's "event NAME"), any
    // thread: the event below /published/event/ of that name, loaded as the
    // player who picked it from the event list would load it. Chosen before
    // the front end starts, it is the first start's race in place of the
    // tutorial or the menus (the tutorial then waits for another start);
    // later it loads at the next frame. An event that does not load is a
    // failed run (RunStatus), with its log line.
    bool ChooseEvent(const std::string& name);

    // Headless runs: while on, each frame steers the race's player as a
    // player following the road would, before the race updates. Any thread.
    bool SetAutodrive(bool on) override;
    bool IsAutodriving() const { return m_Autodriving.load(); }
    // The hosts' screen commands (zarn::ui::HostScreenCommands): a screen
    // asked for from any thread shows at the next frame, before the layers
    // update; taps and conditions read the layer stack as it stands.
    bool ShowScreen(int32_t screenId) override;
    bool FindTapPoint(const std::string& target, float& x, float& y) override;
    bool FindControlPoint(int32_t control, float& x, float& y) override;
    bool IsDriving() override { return m_Driving.load(); }
    bool IsScriptConditionMet(const qx::ScriptScreenCondition& condition) override;
    // The host's "race ID": the event of that id of the game description,
    // else the event of that name below /published/event/, loaded at the
    // next frame as LoadEvent(race, true), the player's career and event
    // selected as its; the tutorial's event runs as the tutorial while the
    // tutorial is not done, any other clears the pending tutorial. False, with a log line, for an empty id or a
    // description that does not list it where the id is no event path.
    bool LoadEventByID(const std::string& id) override;

    // Members.
    GameTimer& GetGameTimer() { return m_GameTimer; }
    m3g::ObjectCache& GetObjectCache() override { return *m_ObjectCache; }
    const boost::shared_ptr<zarn::layers::GameUILayer>& GetGameUILayer() const { return m_GameUILayer; }
    // The same layer as a plain layer, for the race states that push above it.
    LayerPointer GetGameInterfaceLayer() const override;
    // The event loader's worker sets it while the game thread reads it:
    // both go through the race layer's lock.
    boost::shared_ptr<zarn::layers::RaceLayer> GetRaceLayer() const override;
    void SetRaceLayer(const boost::shared_ptr<zarn::layers::RaceLayer>& layer) override;
    // The same layer as the race rules reach it.
    boost::shared_ptr<zarn::event::IRaceView> GetRaceView() const override;
    const boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer>& GetMultiplayer() const { return m_Multiplayer; }
    // The race's way to the flow at its end, and the controller of the other
    // player's car, which replays the records that arrive over the session.
    void SendTwoPlayerResult(const zarn::multiplayer::HostResult& result) override;
    void SetTwoPlayerState(int state) override;
    boost::shared_ptr<zarn::car::Controller>
    CreateTwoPlayerCarController(const zarn::multiplayer::Opponent& opponent) override;
    LayerStack* GetLayerStack() override { return M3GApplication::GetLayerStack(); }
    // The screen factory's layer of the id.
    boost::shared_ptr<Layer> CreateScreen(int screenId) const override;
    // The quick-race list's selected car.
    componentsold::component_ptr<zarn::car::CarDescriptionComponent> GetQuickRaceCar() const override;
    // The session's presence and a copy of its race records, for the races.
    bool HasTwoPlayerSession() const override { return static_cast<bool>(m_Multiplayer); }
    // The race being played is one of the game's: a career event, a quick
    // race or a two-player race, the races with results screens (the
    // sample kit's races have none).
    bool IsGameRace() const;
    zarn::multiplayer::ZARNSessionData GetTwoPlayerSessionData() const override;
    void SetMultiplayer(const boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer>& session) override
    {
        m_Multiplayer = session;
    }
    const boost::shared_ptr<zarn::gamedata::ProgressionManager>& GetProgressionManager() const override { return m_Progression; }
    const boost::shared_ptr<zarn::gamedata::Achievements>& GetAchievements() const override { return m_Achievements; }
    const boost::shared_ptr<zarn::gamedata::Options>& GetOptions() const override { return m_Options; }
    const boost::shared_ptr<zarn::track::SpecialObjectManager>& GetSpecialObjectManager() const override
    {
        return m_SpecialObjects;
    }
    // The application as the race world's host, for the race scenes built
    // for it; one for the application's life.
    boost::shared_ptr<zarn::track::ISimulationHost> GetSimulationHost() const override;
    // Where the races built for the application take their seeds (the
    // simulation host hands them on, RaceSeedSource.h): the engine's clock
    // unless a headless run or a test gives a source of its own. Not owned;
    // null gives the clock back. Changed between races only.
    void SetRaceSeedSource(zarn::event::IRaceSeedSource* source) { m_RaceSeeds.store(source); }
    zarn::event::IRaceSeedSource& GetRaceSeedSource() const;
    const boost::shared_ptr<zarn::save::SaveGame>& GetSaveGame() const override { return m_SaveGame; }
    bool IsLowStorage() const { return m_LowStorage.load(); }
    const ActorPointer& GetGameDescriptionActor() const { return m_GameDescriptionActor; }
    const componentsold::component_ptr<zarn::gamedata::GameDescriptionComponent>& GetGameDescription() const override
    {
        return m_GameDescription;
    }
    const componentsold::component_ptr<zarn::gamedata::MultiplayerEventsDescriptionComponent>&
    GetMultiplayerEventsDescription() const
    {
        return m_MultiplayerEventsDescription;
    }
    const componentsold::component_ptr<zarn::gamedata::QuickRaceEventsDescriptionComponent>&
    GetQuickRaceEventsDescription() const
    {
        return m_QuickRaceEventsDescription;
    }
    orvostl::vector<boost::intrusive_ptr<::m3g::Texture2D>>& GetUploadTextureQueue() { return m_UploadTextureQueue; }
    int GetCarIndexHandOver() const { return m_CarIndexHandOver; }
    void SetCarIndexHandOver(int index) { m_CarIndexHandOver = index; }
    bool IsShowroomRequested() const { return m_ShowroomRequested; }
    void SetShowroomRequested(bool requested) { m_ShowroomRequested = requested; }
    int GetDuelnetReturnScreen() const { return m_DuelnetReturnScreen; }
    void SetDuelnetReturnScreen(int screen) { m_DuelnetReturnScreen = screen; }
    int GetTimeboardIndex() const { return m_TimeboardIndex; }
    void SetTimeboardIndex(int index) { m_TimeboardIndex = index; }
    int GetTimeboardCareer() const { return m_TimeboardCareer; }
    void SetTimeboardCareer(int career) { m_TimeboardCareer = career; }
    bool IsRaceStartedFromWall() const { return m_RaceStartedFromWall; }
    void SetRaceStartedFromWall(bool fromWall) { m_RaceStartedFromWall = fromWall; }
    // The volumes InitSound applies, as PreInit read them.
    const zarn::sound::StartupVolumes& GetStartupVolumes() const { return m_StartupVolumes; }
    bool IsSoundInitialised() const { return m_SoundInitialised; }
    // The step the last OnUpdate gave the sound manager (real time).
    int32_t GetLastSoundStep() const { return m_LastSoundStep; }

private:
    // The career side (a CareerType) once start-up has made the progression;
    // 0 before. Game thread.
    int InternalSelectedCareer() const;
    // The start-up task, on its own thread, was asked to stop.
    bool InternalStartupStopRequested() const;
    // Start-up: the online services' save records, addresses and language.
    void InternalSetUpOnlineServices();
    void InternalSave();
    void InternalPushLoad(const LayerPointer& loadingScreen, bool fade);
    int32_t InternalStep(int32_t rawStep) const;
    void InternalAutodrive(int32_t step);
    // The race layer when it is on the stack (not while it loads).
    boost::shared_ptr<zarn::layers::RaceLayer> InternalRunningRaceLayer();
    // Game thread: the chosen event's load, when one waits; false when none
    // waits or it does not load.
    bool InternalLoadChosenEvent(bool fade);

    LayerFactories m_Factories;
    Services m_Services;

    GameTimer m_GameTimer;
    // Held by pointer so that ClearM3GCache can put a fresh one in place.
    boost::shared_ptr<m3g::ObjectCache> m_ObjectCache;
    boost::shared_ptr<zarn::layers::GameUILayer> m_GameUILayer;
    // Under m_RaceLayerLock.
    boost::shared_ptr<zarn::layers::RaceLayer> m_RaceLayer;
    mutable ThreadLock m_RaceLayerLock;
    boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer> m_Multiplayer;
    boost::shared_ptr<zarn::gamedata::ProgressionManager> m_Progression;
    boost::shared_ptr<zarn::gamedata::Achievements> m_Achievements;
    boost::shared_ptr<zarn::gamedata::Options> m_Options;
    boost::shared_ptr<zarn::track::SpecialObjectManager> m_SpecialObjects;
    boost::shared_ptr<ApplicationSimulationHost> m_SimulationHost;
    // Set by the game thread between races, read by the loader's worker.
    std::atomic<zarn::event::IRaceSeedSource*> m_RaceSeeds{nullptr};
    boost::shared_ptr<zarn::save::SaveGame> m_SaveGame;
    // Written at each activation (game thread), read by Init (worker).
    std::atomic<bool> m_LowStorage{false};
    // Set by the host's thread, read by the game thread; the driving itself
    // is the game thread's.
    std::atomic<bool> m_Autodriving{false};
    zarn::ui::HostScreenCommands m_ScreenCommands;
    // -1 while the device type decides; set by the game thread before a
    // load, read by the loader's worker.
    std::atomic<int> m_TierOverride{-1};
    std::unique_ptr<zarn::car::Autodrive> m_Autodrive;
    // The steering hints' log lines, when the environment asks for them
    // (car/control/DriveHints.h); made at the first frame.
    std::unique_ptr<zarn::car::DriveHints> m_DriveHints;
    bool m_DriveHintsChecked = false;
    // The key model's keys in the log, when the environment asks for them
    // (car/control/DriveKeys.h); made at the first frame.
    std::unique_ptr<zarn::car::DriveKeys> m_DriveKeys;
    bool m_DriveKeysChecked = false;
    // Where the race HUD's buttons are (FindControlPoint), found on the
    // game thread each frame, read by the host's.
    struct ControlPoint {
        bool shown = false;
        float x = 0.0f;
        float y = 0.0f;
    };
    static constexpr int kControlCount = 5;
    ControlPoint m_ControlPoints[kControlCount];
    mutable ThreadLock m_ControlPointsLock;
    std::atomic<bool> m_Driving{false};
    void InternalFindControlPoints();
    // Written by the host's thread, taken by the game thread.
    std::string m_ChosenEvent;
    mutable ThreadLock m_ChosenEventLock;
    // The host's "race": the listed event, or the path to load; under the
    // same lock.
    RacePointer m_RequestedRace;
    std::string m_RequestedEventPath;
    // Loads the host's "race" once start-up has completed.
    void InternalLoadRequestedRace();
    // Whether the event is the tutorial's: the one a fresh start races.
    bool IsTutorialEvent(const RacePointer& race) const;
    // Whether the tutorial or the menus have been asked for since start-up.
    bool m_FrontEndStarted = false;
    // The chosen event's prefab, which holds its description.
    ActorPointer m_ChosenEventActor;
    ActorPointer m_GameDescriptionActor;
    componentsold::component_ptr<zarn::gamedata::GameDescriptionComponent> m_GameDescription;
    ActorPointer m_MultiplayerEventsActor;
    componentsold::component_ptr<zarn::gamedata::MultiplayerEventsDescriptionComponent> m_MultiplayerEventsDescription;
    ActorPointer m_QuickRaceEventsActor;
    componentsold::component_ptr<zarn::gamedata::QuickRaceEventsDescriptionComponent> m_QuickRaceEventsDescription;
    orvostl::vector<boost::intrusive_ptr<::m3g::Texture2D>> m_UploadTextureQueue;
    int m_CarIndexHandOver = -1;
    bool m_ShowroomRequested = false;
    int m_DuelnetReturnScreen = 0;
    int m_TimeboardIndex = 0;
    int m_TimeboardCareer = 1;
    bool m_RaceStartedFromWall = false;

    // The options' volumes as PreInit left them: InitSound (game thread)
    // reads these, never the save database the worker may still be writing.
    zarn::sound::StartupVolumes m_StartupVolumes;
    bool m_SoundInitialised = false;
    std::atomic<bool> m_StartupComplete{false};
    // Per application, so that a test may make one after another.
    bool m_AlreadyActivated = false;
    // Made by Init on the worker; pushed by the game thread, which alone
    // touches the layer stack, once start-up has completed.
    LayerPointer m_PendingOverlay;
    int32_t m_LastSoundStep = 0;
    bool m_Destroyed = false;
};

}  // namespace app
}  // namespace qx
