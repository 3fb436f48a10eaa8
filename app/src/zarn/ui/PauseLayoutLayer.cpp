/*
 * Runs the in-race pause menu from the moment the race stops until it resumes, restarts or is
 * abandoned. The constructor pauses and mutes, then the set-up calls build buttons and a radial
 * menu from the icons of one stored layout, both following the same tutorial state. Resume and
 * restart go through TransitionAndRemove and finish in OnRemovedTransition, where m_restarting
 * decides whether the race is un-paused. Quit and skip hand the departure to a service and close
 * the screen directly. Race calls go through m_Services, so each is tested before it is used.
 */
#include "zarn/ui/PauseLayoutLayer.h"

#include <vector>

#include <boost/make_shared.hpp>

#include "qx/PointerEvent.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/FadeInPlace.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/ServiceCalls.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const PauseLayoutLayer::kCopTutorialTrack = L"Cop Tutorial Track";
const wchar_t* const PauseLayoutLayer::kRacerTutorialTrack = L"Racer Tutorial Track";
const wchar_t* const PauseLayoutLayer::kInGameCategory = L"sounds/in_game";
const wchar_t* const PauseLayoutLayer::kCinematicCategory = L"sounds/vo_cinematic";
const wchar_t* const PauseLayoutLayer::kRadialButtonLayout = L"UI_RADIAL_BUTTON";

namespace {

const wchar_t kResumeButton[] = L"HLP_PAUSE";
const wchar_t kPlayButton[] = L"BTN_PLAY";
const wchar_t kPlayBack[] = L"BTN_PLAY_BG";
const wchar_t kVignette[] = L"HUD_VIGNETTE";
const wchar_t kMultiplayerPanel[] = L"HUD_PAUSE_MULTIPLAYER";
const wchar_t kPauseTitle[] = L"UI_PAUSED";
const wchar_t kMenuTitle[] = L"UI_RADIAL_MENU";
const wchar_t kOptionsIcon[] = L"ICON_OPTIONS";
const wchar_t kHelpIcon[] = L"ICON_HELP";
const wchar_t kRestartIcon[] = L"ICON_RESTART";
const wchar_t kQuitIcon[] = L"ICON_QUIT";
const wchar_t kBackSound[] = L"ui/generic/back";
const wchar_t kPopupSound[] = L"ui/generic/popup";
const wchar_t kSelectSound[] = L"ui/generic/select";

// The help item: the menu opens on it when the player comes back from help.
constexpr int kHelpItemIndex = 1;

}  // namespace

boost::shared_ptr<qx::layout::Layout> PauseLayoutLayer::FindRadialButtonLayout()
{
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    // Null stands both for a missing layout store and for a missing entry; the two callers test
    // for it and leave out the icon buttons or the menu.
    if (!layouts)
        return boost::shared_ptr<qx::layout::Layout>();
    // Looked up without the store's index operation: a missing layout must
    // not leave an empty one behind.
    const qx::layout::LayoutData::LayoutMap& all = layouts->GetLayouts();
    const auto found = all.find(qx::String(PauseLayoutLayer::kRadialButtonLayout));
    return found != all.end() ? found->second : boost::shared_ptr<qx::layout::Layout>();
}

void PauseLayoutLayer::Register(LayoutLayerFactory& factory, const Services& services)
{
    // The services are captured by value because the factory may call the creator long after the
    // caller's reference is gone.
    factory.RegisterLayoutLayerCreator(kPauseScreen, [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
        return boost::make_shared<PauseLayoutLayer>(screenId, services);
    });
}

PauseLayoutLayer::PauseLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services)
{
    // This already calls into m_Services, so the services have to be set in the initialiser list,
    // before the body runs.
    PauseGame(true);
}

PauseLayoutLayer::~PauseLayoutLayer()
{
    // Gives up this screen's share of the menu. UpdateCurrentScreen may hold another share at this
    // moment, and then the menu lives until its Update returns.
    m_radialMenu.reset();
}

// The race and the sounds ---------------------------------------------------

void PauseLayoutLayer::InternalFade(const wchar_t* category, float volume) const
{
    // Calling an empty boost::function throws, hence the test before the call.
    if (m_Services.m_FadeSoundCategory)
        m_Services.m_FadeSoundCategory(category, volume);
}

// The two directions are not symmetrical: pausing also drops the held driving input and fades both
// sound categories to 0, while un-pausing only releases the race. The volumes are brought back by
// OnRemovedTransition or by the quitting methods. The fades run even when there is no race layer.
void PauseLayoutLayer::PauseGame(bool pause)
{
    if (AskService(m_Services.m_HasRaceLayer) && m_Services.m_SetRacePaused)
        m_Services.m_SetRacePaused(pause);
    if (!pause)
        return;
    if (AskService(m_Services.m_HasRaceLayer))
        RunService(m_Services.m_ResetDrivingInput);
    InternalFade(kInGameCategory, 0.0f);
    InternalFade(kCinematicCategory, 0.0f);
}

bool PauseLayoutLayer::InternalInTutorial() const
{
    // The race layer is asked first, so without one the answer is false and the screen offers the
    // ordinary restart and quit.
    return AskService(m_Services.m_HasRaceLayer) && AskService(m_Services.m_IsInTutorial);
}

bool PauseLayoutLayer::InternalTutorialComplete() const
{
    return AskService(m_Services.m_IsTutorialComplete);
}

// Frame, draw and input -----------------------------------------------------

void PauseLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
    const int32_t state = GetCurrentScreenState();
    // Drawn after the base class so that the menu lies over the layout, and left out while the
    // screen is off or closed.
    if (m_radialMenu && IsEnabled() && state != kScreenOff && state != kScreenClosed)
        m_radialMenu->Draw(graphics);
}

bool PauseLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    if (GetCurrentScreenState() != kScreenActive)
        return true;
    // The order of the tests matters. The menu gets the event only when it is idle on the pause
    // screen, and only an event it refuses can resume. A press outside the menu is refused but
    // does nothing; the release that follows is refused too and resumes the race. Without a menu,
    // only the resume button is left.
    if (m_radialMenu && !m_radialMenu->IsAnimating() && GetCurrentScreen() == kPauseScreen &&
        !m_radialMenu->OnEvent(event) && event.GetEventId() == qx::kPointerReleaseEventId)
        OnResumePressed();
    return true;
}

bool PauseLayoutLayer::OnLayoutUpdate(const qx::Timestep&)
{
    return true;
}

void PauseLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    if (m_radialMenu)
        m_radialMenu->InitTransitionIn();
    if (GetCurrentScreen() == kPauseScreen)
        UpdateTitle(kPauseTitle);
}

void PauseLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
    if (m_radialMenu)
        m_radialMenu->InitTransitionOut();
}

void PauseLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    LayoutLayer::UpdateCurrentScreen(step);
    if (!m_radialMenu)
        return;
    // The menu's action may take the screen down: the menu is held for the
    // call.
    const boost::shared_ptr<RadialMenu> menu = m_radialMenu;
    // The glow is read before the menu's update, so the play button shows the value left by the
    // previous update.
    if (const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout())
        layout->SetColoredEntityAlpha(kPlayButton, menu->GetGlowAlpha());
    // Keep this last: once the menu's action has run, this object may be gone, and no member may
    // be touched after it.
    menu->Update(step);
}

// The three pointer handlers stay empty; the menu and the taps outside it are served from
// OnLayoutEvent.
void PauseLayoutLayer::OnPointerPress(const qx::Event&) {}

void PauseLayoutLayer::OnPointerMove(const qx::Event&) {}

void PauseLayoutLayer::OnPointerRelease(const qx::Event&) {}

// Buttons and the menu --------------------------------------------------------

void PauseLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    // CreateRadialMenu reads the same two answers and branches the same way, so that each menu
    // item has a button on its icon. Change both places together.
    const bool inTutorial = InternalInTutorial();
    const bool tutorialComplete = InternalTutorialComplete();
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (layout)
        AddButton(new LayoutButton(layout, kResumeButton, [this] { return OnResumePressed(); }, kBackSound, true));

    if (const boost::shared_ptr<qx::layout::Layout> icons = FindRadialButtonLayout()) {
        // Adds a button on one icon; an icon missing from the layout costs only its own button and
        // a warning.
        const auto add = [this, &icons](const wchar_t* icon, const LayoutButton::TapCallback& handler,
                                        const wchar_t* sound) {
            const boost::shared_ptr<qx::layout::ImageRegion> region = icons->GetImageRegion(icon);
            if (!region) {
                QX_LOG(g_UIWarn) << "pause: " << kRadialButtonLayout << " has no " << icon << "\n";
                return;
            }
            AddButton(new LayoutButton(region, handler, sound, true));
        };
        add(kOptionsIcon, [this] { return OnOptionsPressed(); }, L"");
        add(kHelpIcon, [this] { return OnHelpPressed(); }, L"");
        // The quit icon serves two purposes. Outside the tutorial, or once it is complete, it asks
        // about quitting; in an unfinished tutorial the same icon asks about skipping. Restart is
        // offered only outside the tutorial.
        if (!inTutorial) {
            add(kRestartIcon, [this] { return OnRestartPressed(); }, kPopupSound);
            add(kQuitIcon, [this] { return OnQuitPressed(); }, kPopupSound);
        } else if (tutorialComplete) {
            add(kQuitIcon, [this] { return OnQuitPressed(); }, kPopupSound);
        } else {
            add(kQuitIcon, [this] { return OnSkipTutorialPressed(); }, kPopupSound);
        }
    }

    const LocalDriver driver =
        AskService(m_Services.m_HasRaceLayer) && m_Services.m_GetLocalDriver ? m_Services.m_GetLocalDriver() : kNoLocalDriver;
    // No race layer or no local driver means no radial menu, since its colour is chosen by the
    // driver's side.
    if (driver != kNoLocalDriver) {
        LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
        if (factory)
            CreateRadialMenu(driver == kCopDriver ? factory->GetCopUIEntityColour() : factory->GetRacerUIEntityColour());
    }
    if (layout)
        layout->SetEntityVisible(kMultiplayerPanel, false);
}

void PauseLayoutLayer::CreateRadialMenu(qx::Color colour)
{
    const boost::shared_ptr<qx::layout::Layout> icons = FindRadialButtonLayout();
    if (!icons) {
        QX_LOG(g_UIWarn) << "pause: no layout " << kRadialButtonLayout << "; no menu\n";
        return;
    }
    const bool inTutorial = InternalInTutorial();
    const bool tutorialComplete = InternalTutorialComplete();
    std::vector<RadialMenuItem> items;
    const auto item = [&items, &icons](const wchar_t* icon, const wchar_t* label) {
        items.push_back(RadialMenuItem(icons->GetImageRegion(icon), label, kSelectSound));
    };
    item(kOptionsIcon, L"UI_OPTIONS");
    // Help has to stay the second item: kHelpItemIndex is 1, counted from Options at 0. The items
    // after it vary, giving four outside the tutorial and three inside.
    item(kHelpIcon, L"UI_HELP");
    if (!inTutorial) {
        item(kRestartIcon, L"UI_RESTART");
        item(kQuitIcon, L"UI_QUIT");
    } else if (tutorialComplete) {
        item(kQuitIcon, L"UI_QUIT");
    } else {
        item(kQuitIcon, L"UI_SKIP_TUTORIAL");
    }
    boost::shared_ptr<qx::TexturePack> pack = GetCurrentTexturePack();
    m_radialMenu = boost::make_shared<RadialMenu>(kMenuTitle, pack, items, colour);
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // Back from help the menu opens on Help; from anywhere else on Options,
    // the item the options screens come back to.
    if (factory && factory->GetLastScreen() == kPauseAboutScreen)
        m_radialMenu->SetCurrentIndex(kHelpItemIndex);
}

// Animations ------------------------------------------------------------------

void PauseLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    // InitializeAnimations starts the fade for these same three entities; keep the two lists
    // alike.
    CreateFadeInPlace(*this, kPauseScreen, {kPlayButton, kPlayBack, kVignette});
}

void PauseLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    InitializeCommonAnimations(true, static_cast<ScreenState>(GetCurrentScreenState()), 0.0f);
    AnimateFadeInPlace(*this, {kPlayButton, kPlayBack, kVignette}, 0.0f);
}

// Resuming ------------------------------------------------------------------

bool PauseLayoutLayer::OnResumePressed()
{
    // Only starts the removal; the race stays paused until OnRemovedTransition runs.
    TransitionAndRemove();
    return true;
}

void PauseLayoutLayer::OnRemovedTransition()
{
    // Pausing made the driving input forget its touches, so with manual acceleration the throttle
    // is posted anew, before the race is released. An empty option service counts as manual.
    if (!AskService(m_Services.m_IsAutoAccelerate) && AskService(m_Services.m_HasRaceLayer))
        RunService(m_Services.m_ManualControlSet);
    // On a restart the race is not un-paused here and the in-game sounds stay faded; the cinematic
    // category returns to 0.5 either way.
    if (!m_restarting) {
        PauseGame(false);
        InternalFade(kInGameCategory, kInGameResumeVolume);
    }
    InternalFade(kCinematicCategory, kCinematicResumeVolume);
}

// Options, help and the dialogs -------------------------------------------------

bool PauseLayoutLayer::OnOptionsPressed()
{
    TransitionToScreen(kPauseOptionsScreen);
    return true;
}

bool PauseLayoutLayer::OnHelpPressed()
{
    TransitionToScreen(kPauseAboutScreen);
    return true;
}

// The confirm handler comes as a member pointer, so the three questions share one dialog set-up
// and differ only in prompt and handler. Without a text manager the dialog still opens, with an
// empty prompt.
void PauseLayoutLayer::InternalAsk(const char* prompt, void (PauseLayoutLayer::*confirm)())
{
    qx::TextManager* texts = qx::TextManager::GetInstance();
    const boost::shared_ptr<DialogOptions> options =
        boost::make_shared<DialogOptions>(texts ? texts->GetString(prompt) : qx::String(), true);
    // The dialog outlives nothing of the screen: the screen stays below it
    // until it closes.
    options->confirmCallback = [this, confirm] { (this->*confirm)(); };
    options->declineCallback = [this] { OnDialogDecline(); };
    TransitionToDialog(options);
}

bool PauseLayoutLayer::OnRestartPressed()
{
    InternalAsk("UI_RESTART_RACE_PROMPT", &PauseLayoutLayer::OnRestartConfirm);
    return true;
}

bool PauseLayoutLayer::OnQuitPressed()
{
    InternalAsk("UI_QUIT_RACE_PROMPT_ALT2", &PauseLayoutLayer::OnQuitConfirm);
    return true;
}

bool PauseLayoutLayer::OnSkipTutorialPressed()
{
    InternalAsk("UI_SKIP_TUTORIAL_PROMPT", &PauseLayoutLayer::OnSkipTutorialConfirmed);
    return true;
}

// Nothing to undo: the questions change no state before they are confirmed.
void PauseLayoutLayer::OnDialogDecline() {}

void PauseLayoutLayer::OnRestartConfirm()
{
    if (!AskService(m_Services.m_HasRaceLayer))
        return;
    RunService(m_Services.m_BeginRestart);
    // Must be set before the removal starts, because OnRemovedTransition reads it to leave the
    // race paused.
    m_restarting = true;
    TransitionAndRemove();
}

void PauseLayoutLayer::InternalLeaveRace()
{
    RunService(m_Services.m_ClearSpecialObjects);
    RunService(m_Services.m_ResetAchievements);
    RunService(m_Services.m_ClearPlayTutorial);
}

void PauseLayoutLayer::OnQuitConfirm()
{
    InternalLeaveRace();
    // The first match wins: with new cars unlocked in a friends race, the player goes to the
    // showroom and not to the comparison. The event map is the fallback when no other answer is
    // true.
    if (AskService(m_Services.m_HasNewCarUnlocks))
        ReturnToShowroom();
    else if (AskService(m_Services.m_IsChoosingCareer))
        DoQuit(kReturnToCareerSelect);
    else if (AskService(m_Services.m_IsFriendsRace))
        DoQuit(kReturnToFriendsComparison);
    else
        DoQuit(kReturnToEventMap);
    if (AskService(m_Services.m_HasRaceLayer))
        RunService(m_Services.m_PostQuitTelemetry);
}

void PauseLayoutLayer::OnSkipTutorialConfirmed()
{
    // The driver is read before the race is left behind.
    const LocalDriver driver =
        AskService(m_Services.m_HasRaceLayer) && m_Services.m_GetLocalDriver ? m_Services.m_GetLocalDriver() : kNoLocalDriver;
    InternalLeaveRace();
    // Marked complete before the save so that the written file includes it. A failed save is only
    // logged and the player still leaves.
    RunService(m_Services.m_SetTutorialComplete);
    if (m_Services.m_SaveGame && !m_Services.m_SaveGame())
        QX_LOG(g_UIWarn) << "pause: the skipped tutorial was not saved; it stays done in memory only\n";
    DoQuit(kReturnToCareerSelect);
    // Any driver other than the cop, including none at all, is recorded with the racer track.
    if (m_Services.m_LogUsage)
        m_Services.m_LogUsage(kTutorialSkippedUsageEvent, kTutorialSkippedValueKind,
                              driver == kCopDriver ? kCopTutorialTrack : kRacerTutorialTrack);
}

// Leaving the race --------------------------------------------------------------

void PauseLayoutLayer::DoQuit(int mode)
{
    // Without a loader service the screen still closes. Only the cinematic volume is restored
    // here; the in-game category stays faded.
    if (m_Services.m_LoadMenus)
        m_Services.m_LoadMenus(mode);
    InternalFade(kCinematicCategory, kCinematicResumeVolume);
    // The race is torn down, never un-paused.
    TransitionToScreenState(kScreenClosed);
}

void PauseLayoutLayer::ReturnToShowroom()
{
    // Same ending as DoQuit with another destination: the departure is requested first, then the
    // cinematic volume is restored and the screen closes.
    RunService(m_Services.m_ReturnToShowroom);
    InternalFade(kCinematicCategory, kCinematicResumeVolume);
    TransitionToScreenState(kScreenClosed);
}

}  // namespace ui
}  // namespace zarn
