#include "zarn/Application.h"

#include <atomic>
#include <cstdint>

#include <boost/make_shared.hpp>

#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/http/records/OnlineServiceRecords.h"
#include "microedition/CurlEasySingleton.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "platform/opengles/qx/IViewGLES.h"
#include "qx/Alloc.h"
#include "qx/Event.h"
#include "qx/GLESConfig.h"
#include "qx/GlyphBuffer.h"
#include "qx/IView.h"
#include "qx/LayerStack.h"
#include "qx/Path.h"
#include "qx/Platform.h"
#include "qx/RunStatus.h"
#include "qx/SpriteGraphics.h"
#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/debug/DebugHUDLayer.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuLayer.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/pelio/PELIO.h"
#include "zarn/debug/CareerEditor.h"
#include "zarn/tips/PopUpTip.h"
#include "zarn/tips/PopUpTipManager.h"
#include "qx/serialization/Database.h"
#include "zarn/ApplicationLog.h"
#include "zarn/ApplicationScreens.h"
#include "zarn/ApplicationSimulationHost.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/control/Autodrive.h"
#include "zarn/car/control/DriveHints.h"
#include "zarn/car/control/DriveKeys.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/common/DeviceTier.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Cheats.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/RaceWorld.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/ApplicationAchievements.h"
#include "zarn/ApplicationDuelnet.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/MultiplayerEventsDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/layers/ApplicationSplashHost.h"
#include "zarn/layers/DeviceInputLayer.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/layers/GameUILayer.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/IntroSplashLayer.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/ZARNBackgroundLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/mainmenu/MainMenuLoaderTask.h"
#include "zarn/multiplayer/HostMonitor.h"
#include "zarn/multiplayer/MultiplayerLog.h"
#include "zarn/multiplayer/PostRaceHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/multiplayer/records/Settings.h"
#include "zarn/multiplayer/car/MultiplayerCarController.h"
#include "zarn/save/SaveGame.h"
#include "zarn/showroom/ShowroomLoaderTask.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/ui/duelnet/DuelnetQueryMachine.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/ui/EventSelectLayoutLayer.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/CarSelectLayoutLayer.h"
#include "zarn/ui/CareerLayoutLayer.h"
#include "zarn/ui/HelpLegalLayoutLayer.h"
#include "zarn/ui/WidgetSupport.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/MainMenuLayoutLayer.h"
#include "zarn/ui/PopupTipLayoutLayer.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/ui/PostRaceLayoutLayer.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/multiplayer/wifi/Interface.h"
#include "zarn/showroom/ReturnToShowroom.h"
#include "zarn/sound/Sound.h"
#include "zarn/ui/CareerStatsLayoutLayer.h"
#include "zarn/ui/QuickRaceLayoutLayer.h"
#include "zarn/ui/LayoutTapPoint.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/LocaleUtilities.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/bluetooth/Interface.h"
#include "multiplayer/bluetooth/MainThreadPoster.h"
#include "multiplayer/wifi/Interface.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "platform/linux/qx/NativeViewStack.h"
#include "zarn/ui/ScreenView.h"

namespace qx {

IApplication* IApplication::GetApplication()
{
    return app::Application::GetApplication();
}

namespace app {

const wchar_t* const Application::kSavePath = L"/var/zarn_save.sb";
const wchar_t* const Application::kGameDescriptionPath = L"/published/game/game.prefabs.sb";
const wchar_t* const Application::kMultiplayerEventsPath = L"/published/multiplayer/multiplayer.prefabs.sb";
const wchar_t* const Application::kQuickRaceEventsPath = L"/published/quickrace/quickrace.prefabs.sb";
const wchar_t* const Application::kLayoutDataPath = L"/published/layoutdata/layouts.xml.sb";
const wchar_t* const Application::kLoadingTexturePackPath = L"/published/texturepacks_ui/loading.m3g";

namespace {

const wchar_t* const kPrefabRoot = L"root";
const wchar_t* const kCheatsMenu = L"Cheats";
const wchar_t* const kOptionsMenu = L"Options";
const wchar_t* const kEditorMenus[] = {L"Cars", L"Physics", L"Camera", L"Core"};
const wchar_t* const kShowroomCheat = L"Cheats/Showroom";
const wchar_t* const kGameId = L"zarn";
// The system versions whose sound system must be started again after an
// interruption.
const wchar_t* const kSoundReinitVersions[] = {L"4.2", L"4.0", L"4.0.1", L"4.0.2"};
// The glyph page the game starts with: alpha only, 512 x 512 points at the
// screen's default scale.
constexpr int kGlyphPageFormat = ::m3g::Image2D::ALPHA;
constexpr int kGlyphPagePoints = 512;
constexpr int kTrueColourBits = 8;
// The screens the tutorial returns through: main menu, career select, and
// the event map's slot.
const int kTutorialScreenHistory[] = {zarn::ui::kMainMenuScreen, zarn::ui::kCareerSelectScreen,
                                      zarn::ui::kEventMapScreen};
constexpr int kMainMenuScreen = 1;
[[maybe_unused]] constexpr float kUISoundsVolume = 0.5f;
const Color kBlack(0, 0, 0, 255);

// Made on the first call from any thread and deleted by the engine's ordered
// shutdown (newest first, so before the platform and the file system it uses).
ThreadLock& MakeLock()
{
    // Never destroyed: late callers from static destructors still lock it.
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

SystemShutdownPointer<Application>* s_Application = nullptr;
// The made application's holder, read without the lock: later callers (the
// constructor's own, with the frame lock held) never take the make lock, so
// the two locks are never taken in both orders.
std::atomic<SystemShutdownPointer<Application>*> s_Published{nullptr};
// The application that lives now, however it was made.
std::atomic<Application*> s_Live{nullptr};

template <class Description>
void LoadDescription(const wchar_t* path, m3g::ObjectCache& cache, Application::ActorPointer& actor,
                     componentsold::component_ptr<Description>& description)
{
    actor = componentsold::SceneDeserializer::DeserializePrefab(String(path), String(kPrefabRoot), cache,
                                                                componentsold::AssetCollection::AssetFilter());
    description.reset();
    if (!actor) {
        QX_LOG(g_ApplicationWarn) << "application: " << String(path) << " gave no content\n";
        return;
    }
    description = componentsold::component_ptr_cast<Description>(actor->GetComponent(Description::Type()));
    if (!description)
        QX_LOG(g_ApplicationWarn) << "application: " << String(path) << " has no description on its root\n";
}

// A loading screen over the task, served by this application.
// The two-player session's side of the host: its main thread (the view
// stack's queue once the host has installed one; none without a host, and
// the connection manager then stands in with a queue of its own) and the
// links the game offers.
bool PostToHostMainThread(const boost::function<void()>& work)
{
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    return stack && stack->GetMainThreadQueue().Post(work);
}

::multiplayer::ConnectionManager::MainThread HostMainThread()
{
    ::multiplayer::ConnectionManager::MainThread main;
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    if (!stack)
        return main;
    MainThreadQueue* queue = &stack->GetMainThreadQueue();
    main.post = [queue](const boost::function<void()>& work) { return queue->Post(work); };
    main.performAndWait = [queue](const boost::function<void()>& work) { return queue->PerformAndWait(work); };
    main.isMainThread = [queue] { return queue->IsMainThread(); };
    return main;
}

std::unique_ptr<::multiplayer::BackendInterface> MakeTwoPlayerBackend(
    ::multiplayer::ConnectionManager::ConnectionType type, const ::multiplayer::Settings& settings,
    IEventListener& incoming, const boost::shared_ptr<::multiplayer::Peer>& localPeer)
{
    using Type = ::multiplayer::ConnectionManager::ConnectionType;
    switch (type) {
    case Type::WiFi:
        return std::unique_ptr<::multiplayer::BackendInterface>(new ::multiplayer::wifi::Interface(
            settings, incoming, localPeer, ::multiplayer::wifi::Interface::DefaultOptions(&PostToHostMainThread)));
    case Type::Bluetooth:
        return std::unique_ptr<::multiplayer::BackendInterface>(
            new ::multiplayer::bluetooth::Interface(settings, incoming, localPeer));
    case Type::None:
        break;
    }
    return nullptr;
}

// The application that runs now, if any; never made for the asking.
const Application* RunningApplication()
{
    if (SystemShutdownPointer<Application>* holder = s_Published.load(std::memory_order_acquire))
        return holder->Get();
    return s_Live.load(std::memory_order_acquire);
}

void WireConnectionManager(Application::Services& services)
{
    using ::multiplayer::ConnectionManager;
    ConnectionManager::Links links;
    links.make = &MakeTwoPlayerBackend;
    links.test = [](ConnectionManager::ConnectionType type) {
        switch (type) {
        case ConnectionManager::ConnectionType::WiFi:
            return ::multiplayer::wifi::Interface::Test();
        case ConnectionManager::ConnectionType::Bluetooth:
            return ::multiplayer::bluetooth::Interface::Test();
        case ConnectionManager::ConnectionType::None:
            break;
        }
        return false;
    };
    ConnectionManager::SetDefaultLinks(links);
    ConnectionManager::SetMainThreadResolver(&HostMainThread);
    if (::multiplayer::bluetooth::GetMainThreadPoster().empty())
        ::multiplayer::bluetooth::SetMainThreadPoster(&PostToHostMainThread);
    ::multiplayer::Settings& settings = ConnectionManager::GetConnectionManager().GetSettings();
    settings.m_GameID = Application::GetMultiplayerGameId();
    settings.Touch();
    services.m_IsSynchronisingClocks = [] { return ConnectionManager::GetConnectionManager().IsSynchronising(); };
    services.m_UpdateConnection = [](int32_t step) { ConnectionManager::GetConnectionManager().OnUpdate(step); };
    services.m_FlushConnection = [] { ConnectionManager::GetConnectionManager().FlushOutgoingEvents(); };
    // The players' records of a session read the ranks and this device's
    // career points from the running game; a record made while no
    // application runs (GetApplication would make one) has none.
    zarn::multiplayer::Opponent::CareerFacts facts;
    facts.rankName = [](int32_t career, int32_t points) {
        const Application* app = RunningApplication();
        if (!app || !app->GetGameDescription())
            return qx::String();
        const auto& rank = app->GetGameDescription()->GetCurrentRank(
            static_cast<zarn::gamedata::CareerType::CareerType>(career), points);
        return rank ? rank->m_RankTitle : qx::String();
    };
    facts.careerPoints = [](int32_t career) {
        const Application* app = RunningApplication();
        if (!app || !app->GetProgressionManager())
            return 0;
        return static_cast<int32_t>(
            app->GetProgressionManager()->GetCareerPoints(static_cast<zarn::gamedata::CareerType::CareerType>(career)));
    };
    zarn::multiplayer::Opponent::SetCareerFacts(facts);
}

Application::LayerPointer MakeLoadingScreen(Application& application,
                                            const boost::shared_ptr<zarn::layers::LayerLoaderTask>& task, bool frontEnd)
{
    return Application::LayerPointer(new zarn::layers::LoadingScreenLayer(
        task, frontEnd, zarn::layers::LoadingScreenLayer::Services::FromApplication(application)));
}

}  // namespace

Application* Application::GetApplication()
{
    if (SystemShutdownPointer<Application>* holder = s_Published.load(std::memory_order_acquire))
        return holder->Get();
    if (Application* live = s_Live.load(std::memory_order_acquire))
        return live;
    ThreadLockGuard guard(MakeLock());
    if (!s_Application) {
        s_Application = new SystemShutdownPointer<Application>(new Application);
        s_Published.store(s_Application, std::memory_order_release);
    }
    // Null once shut down: late callers find no application.
    return s_Application->Get();
}

Application::Application() : Application(GameTimer::TimeSource()) {}

Application::Application(const GameTimer::TimeSource& clock)
    : m_GameTimer(clock ? GameTimer(clock) : GameTimer()), m_ObjectCache(new m3g::ObjectCache)
{
    m_Factories.m_Background = [](Application&, const Color& colour) -> LayerPointer {
        return LayerPointer(new zarn::layers::ZARNBackgroundLayer(colour));
    };
    // Each frame's drawing starts with the current race's minimap texture.
    zarn::layers::ZARNBackgroundLayer::SetMinimapRenderer([](const boost::intrusive_ptr<::m3g::Renderer>& renderer) {
        if (zarn::layers::HUDLayer* hud = zarn::layers::HUDLayer::GetRaceHUD())
            hud->RenderMinimapTexture(renderer);
    });
    m_Factories.m_IntroSplash = [](Application& application) -> LayerPointer {
        return LayerPointer(
            new zarn::layers::IntroSplashLayer(boost::make_shared<zarn::layers::ApplicationSplashHost>(application)));
    };
    m_Factories.m_GameUI = [](Application&) { return boost::make_shared<zarn::layers::GameUILayer>(); };
    m_Factories.m_EventLoadingScreen = [](Application& application, const RacePointer& race) -> LayerPointer {
        const boost::shared_ptr<zarn::layers::LayerLoaderTask> task(
            new zarn::event::EventLoaderTask(application, race));
        return MakeLoadingScreen(application, task, false);
    };
    m_Factories.m_ShowroomLoadingScreen = [](Application& application) -> LayerPointer {
        return MakeLoadingScreen(application, boost::make_shared<zarn::showroom::ShowroomLoaderTask>(0), true);
    };
    m_Factories.m_MainMenuLoadingScreen = [](Application& application, int startingScreen) -> LayerPointer {
        return MakeLoadingScreen(application, boost::make_shared<zarn::mainmenu::MainMenuLoaderTask>(startingScreen),
                                 true);
    };
    m_Factories.m_FadeTo = [](Application&, const LayerPointer& next) -> LayerPointer {
        const boost::shared_ptr<zarn::layers::FadeLayer> fade = boost::make_shared<zarn::layers::FadeLayer>();
        fade->StartFade(next, true);
        return fade;
    };
    m_Factories.m_DebugHUD = [](Application&) -> LayerPointer { return LayerPointer(new debug::DebugHUDLayer); };
    m_Services.m_FreeSpace = [] { return Platform::GetPlatform().GetDeviceFreeSpace(); };
    m_Services.m_StartSound = &zarn::sound::StartSound;
    WireConnectionManager(m_Services);
    // The first application made is the one every part of the game reaches,
    // also when it was made directly (a test's) rather than through
    // GetApplication, which would otherwise make a second one.
    Application* none = nullptr;
    s_Live.compare_exchange_strong(none, this, std::memory_order_acq_rel);
    // The web requests' transfer handles, made once on the main thread
    // before any query can run.
    general::http::CurlEasySingleton::StartUp(midp::HTTPSettings());
    // Handed to the race scenes; it answers for whichever application
    // GetApplication answers, and with no race once there is none.
    m_SimulationHost = boost::make_shared<ApplicationSimulationHost>();
}

Application::~Application()
{
    Application* self = this;
    s_Live.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // The game thread may still tick until the engine frame's destructor
    // ends it; it must not reach the hooks of a half-destroyed object. This
    // also runs OnDestroy (and its save) when the host never did.
    OnDestroyThreadUnsafe();
    if (::m3g::Loader::GetDefaultObjectCache() == m_ObjectCache.get())
        ::m3g::Loader::SetDefaultObjectCache(nullptr);
    zarn::gamedata::TierDescriptionComponent::SetEventLauncher(
        zarn::gamedata::TierDescriptionComponent::EventLauncher());
    // The members' own order would let the save outlive the options that
    // read it through its database; release them in the order they were made,
    // reversed.
    m_UploadTextureQueue.clear();
    m_QuickRaceEventsDescription.reset();
    m_QuickRaceEventsActor.reset();
    m_MultiplayerEventsDescription.reset();
    m_MultiplayerEventsActor.reset();
    m_GameDescription.reset();
    m_GameDescriptionActor.reset();
    m_SpecialObjects.reset();
    DisconnectAchievementsFromGame();
    DisconnectContactRulesFromGame();
    m_Achievements.reset();
    zarn::ui::SetCareerSource(zarn::ui::CareerSource());
    m_Progression.reset();
    m_Options.reset();
    m_SaveGame.reset();
    m_Multiplayer.reset();
    // The session's backend goes with its final quit delivered.
    ::multiplayer::ConnectionManager::GetConnectionManager().Destroy();
    SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
    m_GameUILayer.reset();
    m_PendingOverlay.reset();
}

// Creation ---------------------------------------------------------------

namespace {

// The quick-race and results screens' services: the application's
// progression, content, event load, save file, fast generator and the
// progression's tips.
Application* QuickRaceApp()
{
    return Application::GetApplication();
}

zarn::gamedata::ProgressionManager* QuickRaceProgression()
{
    Application* app = QuickRaceApp();
    return app ? app->GetProgressionManager().get() : nullptr;
}

zarn::gamedata::GameDescriptionComponent* QuickRaceGameDescription()
{
    Application* app = QuickRaceApp();
    return app ? app->GetGameDescription().get() : nullptr;
}

zarn::gamedata::QuickRaceEventsDescriptionComponent* QuickRaceEvents()
{
    Application* app = QuickRaceApp();
    return app ? app->GetQuickRaceEventsDescription().get() : nullptr;
}

void QuickRaceLoadEvent(const Application::RacePointer& race, bool fade)
{
    if (Application* app = QuickRaceApp())
        app->LoadEvent(race, fade);
}

void QuickRaceSave()
{
    Application* app = QuickRaceApp();
    if (app && app->GetSaveGame())
        app->GetSaveGame()->Save(Application::kSavePath);
}

int QuickRaceRandomBelow(int count)
{
    return Application::GetRandomFast()->NextInt(0, count - 1);
}

void QuickRaceRaiseTip(const String& key)
{
    zarn::gamedata::ProgressionManager* progression = QuickRaceProgression();
    if (progression && progression->GetProgressTips())
        progression->GetProgressTips()->Queue(key, 0);
}

// The results screens read the race of the current race layer and the
// session's records.
bool ResultsReadRace(zarn::ui::PostRaceLayoutLayer::RaceFigures& figures)
{
    Application* app = QuickRaceApp();
    const boost::shared_ptr<zarn::event::IRaceView> view = app ? app->GetRaceView() : nullptr;
    const zarn::event::RaceComponentAdapter* adapter =
        view ? dynamic_cast<const zarn::event::RaceComponentAdapter*>(view->GetRaceComponent().get()) : nullptr;
    const zarn::event::RaceComponent* race = adapter ? adapter->GetRaceComponent() : nullptr;
    if (!race)
        return false;
    figures = zarn::ui::PostRaceLayoutLayer::ReadRaceFigures(*race);
    return true;
}

bool ResultsReadSession(zarn::multiplayer::ZARNSessionData& session)
{
    Application* app = QuickRaceApp();
    if (!app || !app->HasTwoPlayerSession())
        return false;
    session = app->GetTwoPlayerSessionData();
    return true;
}

void RegisterQuickRaceScreens(zarn::ui::LayoutLayerFactory& screens)
{
    zarn::ui::QuickRaceLayoutLayer::RegisterScreen(screens, MakeQuickRaceServices());
    zarn::ui::PostRaceLayoutLayer::Services results = zarn::ui::PostRaceLayoutLayer::GetSoundServices();
    results.m_ReadRace = &ResultsReadRace;
    results.m_ReadSession = &ResultsReadSession;
    zarn::ui::PostRaceLayoutLayer::RegisterScreen(screens, results);
    zarn::ui::HelpLegalLayoutLayer::Services help;
    help.m_GetProgression = &QuickRaceProgression;
    zarn::ui::HelpLegalLayoutLayer::RegisterScreen(screens, help);
    // The career results after a career race (44 and 45): what they ask of
    // the race, the network, the menus and the two-player game (the flow's
    // post-race object, which takes the rematch and lobby callbacks and
    // hands over its dialogs), on top of the statistics' services.
    zarn::ui::CareerStatsLayoutLayer::RegisterResults(screens, [](zarn::ui::CareerStatsLayoutLayer::Services& s) {
        using Services = zarn::ui::CareerStatsLayoutLayer::Services;
        // The race component of the race layer's race, or null.
        zarn::event::RaceComponent* (*const finishedRace)() = []() -> zarn::event::RaceComponent* {
            Application* app = QuickRaceApp();
            const boost::shared_ptr<zarn::event::IRaceView> view = app ? app->GetRaceView() : nullptr;
            const zarn::event::RaceComponentAdapter* adapter =
                view ? dynamic_cast<const zarn::event::RaceComponentAdapter*>(view->GetRaceComponent().get()) : nullptr;
            return adapter ? adapter->GetRaceComponent() : nullptr;
        };
        s.readResultsRace = [finishedRace](Services::ResultsRace& race) {
            zarn::event::RaceComponent* component = finishedRace();
            if (!component)
                return false;
            const boost::shared_ptr<zarn::event::EventResult> result =
                component->GetEventResult(component->GetLocalDriver());
            race.resultType = result ? static_cast<int32_t>(result->GetResultType()) : 5;
            const zarn::event::EventStringDescription::EventDescription texts =
                zarn::event::EventStringDescription::GetEventDescription(
                    qx::componentsold::component_ptr<zarn::event::RaceComponent>(component));
            race.successTitle = texts.successTitle;
            race.failTitle = texts.failTitle;
            race.tutorial = component->HasTutorialState();
            race.quickRace = component->IsQuickRace();
            race.creditsDue = component->IsCareerCompleted();
            race.careerComplete = component->IsAllGold();
            return true;
        };
        // The points the race awarded, for the count-up (unless the
        // statistics' services give them).
        if (!s.racePoints)
            s.racePoints = [finishedRace](float& points) {
                const zarn::event::RaceComponent* component = finishedRace();
                if (!component)
                    return false;
                points = static_cast<float>(component->GetCareerPointsGained());
                return true;
            };
        s.isCareerRace = [] {
            Application* app = QuickRaceApp();
            return app && app->IsGameRace();
        };
        s.isNetworkReachable = &multiplayer::wifi::Interface::TestWifi3g;
        s.updateEventDetails = [] {
            if (Application* app = QuickRaceApp())
                UpdateCurrentEventDetails(*app);
        };
        s.isLoginBlocked = [] {
            const general::http::corvid::Corvid* account = general::http::corvid::Corvid::GetInstance();
            return account && account->Blocked();
        };
        s.clearRaceAchievements = [] {
            Application* app = QuickRaceApp();
            if (app && app->GetAchievements())
                app->GetAchievements()->ClearRaceAchievements();
        };
        s.hasFriendsScreen = [] {
            const zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
            return factory && factory->HasLayoutLayerCreator(zarn::ui::CareerStatsLayoutLayer::kFriendsResultsScreen);
        };
        // The career editor's switch: off, a finished single-player race
        // restarts instead of going back to the menus.
        s.restartInsteadOfMenu = [] { return !zarn::debug::CareerEditor::GetReturnToMenu(); };
        s.loadMenus = [](int target) {
            Application* app = QuickRaceApp();
            LayerStack* stack = app ? app->GetLayerStack() : nullptr;
            const Application::LayerPointer loading =
                stack && app->GetLayerFactories().m_MainMenuLoadingScreen
                    ? app->GetLayerFactories().m_MainMenuLoadingScreen(*app, target)
                    : nullptr;
            if (!loading)
                return;
            const Application::LayerPointer fade =
                app->GetLayerFactories().m_FadeTo ? app->GetLayerFactories().m_FadeTo(*app, loading) : nullptr;
            stack->Push(fade ? fade : loading);
        };
        s.returnToShowroom = [](bool afterQuickRace) {
            if (Application* app = QuickRaceApp())
                zarn::showroom::ReturnToShowroom(*app, afterQuickRace);
        };
        s.beginRestart = [] {
            Application* app = QuickRaceApp();
            if (const boost::shared_ptr<zarn::layers::RaceLayer> race = app ? app->GetRaceLayer() : nullptr)
                race->BeginRestart();
        };
        s.startBountySound = [](const boost::function<void()>& ended) -> zarn::sound::Sound* {
            // Only a sound manager frees a sound that ends by itself.
            if (!zarn::sound::SoundManager::GetSoundManager())
                return nullptr;
            return new zarn::sound::Sound(zarn::ui::CareerStatsLayoutLayer::kBountySound,
                                          Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true,
                                          [ended](const String&) {
                                              if (ended)
                                                  ended();
                                          });
        };
        s.keyOffBountySound = [](zarn::sound::Sound* sound) {
            if (sound)
                sound->KeyoffUserProperty(zarn::ui::CareerStatsLayoutLayer::kBountyParameter);
        };
        s.setMultiplayerState = [](int state) {
            Application* app = QuickRaceApp();
            if (app && app->GetMultiplayer())
                app->GetMultiplayer()->SetState(static_cast<zarn::multiplayer::ZARNState::ZARNState>(state));
        };
        zarn::multiplayer::PostRaceHelper* (*const postRace)() = []() -> zarn::multiplayer::PostRaceHelper* {
            Application* app = QuickRaceApp();
            return app && app->GetMultiplayer() ? app->GetMultiplayer()->GetPostRaceHelper().get() : nullptr;
        };
        s.hasPostRaceHelper = [postRace] { return postRace() != nullptr; };
        s.setPostRaceCallbacks = [postRace](const boost::function<void()>& rematch,
                                            const boost::function<void()>& lobby) {
            if (zarn::multiplayer::PostRaceHelper* helper = postRace())
                helper->SetCallbacks(rematch, lobby);
        };
        s.hasPostRaceDialog = [postRace] { return postRace() && postRace()->ShowNewDialog(); };
        s.takePostRaceDialog = [postRace] {
            zarn::multiplayer::PostRaceHelper* helper = postRace();
            return helper ? helper->GetDialogOptions() : boost::shared_ptr<zarn::ui::DialogOptions>();
        };
    });
    zarn::ui::CareerLayoutLayer::RegisterScreens(screens, MakeCareerSelectServices());
}

}  // namespace

zarn::ui::QuickRaceLayoutLayer::Services MakeQuickRaceServices()
{
    zarn::ui::QuickRaceLayoutLayer::Services quickRace;
    quickRace.m_GetProgression = &QuickRaceProgression;
    quickRace.m_GetGameDescription = &QuickRaceGameDescription;
    quickRace.m_GetQuickRaceEvents = &QuickRaceEvents;
    quickRace.m_LoadEvent = &QuickRaceLoadEvent;
    quickRace.m_SaveGame = &QuickRaceSave;
    quickRace.m_RandomBelow = &QuickRaceRandomBelow;
    quickRace.m_RaiseTip = &QuickRaceRaiseTip;
    return quickRace;
}

zarn::ui::CareerLayoutLayer::Services MakeCareerSelectServices()
{
    // The career select screens: the career choice pending while the run
    // began with the tutorial (or the progress was reset).
    zarn::ui::CareerLayoutLayer::Services career;
    career.m_GetProgression = &QuickRaceProgression;
    career.m_GetGameDescription = &QuickRaceGameDescription;
    career.m_IsCareerChoicePending = [] {
        Application* app = QuickRaceApp();
        return app && app->GetOptions() && app->GetOptions()->m_StartedWithTutorial;
    };
    career.m_ClearCareerChoicePending = [] {
        Application* app = QuickRaceApp();
        if (app && app->GetOptions())
            app->GetOptions()->m_StartedWithTutorial = false;
    };
    career.m_RaiseTip = &QuickRaceRaiseTip;
    career.m_RequestServerMessage = [](const String& localeCode) {
        qx::pelio::PELIO::GetPELIO().GetMessage(localeCode);
    };
    return career;
}

void Application::OnCreate()
{
    debug::DebugMenu::AddWhitelistItem(kCheatsMenu);
    debug::DebugMenu::AddWhitelistItem(kOptionsMenu);
    // The branches of the race's editors and the menu's own settings.
    for (const wchar_t* branch : kEditorMenus)
        debug::DebugMenu::AddWhitelistItem(branch);
    // The two-player race's debug switches (the pause, the AI driver, the
    // car trace two devices' logs are compared by).
    debug::DebugMenu::AddWhitelistItem(L"Multiplayer/Debug");
    // The menu's screens, for the overlay the frame pushes as it is made.
    debug::DebugMenuLayer::Install();
    M3GApplication::OnCreate();
    SpriteGraphics& graphics = SpriteGraphics::GetSpriteGraphics();
    if (graphics.GetGlyphBuffer().GetPages().empty())
        graphics.GetGlyphBuffer().AddTexturePage(kGlyphPageFormat, kGlyphPagePoints, kGlyphPagePoints, 0);
    InitBulletAllocator();
    InitFMODAllocator();
    VFS* vfs = VFS::GetVFS();
    Platform& platform = Platform::GetPlatform();
    if (vfs && platform.GetFileSystem()) {
        vfs->Mount(platform.GetFileSystem(), platform.GetResourcePath(), L"/", VFS::ReadOnly);
        vfs->Mount(platform.GetFileSystem(), Path::Join(platform.GetResourcePath(), L"published_ipad"),
                   L"/published", VFS::ReadOnly);
    } else {
        QX_LOG(g_ApplicationWarn) << "application: no file system to mount the bundle on\n";
    }
    ::m3g::Loader::SetDefaultObjectCache(m_ObjectCache.get());
    // The screens' buttons take the colour of the career side chosen. The
    // screens ask on this thread; the progression is made on the start-up
    // worker, so it is read only once start-up is complete.
    zarn::ui::SetCareerSource([this] {
        const int career = InternalSelectedCareer();
        return career ? static_cast<zarn::gamedata::CareerType::CareerType>(career)
                      : zarn::gamedata::CareerType::Cop;
    });
    // The screens that reach the race and the game through services.
    RegisterApplicationScreens(*this);
    // The quick-race set-up and the results screens.
    if (zarn::ui::LayoutLayerFactory* screens = zarn::ui::LayoutLayerFactory::GetInstance())
        RegisterQuickRaceScreens(*screens);
    if (m_Factories.m_Background)
        if (LayerPointer background = m_Factories.m_Background(*this, kBlack))
            GetLayerStack()->Push(background);
}

bool Application::IsColourBuffer32Bit(int32_t deviceType)
{
    return deviceType < 1 || deviceType > 4;
}

boost::shared_ptr<IViewM3G> Application::CreateM3GView()
{
    GLESConfig config;
    if (IsColourBuffer32Bit(Platform::GetPlatform().GetDeviceType())) {
        config.redBits = kTrueColourBits;
        config.greenBits = kTrueColourBits;
        config.blueBits = kTrueColourBits;
        config.alphaBits = kTrueColourBits;
    }
    boost::shared_ptr<IViewGLES> view = IViewGLES::CreateViewGLES(GetInputListener(), config);
    if (!view)
        return boost::shared_ptr<IViewM3G>();
    view->SetOrientation(CreateInitialOrientation(view));
    return view;
}

int Application::GetMaxSamples()
{
    return 0;
}

void Application::InternalSetUpOnlineServices()
{
    // The services' records go into every save after the others' and come
    // back with every load. One for the process: the services' state is
    // the process's too.
    static general::http::OnlineServiceRecords s_OnlineRecords;
    m_SaveGame->AddServiceRecords(&s_OnlineRecords);
    // The addresses are settings of the build's bundle information; empty,
    // as in the sample build, nothing is reached.
    const Platform& platform = Platform::GetPlatform();
    general::http::duelnet::Duelnet::SetServiceAddress(platform.GetBundleInfo("DuelnetServiceURL"));
    general::http::corvid::Corvid::SetServiceAddresses(platform.GetBundleInfo("CorvidServiceURL"),
                                                       platform.GetBundleInfo("CorvidAccountSiteURL"),
                                                       platform.GetBundleInfo("CorvidRegistrationSource"));
    general::http::duelnet::Duelnet::SetLocale(
        zarn::ui::LocaleUtilities::GetDuelnetLocaleCode(m_Options->m_Locale.GetValue()));
}

// Start-up ---------------------------------------------------------------

void Application::PreInit()
{
    m_SaveGame.reset(new zarn::save::SaveGame(kSavePath));
    boost::shared_ptr<zarn::save::SaveGame> save = m_SaveGame;
    m_Options.reset(new zarn::gamedata::Options([save] { return save->GetDatabase(); }));
    zarn::gamedata::Options* options = m_Options.get();
    zarn::save::SaveGameContext saveContext;
    saveContext.m_OnSaved = [options] { options->OnSaved(); };
    saveContext.m_AreOptionsUnsaved = [options] { return options->AreAnyValuesUnsaved(); };
    saveContext.m_ResetOptions = [options] { options->ResetToDefault(); };
    m_SaveGame->SetContext(saveContext);
    InternalSetUpOnlineServices();
    // InitSound runs on the game thread while Init may still be writing the
    // save on this one, so it gets the volumes as they are now.
    m_StartupVolumes.m_Sound = m_Options->m_SoundVolume.GetValue();
    m_StartupVolumes.m_Music = m_Options->m_MusicVolume.GetValue();
    m_StartupVolumes.m_Master = m_Options->m_MasterVolume.GetValue();
    // The string tables are the long part; a run that ends before them
    // shows no text.
    if (InternalStartupStopRequested())
        return;
    zarn::ui::LocaleUtilities::LoadStrings(m_Options->m_Locale.GetValue());
}

void Application::InitLoadingLayout()
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    if (!factory)
        return;
    // Before any screen exists: the screens read the chosen language from
    // them.
    factory->SetOptions(m_Options);
    // The event choice's services, read when its screen is built: this
    // application's progression, content, save and event loads.
    zarn::ui::EventSelectLayoutLayer::SetServicesProvider([this] {
        zarn::ui::EventSelectLayoutLayer::Services services;
        services.progression = m_Progression;
        services.game = GetGameDescription().get();
        services.save = [this] {
            if (m_SaveGame)
                m_SaveGame->Save(zarn::save::SaveGame::s_FilepathBin);
        };
        services.clearFriendsRace = [this] { SetRaceStartedFromWall(false); };
        services.loadEvent = [this](const RacePointer& race) { LoadEvent(race, true); };
        services.playSound = &zarn::ui::PlayWidgetSound;
        services.isTablet = [] { return qx::Platform::GetPlatform().IsDeviceiPad(); };
        services.queueTip = [](const qx::String& key) {
            zarn::tips::PopUpTipManager* tips = zarn::tips::PopUpTipManager::GetInstance();
            zarn::tips::PopUpTip* tip = tips ? tips->FindTip(key) : nullptr;
            if (tip && tip->ShouldCheck())
                tip->Enqueue();
        };
        return services;
    });
    zarn::ui::MainMenuLayoutLayer::Register();
    zarn::ui::PopupTipLayoutLayer::Register();
    zarn::ui::MainMenuLayoutLayer::SetReturnScreenSink([](int screen) {
        if (Application* app = GetApplication())
            app->SetDuelnetReturnScreen(screen);
    });
    for (int screen : {zarn::ui::kCarSelectCopScreen, zarn::ui::kCarSelectRacerScreen, zarn::ui::kFreelookScreen,
                       zarn::ui::kCarColourScreen})
        factory->RegisterLayoutLayerCreator(screen, [this](int id) -> boost::shared_ptr<zarn::ui::LayoutLayer> {
            zarn::ui::CarSelectServices services = zarn::ui::CarSelectLayoutLayer::GetDefaultServices();
            services.progression = m_Progression.get();
            services.game = m_GameDescription.get();
            services.save = [this] { return m_SaveGame && m_SaveGame->Save(zarn::save::SaveGame::s_FilepathBin); };
            // Screens 25 and 26 raise theirs through the progression's tips.
            services.queueTip = &QuickRaceRaiseTip;
            return boost::make_shared<zarn::ui::CarSelectLayoutLayer>(id, services);
        });
    factory->LoadLayoutData(kLayoutDataPath);
    factory->LoadTexturePack(kLoadingTexturePackPath);
}

void Application::Init()
{
    zarn::RegisterComponentTypes();
    // The content is most of the start-up's time. A run that ends meanwhile
    // (the start-up task asked to stop) leaves the rest undone, as if Init
    // had stopped before it: all that follows builds on the content, and
    // the tear-down expects any of it to be missing. The content loads
    // themselves leave their remaining files unread.
    LoadGameDescription();
    if (InternalStartupStopRequested())
        return;
    LoadMultiplayerEventsDescription();
    if (InternalStartupStopRequested())
        return;
    LoadQuickRaceEventsDescription();
    if (InternalStartupStopRequested())
        return;
    if (m_Factories.m_DebugHUD)
        m_PendingOverlay = m_Factories.m_DebugHUD(*this);
    if (m_Factories.m_GameUI)
        m_GameUILayer = m_Factories.m_GameUI(*this);
    // The cheats' progression actions change the running game's records.
    zarn::debug::Cheats::SetGameSource([] {
        zarn::debug::Cheats::Game game;
        if (Application* app = GetApplication()) {
            game.progression = app->m_Progression.get();
            game.options = app->m_Options.get();
            game.achievements = app->m_Achievements.get();
            game.save = app->m_SaveGame.get();
            game.description = app->m_GameDescription.get();
        }
        return game;
    });
    // Three taps here open the debug menu.
    debug::DebugMenu::SetActivationRegion(BaseRectangle<int>(100, 0, 160, 60));
    zarn::debug::Cheats::GetInstance()->OnInitialiseDebugMenu(kCheatsMenu);
    debug::DebugMenu::Load(kCheatsMenu);
    debug::DebugMenu::AddAutosaveItem(kCheatsMenu);
    if (m_Options)
        m_Options->AddToDebugMenu(kOptionsMenu);
    zarn::multiplayer::Settings::GetInstance().AddToDebugMenu();

    zarn::save::SaveGame* save = m_SaveGame.get();
    m_Progression.reset(
        new zarn::gamedata::ProgressionManager(m_GameDescription.get(), save ? save->GetDatabase() : nullptr));
    m_Progression->LoadProgression();
    m_Progression->InitProgression();
    if (zarn::tips::PopUpTipManager* tips = zarn::tips::PopUpTipManager::GetInstance()) {
        m_Progression->SetProgressTips(&zarn::tips::PopUpTipManager::GetProgressTips());
        tips->SetProgressionSource([]() -> zarn::gamedata::ProgressionManager* {
            Application* app = GetApplication();
            return app ? app->GetProgressionManager().get() : nullptr;
        });
        tips->SetScreenOpener([] {
            Application* app = GetApplication();
            zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
            LayerStack* stack = app ? app->GetLayerStack() : nullptr;
            const boost::shared_ptr<zarn::ui::LayoutLayer> screen =
                factory && stack ? factory->CreateLayoutLayer(zarn::ui::kPopupTipScreen)
                                 : boost::shared_ptr<zarn::ui::LayoutLayer>();
            if (!screen)
                return false;
            stack->Push(screen);
            return true;
        });
    }

    m_Achievements.reset(new zarn::gamedata::Achievements);
    zarn::gamedata::AchievementsContext context;
    boost::shared_ptr<zarn::save::SaveGame> saveRef = m_SaveGame;
    context.m_SaveDatabase = [saveRef]() -> serialization::Database* {
        return saveRef ? saveRef->GetDatabase() : nullptr;
    };
    zarn::gamedata::ProgressionManager* progression = m_Progression.get();
    context.m_SelectedCareer = [progression] { return progression->GetSelectedCareer(); };
    context.m_UpdateProgression = [progression] { progression->UpdateProgression(); };
    ConnectAchievementsToGame(context);
    ConnectContactRulesToGame();
    m_Achievements->SetContext(context);
    m_Achievements->Initialize();
    if (save) {
        zarn::gamedata::Achievements* achievements = m_Achievements.get();
        zarn::save::SaveGameContext saveContext = save->GetContext();
        saveContext.m_ResetProgression = [progression] { progression->ResetProgression(); };
        saveContext.m_EraseAchievements = [achievements] { achievements->Erase(); };
        saveContext.m_InitializeAchievements = [achievements] { achievements->Initialize(); };
        save->SetContext(saveContext);
    }

    m_SpecialObjects.reset(new zarn::track::SpecialObjectManager);
    // Without a race set it places against the race being played, as the
    // race world's host answers (the record may outlive the application).
    const boost::shared_ptr<ApplicationSimulationHost> host = m_SimulationHost;
    m_SpecialObjects->SetRaceSceneSource([host] { return host->GetRaceScene(); });
    // The slots of the tracks loaded from now on report to it through the
    // race scene's host (GetSpecialObjectManager).

    // The races' usage records go to its store from now on; on a device too
    // full to keep them, every record goes to the do-nothing default.
    if (m_Services.m_FreeSpace)
        qx::pelio::PELIO::Init(m_Services.m_FreeSpace());
    else
        qx::pelio::PELIO::Init();

    m_ShowroomRequested = false;
    debug::DebugMenu::Add(kShowroomCheat, boost::function<void()>([this] { GoToShowroom(); }));
    zarn::gamedata::TierDescriptionComponent::SetEventLauncher(
        [this](const RacePointer& race, bool) { LoadEvent(race, false); });

    if (m_Options) {
        if (m_LowStorage.load()) {
            m_Options->m_RunTutorial = false;
            m_Options->m_StartedWithTutorial = false;
        } else {
            m_Options->m_RunTutorial = !m_Progression->IsTutorialComplete();
            m_Options->m_StartedWithTutorial = m_Options->m_RunTutorial;
        }
    }
    m_CarIndexHandOver = -1;
    m_DuelnetReturnScreen = 0;
    m_TimeboardIndex = 0;
    m_TimeboardCareer = 1;
}

int Application::InternalSelectedCareer() const
{
    return IsStartupComplete() && m_Progression ? static_cast<int>(m_Progression->GetSelectedCareer()) : 0;
}

bool Application::InternalStartupStopRequested() const
{
    return m_ObjectCache && m_ObjectCache->IsLoadStopRequested();
}

void Application::SetStartupComplete()
{
    m_StartupComplete.store(true);
}

void Application::InitSound()
{
    if (m_SoundInitialised)
        return;
    m_SoundInitialised = true;
    if (m_Services.m_StartSound)
        m_Services.m_StartSound(m_StartupVolumes);
}

void Application::LoadGameDescription()
{
    LoadDescription(kGameDescriptionPath, *m_ObjectCache, m_GameDescriptionActor, m_GameDescription);
    // Every career, race and screen of the game is read from it: without it
    // the game has nothing to show but black. A run that ended meanwhile
    // shows nothing anyway.
    if (!m_GameDescription && !InternalStartupStopRequested())
        RunStatus::ReportFailure("the game description " + StringToStdString(String(kGameDescriptionPath)) +
                                 " did not load");
}

void Application::LoadMultiplayerEventsDescription()
{
    LoadDescription(kMultiplayerEventsPath, *m_ObjectCache, m_MultiplayerEventsActor, m_MultiplayerEventsDescription);
}

void Application::LoadQuickRaceEventsDescription()
{
    LoadDescription(kQuickRaceEventsPath, *m_ObjectCache, m_QuickRaceEventsActor, m_QuickRaceEventsDescription);
}

// Device queries ---------------------------------------------------------

int Application::GetTierForDeviceType(int32_t deviceType)
{
    return zarn::GetTierForDeviceType(deviceType);
}

bool Application::UseReducedPhysicsForDeviceType(int32_t deviceType)
{
    return deviceType >= 1 && deviceType <= 4;
}

int Application::GetTier() const
{
    const int pinned = m_TierOverride.load(std::memory_order_relaxed);
    if (pinned >= 0)
        return pinned;
    return GetTierForDeviceType(Platform::GetPlatform().GetDeviceType());
}

void Application::OverrideTier(int tier)
{
    m_TierOverride.store(tier >= 0 && tier <= 3 ? tier : -1, std::memory_order_relaxed);
}

bool Application::UseReducedPhysics() const
{
    return UseReducedPhysicsForDeviceType(Platform::GetPlatform().GetDeviceType());
}

String Application::GetMultiplayerGameId()
{
    return String(kGameId).substr(0, kMaxGameIdLength);
}

// The frame --------------------------------------------------------------

int32_t Application::InternalStep(int32_t rawStep) const
{
    int32_t step = rawStep;
    const bool synchronising = m_Services.m_IsSynchronisingClocks && m_Services.m_IsSynchronisingClocks();
    if (!synchronising) {
        step = zarn::debug::DebugOptions::GetInstance()->ApplyGlobalSlowMotionScale(step).GetMilliseconds();
        if (step > kMaxStepMilliseconds)
            step = kMaxStepMilliseconds;
    }
    return step;
}

void Application::OnUpdate()
{
    UpdateFrame(m_GameTimer.Tick());
}

void Application::UpdateFrame(int32_t rawStep)
{
    if (rawStep < 0)
        rawStep = 1;
    const int32_t step = InternalStep(rawStep);
    // The worker made the overlay before it marked start-up complete.
    if (IsStartupComplete() && m_PendingOverlay) {
        GetLayerStack()->PushOverlay(m_PendingOverlay);
        m_PendingOverlay.reset();
    }
    if (m_Services.m_UpdateConnection)
        m_Services.m_UpdateConnection(step);
    // Before the front end starts, the choice waits to take its place.
    if (m_FrontEndStarted)
        InternalLoadChosenEvent(true);
    if (IsStartupComplete())
        InternalLoadRequestedRace();
    InternalAutodrive(step);
    InternalFindControlPoints();
    m_ScreenCommands.RunRequests(*GetLayerStack(), InternalSelectedCareer());
    if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance())
        factory->OnUpdate(Timestep(step));
    // The promotion service's answers reach the screens on this thread.
    qx::pelio::PELIO::GetPELIO().DeliverAnswers();
    GetLayerStack()->OnUpdate(Timestep(step));
    m_LastSoundStep = rawStep;
    if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
        sound->OnUpdate(Timestep(rawStep));
    // The friends screens' feed cache ages with the raw step, screen or not.
    zarn::ui::DuelnetQueryMachine::UpdateRecommendsQueryCacheTimer(Timestep(rawStep));
    if (m_Services.m_FlushConnection)
        m_Services.m_FlushConnection();
}

bool Application::ChooseEvent(const std::string& name)
{
    if (name.empty())
        return false;
    ThreadLockGuard guard(m_ChosenEventLock);
    m_ChosenEvent = name;
    return true;
}

bool Application::InternalLoadChosenEvent(bool fade)
{
    std::string name;
    {
        ThreadLockGuard guard(m_ChosenEventLock);
        name.swap(m_ChosenEvent);
    }
    if (name.empty())
        return false;
    const zarn::gamedata::ContentItem<zarn::event::description::RaceDescriptionComponent> event =
        zarn::gamedata::LoadEventContent(StringFromStdString(name));
    if (!event) {
        QX_LOG(g_ApplicationWarn) << "application: the chosen event " << name.c_str()
                                  << " does not load as a race; the game goes on without it\n";
        RunStatus::ReportFailure("the chosen event " + name + " did not load");
        return false;
    }
    m_ChosenEventActor = event.actor;
    // An event no tier lists (the race kit's) is raced as one of the racer
    // career's first tier, whose side the player then takes: a description
    // left at its default would put the player on the cop's.
    if (!event.description->GetTierDescription()) {
        event.description->SetIsCopEvent(false);
        if (m_GameDescription) {
            for (const RacePointer& listed :
                 m_GameDescription->GetRaceDescriptions(zarn::gamedata::CareerType::Racer)) {
                if (listed && listed->GetTierDescription()) {
                    event.description->SetTierDescription(listed->GetTierDescription());
                    break;
                }
            }
        }
    }
    if (m_Progression)
        m_Progression->SetSelectedCareer(event.description->IsCopEvent() ? zarn::gamedata::CareerType::Cop
                                                                         : zarn::gamedata::CareerType::Racer);
    // Straight to a race of the player's choosing: the tutorial waits for
    // another start (it is not done).
    if (m_Options)
        m_Options->m_RunTutorial = false;
    if (m_Progression)
        m_Progression->SetSelectedEventID(event.description->GetEventID());
    LoadEvent(event.description, fade);
    return true;
}

bool Application::SetAutodrive(bool on)
{
    m_Autodriving.store(on);
    return true;
}

bool Application::ShowScreen(int32_t screenId)
{
    return m_ScreenCommands.RequestScreen(screenId);
}

bool Application::FindTapPoint(const std::string& target, float& x, float& y)
{
    // The race HUD's buttons: its layout over the whole of the HUD while
    // the HUD is on the stack.
    const std::string hudLayout = qx::StringToStdString(zarn::layers::HUDLayer::kLayoutName) + "/";
    if (target.compare(0, hudLayout.size(), hudLayout) == 0) {
        const boost::shared_ptr<zarn::layers::RaceLayer> race = GetRaceLayer();
        const boost::shared_ptr<qx::Layer> hud = race ? race->GetHUD() : nullptr;
        qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
        const boost::shared_ptr<qx::layout::Layout> layout =
            data ? data->GetLayout(zarn::layers::HUDLayer::kLayoutName) : nullptr;
        if (!hud || hud->GetLayerStack() != GetLayerStack() || !layout) {
            QX_LOG(g_ApplicationWarn) << "taps: no race HUD shows " << target << "\n";
            return false;
        }
        const qx::BaseRectangle<float> area(0.0f, 0.0f, static_cast<float>(hud->GetWidth()),
                                            static_cast<float>(hud->GetHeight()));
        float layerX = 0.0f, layerY = 0.0f;
        if (!zarn::ui::FindEntityCentre(*layout, qx::StringFromStdString(target.substr(hudLayout.size())), area,
                                        layerX, layerY))
            return false;
        zarn::ui::LayerPointToDevice(GetLayerStack()->GetOrientation(), layerX, layerY, x, y);
        return true;
    }
    return zarn::ui::HostScreenCommands::FindTapPoint(*GetLayerStack(), target, x, y);
}

void Application::InternalFindControlPoints()
{
    ControlPoint found[kControlCount];
    const boost::shared_ptr<zarn::layers::RaceLayer> race = InternalRunningRaceLayer();
    const zarn::layers::HUDLayer* hud =
        race ? dynamic_cast<const zarn::layers::HUDLayer*>(race->GetHUD().get()) : nullptr;
    qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    const boost::shared_ptr<qx::layout::Layout> layout =
        data && hud ? data->GetLayout(zarn::layers::HUDLayer::kLayoutName) : nullptr;
    const bool paused = race && race->IsPaused();
    if (hud && layout && hud->GetLayerStack() == GetLayerStack()) {
        qx::String names[kControlCount] = {L"HLP_PAUSE", L"HLP_CAMERA"};
        // Paused, only the pause button's place stays: the pause screen's
        // resume button is there.
        if (paused)
            names[1].clear();
        // The gadget buttons from the left, on the places the HUD gives them.
        const int gadgets = paused ? 0 : static_cast<int>(hud->GetPowerUpButtons().size());
        for (int i = 0; i < gadgets && i < 3; ++i)
            names[2 + i] = qx::String(L"HLP_PU_") +
                           static_cast<wchar_t>(L'0' + zarn::layers::HUDLayer::GetGadgetPlace(gadgets, i));
        const qx::BaseRectangle<float> area(0.0f, 0.0f, static_cast<float>(hud->GetWidth()),
                                            static_cast<float>(hud->GetHeight()));
        for (int i = 0; i < kControlCount; ++i) {
            // A layout without the button is no fault of every frame.
            if (names[i].empty() || !layout->GetEntity(names[i]))
                continue;
            float layerX = 0.0f, layerY = 0.0f;
            if (!zarn::ui::FindEntityCentre(*layout, names[i], area, layerX, layerY))
                continue;
            zarn::ui::LayerPointToDevice(GetLayerStack()->GetOrientation(), layerX, layerY, found[i].x, found[i].y);
            found[i].shown = true;
        }
    }
    m_Driving.store(hud && layout && !paused && found[0].shown);
    ThreadLockGuard guard(m_ControlPointsLock);
    for (int i = 0; i < kControlCount; ++i)
        m_ControlPoints[i] = found[i];
}

bool Application::FindControlPoint(int32_t control, float& x, float& y)
{
    if (control < kPauseControl || control >= kPauseControl + kControlCount)
        return false;
    ThreadLockGuard guard(m_ControlPointsLock);
    const ControlPoint& point = m_ControlPoints[control - kPauseControl];
    if (!point.shown)
        return false;
    x = point.x;
    y = point.y;
    return true;
}

bool Application::IsScriptConditionMet(const qx::ScriptScreenCondition& condition)
{
    if (condition.loaded) {
        for (const LayerPointer& layer : GetLayerStack()->GetLayers()) {
            const boost::shared_ptr<zarn::layers::LoadingScreenLayer> loading =
                boost::dynamic_pointer_cast<zarn::layers::LoadingScreenLayer>(layer);
            if (loading && loading->IsWaitingForTap())
                return true;
        }
        return false;
    }
    return zarn::ui::HostScreenCommands::IsConditionMet(*GetLayerStack(), condition);
}

bool Application::LoadEventByID(const std::string& id)
{
    if (id.empty())
        return false;
    const qx::String wide = StringFromStdString(id);
    RacePointer listed;
    if (m_GameDescription) {
        for (const RacePointer& race : m_GameDescription->GetRaceDescriptions(zarn::gamedata::CareerType::Both)) {
            if (race && race->GetEventID() == wide) {
                listed = race;
                break;
            }
        }
    }
    // Not listed: a path below the event folder, as the race runner takes
    // them; one with no slash is an id the description lacks.
    if (!listed && id.find('/') == std::string::npos) {
        QX_LOG(g_ApplicationWarn) << "application: the game description lists no event " << id.c_str() << "\n";
        return false;
    }
    ThreadLockGuard guard(m_ChosenEventLock);
    m_RequestedRace = listed;
    m_RequestedEventPath = listed ? std::string() : id;
    return true;
}

bool Application::IsTutorialEvent(const RacePointer& race) const
{
    if (!race || !m_GameDescription)
        return false;
    // The race a fresh start loads: the police career's first.
    const zarn::gamedata::GameDescriptionComponent::RaceList& races =
        m_GameDescription->GetRaceDescriptions(zarn::gamedata::CareerType::Cop);
    return !races.empty() && races.front() && races.front()->GetEventID() == race->GetEventID();
}

void Application::InternalLoadRequestedRace()
{
    RacePointer race;
    std::string path;
    {
        ThreadLockGuard guard(m_ChosenEventLock);
        race = m_RequestedRace;
        m_RequestedRace.reset();
        path.swap(m_RequestedEventPath);
    }
    if (!race && !path.empty()) {
        const zarn::gamedata::ContentItem<zarn::event::description::RaceDescriptionComponent> event =
            zarn::gamedata::LoadEventContent(StringFromStdString(path));
        if (!event) {
            QX_LOG(g_ApplicationWarn) << "application: the event " << path.c_str() << " does not load as a race\n";
            RunStatus::ReportFailure("the event " + path + " did not load");
            return;
        }
        m_ChosenEventActor = event.actor;
        race = event.description;
    }
    if (!race)
        return;
    if (m_Progression) {
        m_Progression->SetSelectedCareer(race->IsCopEvent() ? zarn::gamedata::CareerType::Cop
                                                            : zarn::gamedata::CareerType::Racer);
        m_Progression->SetSelectedEventID(race->GetEventID());
    }
    // The tutorial's event, while the tutorial is not done, runs as the
    // tutorial, as on a first start; any other event runs as itself, with
    // the tutorial left for another start (a pending tutorial would race
    // any event on the tutorial's track).
    if (m_Options && !m_LowStorage.load())
        m_Options->m_RunTutorial = IsTutorialEvent(race) && m_Progression && !m_Progression->IsTutorialComplete();
    m_FrontEndStarted = true;
    LoadEvent(race, true);
}

boost::shared_ptr<zarn::layers::RaceLayer> Application::InternalRunningRaceLayer()
{
    // Only a race on the stack runs: one still loading has its scene on the
    // loader's worker.
    const boost::shared_ptr<zarn::layers::RaceLayer> race = GetRaceLayer();
    if (race) {
        for (const LayerPointer& layer : GetLayerStack()->GetLayers())
            if (layer == race)
                return race;
    }
    return boost::shared_ptr<zarn::layers::RaceLayer>();
}

void Application::InternalAutodrive(int32_t step)
{
    if (!m_DriveHintsChecked) {
        m_DriveHintsChecked = true;
        if (zarn::car::DriveHints::IsWanted())
            m_DriveHints.reset(new zarn::car::DriveHints());
    }
    if (!m_DriveKeysChecked) {
        m_DriveKeysChecked = true;
        if (zarn::car::DriveKeys::IsWanted())
            m_DriveKeys.reset(new zarn::car::DriveKeys(qx::KeyLean::Settings()));
    }
    if (m_DriveHints || m_DriveKeys) {
        const boost::shared_ptr<zarn::layers::RaceLayer> race = InternalRunningRaceLayer();
        const boost::shared_ptr<zarn::layers::ZARNScene> hinted =
            race ? race->GetRaceScene() : boost::shared_ptr<zarn::layers::ZARNScene>();
        const boost::shared_ptr<zarn::car::RaycastDriver> player =
            hinted ? hinted->GetPlayer() : boost::shared_ptr<zarn::car::RaycastDriver>();
        if (m_DriveHints)
            m_DriveHints->Update(player, step);
        if (m_DriveKeys) {
            // The keys drive only a race that runs; paused, they let go.
            const zarn::event::RaceComponent* mode =
                race ? dynamic_cast<const zarn::event::RaceComponent*>(race->GetRaceComponent().get()) : nullptr;
            const zarn::event::SirenrunComponent* sirenrun = dynamic_cast<const zarn::event::SirenrunComponent*>(mode);
            const bool backwards = mode && (mode->IsPathBackwards() || (sirenrun && sirenrun->IsReverse()));
            m_DriveKeys->Update(race && !race->IsPaused() ? player : boost::shared_ptr<zarn::car::RaycastDriver>(),
                                backwards, step);
        }
    }
    if (!m_Autodriving.load()) {
        if (m_Autodrive) {
            m_Autodrive->Release();
            // The player has the car back.
            if (const boost::shared_ptr<zarn::layers::RaceLayer> race = GetRaceLayer()) {
                if (race->GetInputLayer())
                    race->GetInputLayer()->SetMuted(false);
            }
        }
        return;
    }
    if (!m_Autodrive)
        m_Autodrive.reset(new zarn::car::Autodrive());
    const boost::shared_ptr<zarn::layers::RaceLayer> race = InternalRunningRaceLayer();
    const bool running = race != nullptr;
    // The test driver holds the wheel alone: the device's tilt and the
    // touches would steer and brake against it.
    if (running && race->GetInputLayer())
        race->GetInputLayer()->SetMuted(true);
    const boost::shared_ptr<zarn::layers::ZARNScene>& scene =
        running ? race->GetRaceScene() : boost::shared_ptr<zarn::layers::ZARNScene>();
    m_Autodrive->Drive(scene ? scene->GetPlayer() : boost::shared_ptr<zarn::car::RaycastDriver>(),
                       scene ? scene->GetScene().get() : nullptr, step);
}

void Application::OnPostRender()
{
    if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
        sound->UpdateInterpolatedUserProperties(false);
}

bool Application::OnEvent(const Event& event)
{
    GetLayerStack()->OnEvent(event);
    return true;
}

void Application::FlushUploadTextureQueue(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (renderer)
        for (const boost::intrusive_ptr<::m3g::Texture2D>& texture : m_UploadTextureQueue)
            renderer->ValidateTexture(texture);
    m_UploadTextureQueue.clear();
}

// Life cycle -------------------------------------------------------------

void Application::InternalSave()
{
    // The save is made on the start-up worker; until start-up has completed
    // the game thread must not touch it, and there is nothing of the
    // player's to keep yet.
    if (!IsStartupComplete() || !m_SaveGame)
        return;
    m_SaveGame->Save(kSavePath);
}

void Application::OnActivate()
{
    M3GApplication::OnActivate();
    const uint32_t freeSpace = m_Services.m_FreeSpace ? m_Services.m_FreeSpace() : kLowStorageMegabytes + 1;
    m_LowStorage.store(freeSpace <= kLowStorageMegabytes);
    if (boost::shared_ptr<IView> view = Platform::GetPlatform().GetView())
        view->ClearInput();
    qx::pelio::PELIO::GetPELIO().Resume();
    zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager();
    if (m_AlreadyActivated && sound) {
        for (const wchar_t* version : kSoundReinitVersions) {
            if (Platform::GetPlatform().CompareDeviceVersion(version) == 0) {
                sound->Reinit();
                break;
            }
        }
    }
    if (sound)
        sound->SetCategoryMute("master", false);
    OnEvent(ResumedGameEvent());
    if (!m_AlreadyActivated) {
        m_AlreadyActivated = true;
        if (m_Factories.m_IntroSplash)
            if (LayerPointer splash = m_Factories.m_IntroSplash(*this))
                GetLayerStack()->Push(splash);
    }
}

void Application::OnDeactivate()
{
    if (boost::shared_ptr<IView> view = Platform::GetPlatform().GetView())
        view->ClearInput();
    if (m_Multiplayer)
        m_Multiplayer->PauseMultiplayer();
    InternalSave();
    if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
        sound->SetCategoryMute("master", true);
    qx::pelio::PELIO::GetPELIO().Pause();
    M3GApplication::OnDeactivate();
}

void Application::OnSuspend()
{
    if (boost::shared_ptr<IView> view = Platform::GetPlatform().GetView())
        view->ClearInput();
    // The game thread is parked: the flow is this thread's for now.
    if (m_Multiplayer)
        m_Multiplayer->ShutdownOnApplicationSuspended();
    ::multiplayer::ConnectionManager::GetConnectionManager().OnSuspended();
    qx::pelio::PELIO::GetPELIO().EnterBackground();
    M3GApplication::OnSuspend();
}

void Application::OnResume()
{
    M3GApplication::OnResume();
    qx::pelio::PELIO::GetPELIO().EnterForeground();
}

void Application::OnOrientationChange()
{
    M3GApplication::OnOrientationChange();
}

void Application::OnMusicPlayerStateChange()
{
    if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
        sound->KillOrResumeMusicIfUserMusic();
}

void Application::OnDestroy()
{
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    // The start-up and loader tasks read the save, the options and the
    // content: they stop before any of it is saved or released.
    InternalStopWorkers();
    InternalSave();
    // After the save: the save is what must survive a shut-down cut short.
    qx::pelio::PELIO::Shutdown();
    debug::DebugMenu::Remove(kShowroomCheat);
    // The editors hold the race's objects: they go before the layers.
    zarn::debug::DebugMenuManager::GetDebugMenuManager()->Clear();
    SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
    m_GameUILayer.reset();
    m_Multiplayer.reset();
    M3GApplication::OnDestroy();
}

// Loading ----------------------------------------------------------------

void Application::InternalPushLoad(const LayerPointer& loadingScreen, bool fade)
{
    if (!loadingScreen)
        return;
    LayerStack* stack = GetLayerStack();
    if (fade && m_Factories.m_FadeTo) {
        if (LayerPointer fadeLayer = m_Factories.m_FadeTo(*this, loadingScreen)) {
            stack->Push(fadeLayer);
            return;
        }
    }
    if (fade) {
        // Without a fade the end of one is done at once: a cleared stack, the
        // black background, the loading screen.
        stack->Clear();
        if (m_Factories.m_Background)
            if (LayerPointer background = m_Factories.m_Background(*this, kBlack))
                stack->Push(background);
    }
    stack->Push(loadingScreen);
}

void Application::LoadEvent(const RacePointer& race, bool fade)
{
    if (!race) {
        QX_LOG(g_ApplicationWarn) << "application: an event load without an event is refused\n";
        RunStatus::ReportFailure("an event load named no event");
        return;
    }
    if (m_SpecialObjects)
        m_SpecialObjects->Clear();
    LayerPointer loading;
    if (m_Factories.m_EventLoadingScreen)
        loading = m_Factories.m_EventLoadingScreen(*this, race);
    InternalPushLoad(loading, fade);
}

void Application::StartTutorial(zarn::gamedata::CareerType::CareerType career, bool fade)
{
    m_FrontEndStarted = true;
    if (InternalLoadChosenEvent(fade))
        return;
    // The tutorial is the race a fresh start shows: without one the run
    // stays on black.
    if (!m_GameDescription || !m_Progression) {
        QX_LOG(g_ApplicationWarn) << "application: no game description to start the tutorial from\n";
        RunStatus::ReportFailure("no game description to start the tutorial from");
        return;
    }
    const zarn::gamedata::GameDescriptionComponent::RaceList& races = m_GameDescription->GetRaceDescriptions(career);
    if (races.empty() || !races.front()) {
        QX_LOG(g_ApplicationWarn) << "application: the tutorial's career has no race to load\n";
        RunStatus::ReportFailure("the tutorial's career has no race to load");
        return;
    }
    const RacePointer& first = races.front();
    // The way back from the race, rebuilt whole.
    if (zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance()) {
        factory->ClearScreenStack();
        for (int screen : kTutorialScreenHistory)
            factory->ChangedToScreen(screen);
    }
    m_Progression->SetSelectedCareer(career);
    if (first->GetTierDescription())
        m_Progression->SetSelectedTierID(first->GetTierDescription()->m_TierID, career);
    m_Progression->SetSelectedEventID(first->GetEventID());
    LoadEvent(first, fade);
}

void Application::GoToShowroom()
{
    m_ShowroomRequested = true;
    LoadShowroom();
}

void Application::LoadShowroom()
{
    LayerPointer loading;
    if (m_Factories.m_ShowroomLoadingScreen)
        loading = m_Factories.m_ShowroomLoadingScreen(*this);
    InternalPushLoad(loading, true);
}

void Application::LoadMainMenu(int startingScreen)
{
    m_FrontEndStarted = true;
    if (InternalLoadChosenEvent(true))
        return;
    LayerPointer loading;
    if (m_Factories.m_MainMenuLoadingScreen)
        loading = m_Factories.m_MainMenuLoadingScreen(*this, startingScreen);
    InternalPushLoad(loading, false);
}

bool Application::StartFrontEnd()
{
    if (!IsStartupComplete() || !m_Options)
        return false;
    if (m_Options->m_RunTutorial)
        StartTutorial(zarn::gamedata::CareerType::Cop, false);
    else
        LoadMainMenu(kMainMenuScreen);
    return true;
}

void Application::ClearGameLayers()
{
    // The editors hold the race's objects: they go before the layers.
    zarn::debug::DebugMenuManager::GetDebugMenuManager()->Clear();
    SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
    m_GameUILayer.reset();
    if (m_Factories.m_GameUI)
        m_GameUILayer = m_Factories.m_GameUI(*this);
}

bool Application::IsGameRace() const
{
    return HasTwoPlayerSession() ||
           static_cast<bool>(zarn::layers::LoadingScreenLayer::FindRace(
                                 GetGameDescription().get(), GetProgressionManager().get(),
                                 GetQuickRaceEventsDescription().get())
                                 .m_Race);
}

void Application::ClearM3GCache()
{
    boost::shared_ptr<m3g::ObjectCache> fresh(new m3g::ObjectCache);
    ::m3g::Loader::SetDefaultObjectCache(fresh.get());
    m_ObjectCache = fresh;
}

namespace {

// Part of the race's start action, on the game thread (the sound manager's
// banks and events belong to it): the game's sound events, then the
// player's car sound with its engine started.
void StartRaceSound(zarn::event::RaceWorld& race)
{
    zarn::sound::SoundLoader::LoadGameEvents();
    const boost::shared_ptr<zarn::layers::ZARNScene>& scene = race.GetRaceScene();
    const boost::shared_ptr<zarn::car::RaycastDriver> player =
        scene ? scene->GetPlayer() : boost::shared_ptr<zarn::car::RaycastDriver>();
    const boost::shared_ptr<componentsold::Actor> actor =
        player ? player->GetCarActor() : boost::shared_ptr<componentsold::Actor>();
    if (!actor || actor->FindComponent<zarn::car::CarSoundComponent>())
        return;
    // The car is in the scene already, so the sound is told so itself: it
    // finds its car and engine there.
    actor->AddComponent(componentsold::component_ptr<componentsold::Component>(new zarn::car::CarSoundComponent(
        true, player->IsCop(), String(zarn::event::EventLoaderTask::kPlayerEngineBank))));
    const componentsold::component_ptr<zarn::car::CarSoundComponent> sound =
        actor->FindComponent<zarn::car::CarSoundComponent>();
    if (!sound)
        return;
    sound->OnActorAddedToScene(scene->GetScene().get());
    sound->StartEngineSound();
}

}  // namespace

zarn::multiplayer::ZARNSessionData Application::GetTwoPlayerSessionData() const
{
    return m_Multiplayer ? m_Multiplayer->m_SessionData : zarn::multiplayer::ZARNSessionData();
}

void Application::SendTwoPlayerResult(const zarn::multiplayer::HostResult& result)
{
    if (m_Multiplayer)
        m_Multiplayer->SendResult(result);
}

void Application::SetTwoPlayerState(int state)
{
    if (m_Multiplayer)
        m_Multiplayer->SetState(static_cast<zarn::multiplayer::ZARNState::ZARNState>(state));
}

boost::shared_ptr<zarn::car::Controller>
Application::CreateTwoPlayerCarController(const zarn::multiplayer::Opponent& opponent)
{
    return boost::make_shared<zarn::car::MultiplayerCarController>(
        opponent, ::multiplayer::ConnectionManager::GetSharedConnectionManager());
}

zarn::event::RaceLayerHandOver Application::BuildRaceLayer(zarn::event::EventLoaderTask& task)
{
    zarn::layers::RaceLayer::Services services = zarn::layers::RaceLayer::GetApplicationServices();
    Application* application = this;
    services.m_GameInterfaceLayer = [application]() -> boost::shared_ptr<Layer> {
        return application->GetGameUILayer();
    };
    services.m_FlushUploadTextureQueue = [application](const boost::intrusive_ptr<::m3g::Renderer>& renderer) {
        application->FlushUploadTextureQueue(renderer);
    };
    // Without a race mode the world runs the scene and the player's car.
    const boost::shared_ptr<zarn::event::RaceWorld>& world = task.GetRaceWorld();
    const boost::shared_ptr<zarn::layers::RaceLayer> race = boost::make_shared<zarn::layers::RaceLayer>(
        world, task.GetInputLayer(), services);
    race->LoadHUD(task);
    race->SetRaceDescription(task.GetRaceDescription());
    // The previous race's layer is let go on the game thread, not here: its
    // scene and meshes are the game thread's. It goes when this race starts,
    // before this race loads its sounds, because its scene unloads the game's
    // sound events and its car the engine bank of the same names.
    const boost::shared_ptr<boost::shared_ptr<zarn::layers::RaceLayer>> previous =
        boost::make_shared<boost::shared_ptr<zarn::layers::RaceLayer>>(GetRaceLayer());
    race->GetRaceWorld()->AddStartAction([previous](zarn::event::RaceWorld& started) {
        previous->reset();
        StartRaceSound(started);
    });
    SetRaceLayer(race);
    zarn::event::RaceLayerHandOver built;
    built.m_Layer = race;
    built.m_GameLayer = race;
    built.m_View = race;
    return built;
}

void Application::FinishLoadEvent(zarn::event::EventLoaderTask& task)
{
    // Only a two-player race hands anything over: the loader's session data
    // with the local car's monitor it made. This runs on the loader's worker
    // and the flow is the game thread's, so the flow takes the data when the
    // race layer is inserted there, before the race starts.
    const boost::shared_ptr<zarn::event::RaceWorld>& race = task.GetRaceWorld();
    if (!task.HadTwoPlayerSession() || !race)
        return;
    const zarn::multiplayer::ZARNSessionData session = task.GetSessionData();
    Application* application = this;
    // Weak: the race keeps its start actions.
    const boost::weak_ptr<zarn::event::RaceWorld> clock = race;
    race->AddStartAction([application, session, clock](zarn::event::RaceWorld&) {
        if (!application->m_Multiplayer) {
            QX_LOG(zarn::multiplayer::g_FlowWarn) << "FinishLoadEvent: the two-player session ended while its race "
                                                     "loaded; its race data goes nowhere\n";
            return;
        }
        application->m_Multiplayer->m_SessionData = session;
        // The race state's ages are measured by this race's clock; the
        // monitor may outlive the race (the flow keeps it until the lobby).
        if (const boost::shared_ptr<zarn::multiplayer::HostMonitor>& monitor = session.m_HostMonitor) {
            monitor->SetRaceClock([clock]() {
                const boost::shared_ptr<zarn::event::RaceWorld> world = clock.lock();
                return world ? world->GetRaceTime() : 0;
            });
            monitor->SetFlow(application->m_Multiplayer);
            monitor->StartListening();
        }
    });
}

boost::shared_ptr<zarn::layers::ZARNScene> Application::GetZARNScene() const
{
    // Without a race layer callers get an empty pointer rather than a fault.
    const boost::shared_ptr<zarn::layers::RaceLayer> layer = GetRaceLayer();
    return layer ? layer->GetRaceScene() : boost::shared_ptr<zarn::layers::ZARNScene>();
}

boost::shared_ptr<zarn::layers::RaceLayer> Application::GetRaceLayer() const
{
    ThreadLockGuard guard(m_RaceLayerLock);
    return m_RaceLayer;
}

boost::shared_ptr<zarn::track::ISimulationHost> Application::GetSimulationHost() const
{
    return m_SimulationHost;
}

zarn::event::IRaceSeedSource& Application::GetRaceSeedSource() const
{
    return zarn::event::SeedSourceOrClock(m_RaceSeeds.load());
}

boost::shared_ptr<zarn::event::IRaceView> Application::GetRaceView() const
{
    return GetRaceLayer();
}

Application::LayerPointer Application::CreateScreen(int screenId) const
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    return factory ? LayerPointer(factory->CreateLayoutLayer(screenId)) : LayerPointer();
}

componentsold::component_ptr<zarn::car::CarDescriptionComponent> Application::GetQuickRaceCar() const
{
    return m_QuickRaceEventsDescription ? m_QuickRaceEventsDescription->GetSelectedCar()
                                        : componentsold::component_ptr<zarn::car::CarDescriptionComponent>();
}

Application::LayerPointer Application::GetGameInterfaceLayer() const
{
    return m_GameUILayer;
}

void Application::SetRaceLayer(const boost::shared_ptr<zarn::layers::RaceLayer>& layer)
{
    boost::shared_ptr<zarn::layers::RaceLayer> previous;
    {
        ThreadLockGuard guard(m_RaceLayerLock);
        previous = m_RaceLayer;
        m_RaceLayer = layer;
    }
    // The previous layer goes outside the lock: its destructor may ask for
    // the race layer again.
}

const zarn::gamedata::GameDescriptionComponent::RaceList& Application::GetRaceDescriptionComponents()
{
    static const zarn::gamedata::GameDescriptionComponent::RaceList none;
    if (!m_GameDescription)
        return none;
    return m_GameDescription->GetRaceDescriptions(zarn::gamedata::CareerType::Both);
}

}  // namespace app
}  // namespace qx

namespace zarn {
namespace event {

// The process's application is the host of the races it loads itself.
EventLoaderTask::EventLoaderTask(const RacePointer& race)
    : EventLoaderTask(*qx::app::Application::GetApplication(), race)
{
}

}  // namespace event
}  // namespace zarn
