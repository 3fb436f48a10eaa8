/*
 * Runs the main-menu backdrop: the camera paths, the swaying cars and the choice of the first
 * screen. The constructor takes the scene, cameras and cars from the loader task and settles the
 * return target; the first event or update on the game thread then makes the layer a listener of
 * the screen factory. From there OnEvent turns screen changes into camera paths and sway presets,
 * OnUpdate advances them and pushes the first screen, and OnDraw renders the result. m_Frozen and
 * m_MenuReady gate all three while a notice or prompt is up, and g_MenuVisited carries over from
 * one menu layer to the next.
 */
#include "zarn/mainmenu/MainMenuLayer.h"

#include "microedition/m3g/renderer/Renderer.h"
#include <boost/make_shared.hpp>

#include "qx/EngineClock.h"
#include "qx/Event.h"
#include "qx/log/Guard.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "general/components/ComponentUpdateManager.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/cameras/FreelookCameraController.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "general/animation/AnimPlayer3D.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/pelio/PELIO.h"
#include "zarn/Application.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/mainmenu/MainMenuLoaderTask.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/save/SaveGame.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/ui/DialogOptions.h"
#include "qx/LayerStack.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace mainmenu {

namespace cs = qx::componentsold;

namespace {

qx::log::LogBuffer g_Warn("MainMenu/Layer/warn", &qx::log::warn, true, false);
// Names each camera path the menu plays.
qx::log::LogBuffer g_Info("MainMenu/Layer/info", &qx::log::info, true, false);

constexpr int kTiersPerCareer = 4;
// The two careers' maps lie next to each other: screens 8 to 11 for the cops and 12 to 15 for the
// racers. Code below turns a tier into a screen by adding it to the first one, so the ids of a
// career must stay contiguous and in tier order.
constexpr int32_t kFirstCopEventMap = 8;
constexpr int32_t kFirstRacerEventMap = kFirstCopEventMap + kTiersPerCareer;
constexpr int32_t kLastCopEventMap = kFirstRacerEventMap - 1;

static_assert(kFirstRacerEventMap + kTiersPerCareer - 1 == ui::kLastEventMapScreen,
              "the racers' last tier is the last event map");

// Taps closer together than this count towards the intro skip; a pause
// longer than the reset time starts the count again.
constexpr int kTapWindowMilliseconds = 349;
constexpr int kTapResetMilliseconds = 1000;
// OnUpdate adds to the tap timer only while it is at or below this value, so a menu left alone for
// hours cannot overflow it. At 9999 a 16 ms frame brings it to 10015, where it stays until the
// next tap sets it to 0.
constexpr int kTapTimerIdle = 9999;
// The count rests at 1 and must exceed this, so it takes three quick taps: the first only restarts
// the timer, the second makes the count 2 and the third makes it 3.
constexpr int kTapsToSkip = 2;

constexpr int32_t kPointerPressEventId = 1;
// A screen's state once it is fully on screen.
constexpr int32_t kScreenOnState = 2;
constexpr int32_t kLayerInsertEventId = 9;
// The friends-comparison screens a main-menu change zooms out to.
constexpr int32_t kFirstFriendsScreen = 62;
// Doubles as the screen that the return target block pushes for a friends comparison whose event
// was not started from the wall.
constexpr int32_t kLastZoomFriendsScreen = 64;
constexpr int32_t kFriendsResultScreen = 65;
// The crossfades to and from the free-look camera, in seconds.
constexpr float kFreelookFadeSeconds = 1.0f;

const wchar_t kContinueCopEvent[] = L"UI_CONTINUE_PREVIOUS_EVENT_COP";
const wchar_t kContinueRacerEvent[] = L"UI_CONTINUE_PREVIOUS_EVENT_RACER";

const wchar_t kMainMenuLoop[] = L"CAMERA_MAINMENU_LOOP";
const wchar_t kCareerSelectLoop[] = L"CAMERA_MAINMENU_CAREERSELECT_LOOP";
const wchar_t kMainMenuToCareerSelect[] = L"CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT";
const wchar_t kMainMenuToCareerSelectZoom[] = L"CAMERA_MAINMENU_TRANSITION_MAINMENU_TO_CAREERSELECT_ZOOM";
const wchar_t kCareerSelectToMainMenu[] = L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU";
const wchar_t kCareerSelectToMainMenuZoom[] = L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_MAINMENU_ZOOM";
const wchar_t kCareerSelectToCop[] = L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_COP";
const wchar_t kCareerSelectToRacer[] = L"CAMERA_MAINMENU_TRANSITION_CAREERSELECT_TO_RACER";
const wchar_t kCopToCareerSelect[] = L"CAMERA_MAINMENU_TRANSITION_COP_TO_CAREERSELECT";
const wchar_t kRacerToCareerSelect[] = L"CAMERA_MAINMENU_TRANSITION_RACER_TO_CAREERSELECT";
const wchar_t kCopToCarSelect[] = L"CAMERA_MAINMENU_TRANSITION_COP_TO_CARSELECT";
const wchar_t kRacerToCarSelect[] = L"CAMERA_MAINMENU_TRANSITION_RACER_TO_CARSELECT";
const wchar_t kCarSelectToCop[] = L"CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_COP";
const wchar_t kCarSelectToRacer[] = L"CAMERA_MAINMENU_TRANSITION_CARSELECT_TO_RACER";

// Services may be left empty, and an empty question counts as a no. That has consequences: without
// isTutorialComplete the menu lands on career select, and without isMenuVisited the return target
// block does not run.
bool Ask(const boost::function<bool()>& hook)
{
    return hook && hook();
}

void Do(const boost::function<void()>& hook)
{
    if (hook)
        hook();
}

bool IsCopEventMap(int32_t screen)
{
    return screen >= kFirstCopEventMap && screen <= kLastCopEventMap;
}

bool IsRacerEventMap(int32_t screen)
{
    return screen >= kFirstRacerEventMap && screen <= ui::kLastEventMapScreen;
}

// Whether a menu layer has run its first update in this run of the game.
bool g_MenuVisited = false;

// False, with a log line, when there is no layer or no stack.
bool PushLayer(const boost::shared_ptr<qx::Layer>& layer)
{
    qx::app::Application* application = qx::app::Application::GetApplication();
    qx::LayerStack* stack = application ? application->GetLayerStack() : nullptr;
    if (!stack) {
        QX_LOG(g_Warn) << "the main menu has no layer stack to push a layer on\n";
        return false;
    }
    // Fails without a log line of its own; the callers that build a screen or dialog log what
    // could not be shown.
    if (!layer)
        return false;
    stack->Push(layer);
    return true;
}

const char* CameraPlayName(MainMenuLayer::CameraPlay play)
{
    switch (play) {
    case MainMenuLayer::kStart:
        return "start";
    case MainMenuLayer::kLoop:
        return "loop";
    default:
        return "snap to";
    }
}

}  // namespace

MainMenuLayer::Services MainMenuLayer::GetApplicationServices()
{
    Services services;
    services.factory = ui::LayoutLayerFactory::GetInstance();
    services.isMenuVisited = [] { return g_MenuVisited; };
    services.setMenuVisited = [] { g_MenuVisited = true; };
    services.pushLayer = [](const boost::shared_ptr<qx::Layer>& layer) { PushLayer(layer); };
    services.startMenuMusic = [] {
        if (sound::SoundManager* sounds = sound::SoundManager::GetSoundManager())
            sounds->StartMusic(L"music/music/main_menu", false);
    };
    services.roadSpeed = [] { return debug::Tweaks::GetInstance()->m_MainMenuRoadSpeed; };
    services.updateServices = [] { qx::pelio::PELIO::GetPELIO().Update(); };
    qx::app::Application* application = qx::app::Application::GetApplication();
    // The hooks set so far look up what they need when they are called. Those below keep the
    // application's raw pointer, so they are left empty when there is none, and the application
    // must still exist whenever one of them runs.
    if (!application)
        return services;
    services.registerDeviceToken = [application] {
        const std::string& token = qx::Platform::GetPlatform().GetDeviceToken();
        if (token.empty())
            return;
        // Without options the locale is passed on as undefined, so the token is still registered.
        const int language = application->GetOptions() ? application->GetOptions()->m_Locale.GetValue()
                                                       : ui::LocaleUtilities::kUndefined;
        // RegisterDeviceToken takes a pointer to a mutable string, while the platform hands out a
        // const reference, so the call gets a copy.
        std::string copy = token;
        qx::pelio::PELIO::GetPELIO().RegisterDeviceToken(&copy, ui::LocaleUtilities::GetLocaleCode(language));
    };
    services.isQuickRaceUnderWay = [application] {
        const auto events = application->GetQuickRaceEventsDescription();
        return events && events->GetSelectedRace();
    };
    const boost::shared_ptr<gamedata::ProgressionManager> progression = application->GetProgressionManager();
    // Without a progression manager both this look-up and the progression hooks further down stay
    // empty.
    if (progression)
        services.cars.lookUp = MainMenuCars::MakeCarLookUp(progression, application->GetGameDescription().get());
    services.hasTwoPlayerFlow = [application] { return application->HasTwoPlayerSession(); };
    services.isTwoPlayerConnected = [application] {
        return application->GetMultiplayer() && application->GetMultiplayer()->IsConnected();
    };
    services.dropTwoPlayerFlow = [application] {
        application->SetMultiplayer(boost::shared_ptr<multiplayer::ZARNMultiplayer>());
    };
    services.isLowStorage = [application] { return application->IsLowStorage(); };
    services.pushScreen = [](int32_t screen) {
        ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
        if (!factory || !PushLayer(factory->CreateLayoutLayer(screen)))
            QX_LOG(g_Warn) << "the main menu cannot show screen " << screen << "\n";
    };
    services.pushLowStorageNotice = [] {
        ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
        if (!factory)
            return;
        // Without a text manager the dialog shows the text's id instead of nothing.
        const qx::TextManager* texts = qx::TextManager::GetInstance();
        const qx::String id = L"STRING_LOWMEMORYSAVE";
        // The update callback answers with EternalWait, and OnEvent ignores the dialog-closed
        // event once m_LowStorage is set, so the menu stays frozen behind this notice.
        auto options = boost::make_shared<ui::DialogOptions>(texts ? texts->GetString(id) : id, false);
        options->updateCallback = [](const qx::Timestep&) { return EternalWait(); };
        if (!PushLayer(factory->CreateDialog(options)))
            QX_LOG(g_Warn) << "the main menu cannot show the low-storage notice\n";
    };
    services.disableSaving = [application] {
        if (application->GetSaveGame())
            application->GetSaveGame()->SetSavingDisabled(true);
    };
    if (progression) {
        AddProgressionServices(
            services, progression, [application] { return application->GetGameDescription().get(); },
            [application] {
                if (application->GetSaveGame())
                    application->GetSaveGame()->Save(qx::app::Application::kSavePath);
            });
    }
    services.pushContinuePrompt = [](const wchar_t* textId, const boost::function<void()>& confirm,
                                     const boost::function<void()>& decline) {
        ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
        if (!factory)
            return;
        const qx::TextManager* texts = qx::TextManager::GetInstance();
        const qx::String id = textId;
        auto options = boost::make_shared<ui::DialogOptions>(texts ? texts->GetString(id) : id, false);
        // The two answers come from OnUpdate, which binds them to the layer's this pointer; the
        // layer therefore has to outlive the prompt.
        options->confirmCallback = confirm;
        options->declineCallback = decline;
        if (!PushLayer(factory->CreateDialog(options)))
            QX_LOG(g_Warn) << "the main menu cannot show the prompt to continue the last event\n";
    };
    // The friends-comparison screens go back where the menu lands: to the
    // wall when the event just played was started from it.
    services.setFriendsReturnScreen = [application](int32_t screen) { application->SetDuelnetReturnScreen(screen); };
    services.isEventFromFriends = [application] { return application->IsRaceStartedFromWall(); };
    services.cars.clearCache = [application] { application->ClearM3GCache(); };
    services.cars.lockstep = &qx::EngineClock::IsLockstep;
    services.carCache = [application] { return &application->GetObjectCache(); };
    return services;
}

// Takes the progression, the game description's getter and the save step as arguments, so these
// hooks do not depend on the application object. The hooks share ownership of the progression and
// ask the getter for the description on each call.
void MainMenuLayer::AddProgressionServices(Services& services,
                                           const boost::shared_ptr<gamedata::ProgressionManager>& progression,
                                           const boost::function<gamedata::GameDescriptionComponent*()>& game,
                                           const boost::function<void()>& save)
{
    if (!progression)
        return;
    services.isTutorialComplete = [progression] { return progression->IsTutorialComplete(); };
    services.selectedCareer = [progression] { return static_cast<int>(progression->GetSelectedCareer()); };
    services.selectedTierIndex = [progression] {
        return progression->GetTierIndexInCareer(progression->GetSelectedTierID(progression->GetSelectedCareer()));
    };
    // Finds the race behind the selected event id; empty when there is no description. Both hooks
    // below use it, so the prompt's wording and the career that is then selected come from the
    // same race.
    const auto unfinished = [progression, game]() {
        gamedata::GameDescriptionComponent* description = game ? game() : nullptr;
        return description ? description->GetRaceDescription(progression->GetSelectedEventID())
                           : gamedata::GameDescriptionComponent::RacePtr();
    };
    services.hasUnfinishedEvent = [progression] { return progression->HasUnfinishedEvent(); };
    services.unfinishedEventCareer = [unfinished] {
        const auto race = unfinished();
        // 0 stands for a race that was not found. OnUpdate shows the racer prompt for anything but
        // the cop career, which agrees with selectUnfinishedEvent falling back to the racer
        // career.
        return race ? (race->IsCopEvent() ? gamedata::CareerType::Cop : gamedata::CareerType::Racer) : 0;
    };
    services.selectUnfinishedEvent = [progression, unfinished] {
        const auto race = unfinished();
        if (!race) {
            progression->SetSelectedCareer(gamedata::CareerType::Racer);
            return;
        }
        const auto career = race->IsCopEvent() ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
        progression->SetSelectedCareer(career);
        // The tier is stored for the race's own career. A race without a tier description leaves
        // the tier selected earlier, and the event map is then chosen from that one.
        if (race->GetTierDescription())
            progression->SetSelectedTierID(race->GetTierDescription()->m_TierID, career);
    };
    services.forgetUnfinishedEvent = [progression, save] {
        // The flag is cleared before saving, so that the save holds the cleared flag.
        progression->SetHasUnfinishedEvent(false);
        if (save)
            save();
    };
}

// Gathers the scene and builds the cars, then settles where the menu opens. It pushes no screens
// and does not touch the factory's listeners; both wait for the game thread. A null task gives a
// layer without scene or cameras, in which the later methods check their pointers and OnDraw
// returns at once.
MainMenuLayer::MainMenuLayer(const MainMenuLoaderTask* task, int returnTarget, const Services& services)
    : qx::Layer("Layer"), m_Services(services), m_ReturnTarget(returnTarget)
{
    // Works on a copy: hooks the caller supplied are kept, and the gaps are filled from the
    // layer's own services and the task.
    MainMenuCars::Services cars = m_Services.cars;
    if (!cars.roadSpeed)
        cars.roadSpeed = m_Services.roadSpeed;
    if (task) {
        m_CutscenePlayer = task->GetCutscenePlayer();
        m_Scene = task->GetScene();
        m_Cameras = task->GetCameraManager();
        m_Updates = task->GetUpdateManager();
        cars.scene = m_Scene;
        cars.updates = m_Updates.get();
        m_Freelook = task->GetFreelookCamera();
        cars.freelook = m_Freelook;
    }
    // Has to follow the task block, since the maker is handed m_Cameras as it stands now; earlier
    // it would get an empty pointer.
    if (!cars.makeTask && m_Services.carCache)
        cars.makeTask = MainMenuCars::MakeCarTaskMaker(m_Services.carCache, m_Cameras);
    if (!cars.post && m_Services.factory) {
        ui::LayoutLayerFactory* factory = m_Services.factory;
        // Captures the factory and not the layer, so posting a loaded event needs nothing from
        // this object.
        cars.post = [factory](const qx::Event& event) { factory->PostEvent(event); };
    }
    m_Cars.reset(new MainMenuCars(cars));
    if (task) {
        m_Cars->SetRoads(task->GetRoads());
        m_Cars->SetCopCar(task->GetCopCar(), task->GetCopCarLocator());
        m_Cars->SetRacerCar(task->GetRacerCar(), task->GetRacerCarLocator());
    }
    m_FadeLayer = boost::make_shared<layers::FadeLayer>();
    m_Background.SetDepthClearEnable(true);
    m_Background.SetColorClearEnable(false);

    // Tests the target as requested, before the overrides below. The loop may therefore already be
    // playing when a two-player session or a quick race changes the target; the return target
    // block then starts another path.
    if (m_ReturnTarget == ui::kReturnToMainMenu)
        InternalLoop(kMainMenuLoop);
    // Later checks win over earlier ones. A two-player session beats a quick race, both beat the
    // requested target, and an unfinished tutorial beats them all. For example, a request for the
    // main menu with a quick race selected opens the quick-race screen, but career select while
    // the tutorial is incomplete.
    if (Ask(m_Services.hasTwoPlayerFlow))
        m_ReturnTarget = ui::kReturnToMultiplayer;
    else if (Ask(m_Services.isQuickRaceUnderWay))
        m_ReturnTarget = ui::kReturnToQuickRace;
    if (!InternalTutorialComplete()) {
        m_ReturnTarget = ui::kReturnToCareerSelect;
    } else if (m_ReturnTarget == ui::kReturnToFriendsComparison) {
        // Snapping puts the camera at the end of the path without playing it, on the side of the
        // selected career. The return target block only pushes a screen for this target and starts
        // no path, so the camera must already be in place.
        InternalSnap(InternalSelectedCareer() == gamedata::CareerType::Cop ? kCareerSelectToCop
                                                                           : kCareerSelectToRacer);
    }
    m_DrawCutsceneNode = true;
}

void MainMenuLayer::InternalRegister()
{
    // The layer is made on the loader's worker while the game thread still
    // serves the loading screen through the factory: it takes the factory
    // over once it runs on the game thread (inserted or first updated).
    if (m_Registered)
        return;
    m_Registered = true;
    if (ui::LayoutLayerFactory* factory = m_Services.factory) {
        // The old listeners are dropped before this layer is added; the other way round it would
        // remove itself.
        factory->ClearEventListeners();
        factory->AddEventListener(this);
        factory->SetUICamera(m_CutscenePlayer);
    }
}

MainMenuLayer::~MainMenuLayer()
{
    // A layer that never registered did not take the factory over, so it leaves the current
    // listeners and interface camera alone.
    ui::LayoutLayerFactory* factory = m_Registered ? m_Services.factory : nullptr;
    if (factory) {
        factory->RemoveEventListener(this);
        factory->SetUICamera(boost::shared_ptr<rendering::CutscenePlayer>());
    }
}

bool MainMenuLayer::InternalTutorialComplete() const
{
    return Ask(m_Services.isTutorialComplete);
}

int MainMenuLayer::InternalSelectedCareer() const
{
    return m_Services.selectedCareer ? m_Services.selectedCareer() : gamedata::CareerType::Cop;
}

bool MainMenuLayer::InternalCutscenePlaying() const
{
    return m_CutscenePlayer && m_CutscenePlayer->GetAnimationTimeRemaining() > 0.0f;
}

void MainMenuLayer::InternalLogCamera(CameraPlay play, const wchar_t* path)
{
    // Recorded even without a cutscene player, so the list shows which paths were asked for, not
    // which were played.
    m_CameraCommands.push_back({play, path});
    QX_LOG(g_Info) << "main menu camera: " << CameraPlayName(play) << " " << qx::String(path) << "\n";
}

void MainMenuLayer::InternalStart(const wchar_t* path)
{
    InternalLogCamera(kStart, path);
    if (m_CutscenePlayer)
        m_CutscenePlayer->StartCutscene(path);
    m_DrawCutsceneNode = true;
}

void MainMenuLayer::InternalLoop(const wchar_t* path)
{
    InternalLogCamera(kLoop, path);
    if (m_CutscenePlayer)
        m_CutscenePlayer->StartLoopingCutscene(path);
    m_DrawCutsceneNode = true;
}

// Unlike InternalStart and InternalLoop, this leaves m_DrawCutsceneNode as it was; a caller that
// needs the node drawn sets the flag itself.
void MainMenuLayer::InternalSnap(const wchar_t* path)
{
    InternalLogCamera(kSnap, path);
    if (m_CutscenePlayer)
        m_CutscenePlayer->SnapCutsceneToEnd(path);
}

// Advances one frame: taps, camera paths, cars, scene updates and the fade, then the first screen,
// a waiting path and the composite camera, and last the checks that can freeze the menu. The
// update services run before the frozen test, so they keep going behind a notice; everything after
// it stands still.
bool MainMenuLayer::OnUpdate(const qx::Timestep& step)
{
    InternalRegister();
    Do(m_Services.updateServices);
    if (m_Frozen)
        return false;
    const int dt = step.GetMilliseconds();

    // A pause of more than a second puts the count back to 1. A tap after 350 to 1000 ms neither
    // counts nor resets; OnEvent merely restarts the timer, so two quick taps, half a second's
    // pause and two more quick taps still reach 3.
    if (m_TapTimer <= kTapTimerIdle) {
        m_TapTimer += dt;
        if (m_TapTimer > kTapResetMilliseconds)
            m_TapCount = 1;
    }
    if (m_TapTimer <= kTapResetMilliseconds && m_TapCount > kTapsToSkip) {
        // m_IntroSkipped lets the skip happen once. The animation is stopped first and then
        // reported as finished, and the count returns to 1 whether or not anything was skipped, so
        // the same taps do not trigger again on the next frame.
        if (!m_IntroSkipped && m_CutscenePlayer) {
            if (m_CutscenePlayer->GetAnimPlayer())
                m_CutscenePlayer->GetAnimPlayer()->SetAnimating(false);
            m_CutscenePlayer->OnFinished();
            m_IntroSkipped = true;
        }
        m_TapCount = 1;
    }

    if (m_CutscenePlayer)
        m_CutscenePlayer->Update(step);
    if (m_Cameras)
        m_Cameras->UpdateControllers(step);
    m_Cars->Update(dt);
    if (m_Updates) {
        m_Updates->FixedUpdate(step);
        m_Updates->FrameUpdate(step);
    }
    m_FadeLayer->OnUpdate(step);

    // The visited flag is set at the end of this method, so in the first menu of a run this block
    // waits for the second unfrozen update. That gap lets the continue prompt appear first and
    // change m_ReturnTarget. For example, choosing to continue freezes update 1, and the update
    // after the dialog closes pushes the event map. Later menus in the same run find the flag set
    // and come here on their first update.
    if (Ask(m_Services.isMenuVisited) && !m_FirstUpdateDone) {
        m_FirstUpdateDone = true;
        Do(m_Services.registerDeviceToken);
        InternalReturnTargetBlock();
    }

    // Plays the second half of a two-part camera move once the first has run out. The path is
    // copied because the member is cleared before the string is used.
    if (!InternalCutscenePlaying() && !m_PendingCutscene.empty()) {
        const std::wstring pending = m_PendingCutscene;
        m_PendingCutscene.clear();
        InternalStart(pending.c_str());
    }
    if (m_Cameras)
        m_Cameras->UpdateCompositeCamera(step);

    // Low storage takes precedence over the continue prompt. Setting m_Frozen ends the updates
    // after this one, so the notice is pushed once, and m_LowStorage keeps OnEvent from thawing
    // the menu.
    if (Ask(m_Services.isLowStorage)) {
        m_LowStorage = true;
        Do(m_Services.pushLowStorageNotice);
        Do(m_Services.disableSaving);
        m_Frozen = true;
        m_MenuReady = false;
    } else if (Ask(m_Services.hasUnfinishedEvent) && InternalTutorialComplete() && !Ask(m_Services.isMenuVisited)) {
        // Reached only in the first menu of a run, because the visited flag is set just below. Two
        // flags are lowered on purpose: closing the dialog clears m_Frozen, so updates resume,
        // while m_MenuReady stays false until the player declines or an event map is fully on
        // screen. Until then OnDraw only clears.
        const int career = m_Services.unfinishedEventCareer ? m_Services.unfinishedEventCareer() : 0;
        if (m_Services.pushContinuePrompt)
            m_Services.pushContinuePrompt(career == gamedata::CareerType::Cop ? kContinueCopEvent
                                                                                : kContinueRacerEvent,
                                          [this] { ContinuePreviousEvent(); }, [this] { ContinueToMenu(); });
        m_Frozen = true;
        m_MenuReady = false;
    }
    Do(m_Services.setMenuVisited);
    return false;
}

// Leaves m_MenuReady false. OnEvent raises it when the event map pushed by the return target block
// reports that it is fully on, so the backdrop stays hidden until then.
void MainMenuLayer::ContinuePreviousEvent()
{
    // Backing out of the event map leads to career select, then the menu.
    if (ui::LayoutLayerFactory* factory = m_Services.factory) {
        factory->ChangedToScreen(ui::kMainMenuScreen);
        factory->ChangedToScreen(ui::kCareerSelectScreen);
    }
    // Must run before the return target block, which reads the selected career and tier to pick
    // the camera path and the map.
    Do(m_Services.selectUnfinishedEvent);
    // The return target block, still to run, pushes the event map.
    m_ReturnTarget = ui::kReturnToEventMap;
}

// m_ReturnTarget keeps the constructor's choice, so the menu opens as if there had been no prompt.
// Updates still wait for the dialog-closed event to clear m_Frozen.
void MainMenuLayer::ContinueToMenu()
{
    Do(m_Services.forgetUnfinishedEvent);
    m_MenuReady = true;
}

// Pushes the screen the menu opens on and sets camera and sway to match. OnUpdate calls it once
// per layer, guarded by m_FirstUpdateDone.
void MainMenuLayer::InternalReturnTargetBlock()
{
    const auto push = [this](int32_t screen) {
        if (m_Services.pushScreen)
            m_Services.pushScreen(screen);
    };
    const int career = InternalSelectedCareer();
    switch (m_ReturnTarget) {
    case ui::kReturnToMainMenu:
        // No path is started here: this target can only come from the constructor's argument, and
        // the constructor has already started the main-menu loop for it.
        push(ui::kMainMenuScreen);
        m_Cars->SetWobble(MainMenuCars::kMenuWobble);
        break;
    case ui::kReturnToCareerSelect:
        InternalStart(kCareerSelectToCop);
        push(ui::kCareerSelectScreen);
        m_Cars->SetWobble(MainMenuCars::kMenuWobble);
        break;
    case ui::kReturnToCopCarSelect:
        InternalStart(kCopToCarSelect);
        push(ui::kCarSelectCopScreen);
        m_Cars->SetWobble(MainMenuCars::kCarSelectWobble);
        break;
    case ui::kReturnToRacerCarSelect:
        InternalStart(kRacerToCarSelect);
        push(ui::kCarSelectRacerScreen);
        m_Cars->SetWobble(MainMenuCars::kCarSelectWobble);
        break;
    case ui::kReturnToMultiplayer:
        InternalStart(kMainMenuToCareerSelect);
        if (Ask(m_Services.hasTwoPlayerFlow) && Ask(m_Services.isTwoPlayerConnected)) {
            push(ui::kMultiplayerHostScreen);
        } else {
            // A session whose connection is gone is dropped before the multiplayer screen opens,
            // so that screen starts without it.
            Do(m_Services.dropTwoPlayerFlow);
            push(ui::kMultiplayerScreen);
        }
        m_Cars->SetWobble(MainMenuCars::kMenuWobble);
        break;
    case ui::kReturnToQuickRace:
        InternalStart(kMainMenuToCareerSelect);
        push(ui::kQuickRaceScreen);
        m_Cars->SetWobble(MainMenuCars::kMenuWobble);
        break;
    case ui::kReturnToEventMap: {
        if (career == gamedata::CareerType::Cop)
            InternalStart(kCareerSelectToCop);
        else if (career == gamedata::CareerType::Racer)
            InternalStart(kCareerSelectToRacer);
        // Without the hook the first tier is used. Tier 2 of the racers, counted from 0, gives
        // screen 14.
        const int tier = m_Services.selectedTierIndex ? m_Services.selectedTierIndex() : 0;
        push(GetEventSelectScreen(tier, static_cast<gamedata::CareerType::CareerType>(career)));
        break;
    }
    case ui::kReturnToFriendsComparison:
        if (m_Services.setFriendsReturnScreen)
            m_Services.setFriendsReturnScreen(ui::kMainMenuScreen);
        push(Ask(m_Services.isEventFromFriends) ? kFriendsResultScreen : kLastZoomFriendsScreen);
        break;
    default:
        break;
    }
}

bool MainMenuLayer::OnEvent(const qx::Event& event)
{
    InternalRegister();
    const int32_t id = event.GetEventId();
    // While the menu is held, events are looked at only for what may release it and are otherwise
    // dropped: they reach neither the cameras nor the cars, and taps do not count. The event that
    // lifts the hold is itself not handled any further.
    if (m_Frozen || !m_MenuReady) {
        // The low-storage notice never closes: nothing unfreezes the menu.
        if (id == ui::kDialogClosedEventId && !m_LowStorage)
            m_Frozen = false;
        if (id == ui::kScreenStateEventId && !m_LowStorage) {
            const auto& state = static_cast<const ui::ScreenStateChangedEvent&>(event);
            const int32_t screen = state.GetScreen();
            if ((IsCopEventMap(screen) || IsRacerEventMap(screen)) && state.GetState() == kScreenOnState)
                m_MenuReady = true;
        }
        return false;
    }
    if (m_Cameras)
        m_Cameras->OnEvent(event);
    // The fade layer goes on the stack before its fade starts. The insert event is not consumed:
    // the switch below has no case for it and returns false.
    if (id == kLayerInsertEventId) {
        if (m_Services.pushLayer)
            m_Services.pushLayer(m_FadeLayer);
        m_FadeLayer->FadeIn();
        Do(m_Services.startMenuMusic);
    }
    if (id == kPointerPressEventId) {
        // The timer still holds the time since the previous tap, so it must be compared before it
        // is set to 0. A tap 200 ms after the last one counts, one after 400 ms does not.
        if (m_TapTimer <= kTapWindowMilliseconds)
            ++m_TapCount;
        m_TapTimer = 0;
    }
    // The casts are unchecked and rely on the id alone, so an event posted under one of these ids
    // must be of the matching class.
    switch (id) {
    case ui::kTransitionToMainMenuEventId:
        return OnTransitionMainMenuEvent();
    case ui::kTransitionToCareerEventId:
        return OnTransitionCareerEvent();
    case ui::kScreenTransitionEventId: {
        const auto& transition = static_cast<const ui::ScreenTransitionEvent&>(event);
        return OnScreenTransitionEvent(transition.GetFromScreen(), transition.GetToScreen());
    }
    case ui::kChangedCareerItemEventId:
        return OnChangedCareerItemEvent(static_cast<const ui::ChangedCareerItemEvent&>(event).GetNewCareer());
    case ui::kPlayerCopCarChangedEventId:
    case ui::kPlayerRacerCarChangedEventId:
    case ui::kRacerCarColourChangedEventId:
        return m_Cars->OnEvent(event);
    case ui::kTransitionToFreelookEventId:
        return OnTransitionToFreelookEvent();
    case ui::kTransitionFromFreelookEventId:
        return OnTransitionFromFreelookEvent();
    case ui::kTransitionToCarSelectEventId:
        return OnTransitionToCarSelectEvent();
    case ui::kTransitionFromCarSelectEventId:
        return OnTransitionFromCarSelectEvent();
    default:
        return false;
    }
}

// Picks camera paths in two passes, first by the screen being left, then mostly by the screen
// being entered. Both can fire in one call: from the main menu to the cops' car select, the first
// starts the career-select path and the second at once starts the one to car select. Pairs that
// match neither pass leave the camera alone.
bool MainMenuLayer::OnScreenTransitionEvent(int32_t from, int32_t to)
{
    m_LastTransitionFrom = from;
    m_LastTransitionTo = to;
    const bool cop = InternalSelectedCareer() == gamedata::CareerType::Cop;
    if (from == ui::kMainMenuScreen) {
        if (to == ui::kCareerSelectScreen) {
            InternalStart(kMainMenuToCareerSelectZoom);
        } else if (to >= kFirstFriendsScreen && to <= kLastZoomFriendsScreen) {
            InternalStart(kMainMenuToCareerSelectZoom);
            // There is no single path from the main menu to a career's side, so the move is joined
            // from two; OnUpdate starts this one when the zoom has ended.
            m_PendingCutscene = cop ? kCareerSelectToCop : kCareerSelectToRacer;
        } else {
            InternalStart(kMainMenuToCareerSelect);
            if (to == ui::kCareerSelectCopScreen)
                m_PendingCutscene = kCareerSelectToCop;
        }
    } else if ((from == ui::kCarSelectCopScreen || from == ui::kCarSelectRacerScreen) &&
               to == kFriendsResultScreen) {
        // The side is chosen by the selected career, not by which car-select screen is being left.
        InternalStart(cop ? kCarSelectToCop : kCarSelectToRacer);
    }

    if (IsCopEventMap(to)) {
        if (from == ui::kCarSelectCopScreen)
            InternalStart(kCarSelectToCop);
        else if (from == ui::kCareerSelectScreen)
            InternalStart(kCareerSelectToCop);
    } else if (IsRacerEventMap(to)) {
        if (from == ui::kCarSelectRacerScreen)
            InternalStart(kCarSelectToRacer);
        else if (from == ui::kCareerSelectScreen)
            InternalStart(kCareerSelectToRacer);
    } else if (to == ui::kMainMenuScreen) {
        if (from == ui::kCareerSelectScreen) {
            InternalStart(kCareerSelectToMainMenuZoom);
        } else if (from == ui::kCareerSelectCopScreen) {
            // The reverse of the two-part move above: back to career select first, then on to the
            // main menu.
            InternalStart(kCopToCareerSelect);
            m_PendingCutscene = kCareerSelectToMainMenu;
        } else {
            InternalStart(kCareerSelectToMainMenu);
        }
    } else if (to == ui::kCareerSelectScreen) {
        if (IsCopEventMap(from))
            InternalStart(kCopToCareerSelect);
        else if (IsRacerEventMap(from))
            InternalStart(kRacerToCareerSelect);
    } else if (to == ui::kCarSelectCopScreen) {
        // Free look switched the cutscene node off, and no path starts here to switch it on again,
        // so the flag is set directly.
        if (from == ui::kFreelookScreen)
            m_DrawCutsceneNode = true;
        else
            InternalStart(kCopToCarSelect);
    } else if (to == ui::kCarSelectRacerScreen) {
        if (from != ui::kFreelookScreen && from != ui::kCarColourScreen)
            InternalStart(kRacerToCarSelect);
    }
    return true;
}

bool MainMenuLayer::OnTransitionMainMenuEvent()
{
    InternalLoop(kMainMenuLoop);
    return true;
}

bool MainMenuLayer::OnTransitionCareerEvent()
{
    InternalLoop(kCareerSelectLoop);
    return true;
}

bool MainMenuLayer::OnChangedCareerItemEvent(int32_t career)
{
    // Moving between the careers on the select screen jumps the camera to that side instead of
    // playing the path.
    InternalSnap(career == gamedata::CareerType::Cop ? kCareerSelectToCop : kCareerSelectToRacer);
    m_DrawCutsceneNode = true;
    return true;
}

bool MainMenuLayer::OnTransitionToFreelookEvent()
{
    m_DrawCutsceneNode = false;
    const ui::LayoutLayerFactory* factory = m_Services.factory;
    // Free look circles the car of whichever car-select screen is on the stack, the cops' being
    // asked for first. With neither there, the controller keeps the car it had, and the crossfade
    // still takes place.
    MainMenuCars::ActorPtr car;
    if (factory && factory->ScreenStackContainsScreen(ui::kCarSelectCopScreen))
        car = m_Cars->GetCopCar();
    else if (factory && factory->ScreenStackContainsScreen(ui::kCarSelectRacerScreen))
        car = m_Cars->GetRacerCar();
    if (m_Freelook && car) {
        m_Freelook->SetCarActor(car);
        // Starts from where the cutscene camera stands, so the crossfade begins at the view
        // already on screen.
        if (m_CutscenePlayer && m_CutscenePlayer->GetCameraController())
            m_Freelook->InitiliseFreelook(m_CutscenePlayer->GetCameraController()->position);
    }
    if (m_Cameras && m_Freelook)
        m_Cameras->CrossFadeTo(m_Freelook, kFreelookFadeSeconds, true);
    m_Cars->SetWobble(MainMenuCars::kStillWobble);
    return true;
}

bool MainMenuLayer::OnTransitionFromFreelookEvent()
{
    // The polar crossfade is given free look's current position, or the origin when there is no
    // free-look camera.
    if (m_Cameras && m_CutscenePlayer && m_CutscenePlayer->GetCameraController())
        m_Cameras->CrossFadeToInPolar(m_CutscenePlayer->GetCameraController(), kFreelookFadeSeconds,
                                      m_Freelook ? m_Freelook->position : Vectormath::Aos::Vector3(0.0f));
    m_Cars->SetWobble(MainMenuCars::kMenuWobble);
    return true;
}

bool MainMenuLayer::OnTransitionToCarSelectEvent()
{
    m_Cars->SetWobble(MainMenuCars::kCarSelectWobble);
    return true;
}

bool MainMenuLayer::OnTransitionFromCarSelectEvent()
{
    m_Cars->SetWobble(MainMenuCars::kMenuWobble);
    return true;
}

// Draws the scene through the composite camera, then the cutscene's own node over the same depth
// buffer. Without a renderer, scene, cameras or camera transform it draws nothing and does not
// clear either.
void MainMenuLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (!renderer || !m_Scene || !m_Cameras)
        return;
    const cs::component_ptr<cs::cameras::CameraComponent> camera = m_Cameras->GetCameraComponent();
    cs::Actor* cameraActor = camera ? camera->GetActorPointer() : nullptr;
    cs::transforms::TransformComponent* cameraTransform = cameraActor ? cameraActor->GetTransformComponent() : nullptr;
    if (!cameraTransform)
        return;
    // Runs even while the menu is held, but clears depth only; the constructor turned the colour
    // clear off.
    renderer->Clear(&m_Background);
    if (m_Frozen || !m_MenuReady)
        return;
    const Vectormath::Aos::Matrix4 cameraToWorld = cameraTransform->GetWorldTransform();
    // The camera's world transform maps camera space to world space, so its inverse is the view
    // matrix; SetCamera takes both.
    const Vectormath::Aos::Matrix4 view = Vectormath::Aos::inverse(cameraToWorld);
    cs::m3g::SetCamera(*renderer, camera, camera->GetProjectionTransform(), cameraToWorld, view);
    cs::m3g::Render(*renderer, m_Scene);
    const ::m3g::Node* node =
        m_DrawCutsceneNode && m_CutscenePlayer && m_CutscenePlayer->GetAnimPlayer()
            ? m_CutscenePlayer->GetAnimPlayer()->GetNode().get()
            : nullptr;
    // The node is placed with an identity transform, so it appears in world space as authored. It
    // relies on the camera set above.
    if (node) {
        const ::m3g::Transform identity;
        renderer->Render(node, &identity);
    }
}

void MainMenuLayer::SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation)
{
    qx::Layer::SetOrientation(orientation);
    const cs::component_ptr<cs::cameras::CameraComponent> camera =
        m_Cameras ? m_Cameras->GetCameraComponent() : cs::component_ptr<cs::cameras::CameraComponent>();
    // A height of 0 would divide by zero, so the old ratio is kept then. The casts matter too: 960
    // by 640 gives 1.5, where integer division would give 1.
    if (camera && camera->GetCamera() && GetHeight() > 0)
        camera->GetCamera()->SetAspectRatio(static_cast<float>(GetWidth()) / static_cast<float>(GetHeight()));
}

// Maps a tier counted from 0 and a career to an event map: cop tier 3 gives 11, racer tier 0 gives
// 12. The range check keeps a tier from running into the neighbouring career's maps or past the
// last one; a tier outside 0 to 3, or an unknown career, gives screen 8.
int32_t MainMenuLayer::GetEventSelectScreen(int tier, gamedata::CareerType::CareerType career)
{
    if (tier < 0 || tier >= kTiersPerCareer)
        return kFirstCopEventMap;
    switch (career) {
    case gamedata::CareerType::Cop:
        return kFirstCopEventMap + tier;
    case gamedata::CareerType::Racer:
        return kFirstRacerEventMap + tier;
    default:
        return kFirstCopEventMap;
    }
}

}  // namespace mainmenu
}  // namespace zarn
