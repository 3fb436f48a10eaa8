/*
 * Runs the pause of a two-player race, from stopping the race to starting it again on both devices
 * together. The constructor pauses the race and mutes its sounds, and the insert event then binds
 * the session's callbacks, which replays failures remembered since. Resuming goes through the
 * flow: ReadyUp reports to OnReadyStateChanged, Go starts the clock agreement, and its success
 * removes the screen, whose removal unpauses the race. The same path serves as the barrier at the
 * race start, with no menu shown. A lost peer calls the resume off, while an error or a
 * disconnection leads to a dialog that ends in OnQuitConfirmed. Callbacks given to the flow and
 * the session hold the screen weakly, so one that arrives late does nothing.
 */
#include "zarn/ui/MultiplayerPauseLayoutLayer.h"

#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "multiplayer/Peer.h"
#include "qx/EngineEvents.h"
#include "qx/PointerEvent.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/multiplayer/Opponent.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/FadeInPlace.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/OpponentInfoBox.h"
#include "zarn/ui/PauseLayoutLayer.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const MultiplayerPauseLayoutLayer::kInGameCategory = L"sounds/in_game";
const wchar_t* const MultiplayerPauseLayoutLayer::kCinematicCategory = L"sounds/vo_cinematic";
const wchar_t* const MultiplayerPauseLayoutLayer::kRadialButtonLayout = L"UI_RADIAL_BUTTON";
const wchar_t* const MultiplayerPauseLayoutLayer::kInfoPanelEntity = L"HUD_PAUSE_MULTIPLAYER";

namespace {

using multiplayer::ZARNMultiplayer;
using multiplayer::ZARNState::ZARNState;

const wchar_t kTwoPlayerResumeButton[] = L"HLP_PAUSE";
const wchar_t kTwoPlayerPlayButton[] = L"BTN_PLAY";
const wchar_t kTwoPlayerPlayBack[] = L"BTN_PLAY_BG";
const wchar_t kTwoPlayerVignette[] = L"HUD_VIGNETTE";
const wchar_t kTwoPlayerPauseTitle[] = L"UI_PAUSED";
const wchar_t kTwoPlayerMenuTitle[] = L"UI_RADIAL_MENU";
// These three name image regions of the UI_RADIAL_BUTTON layout. Each is looked up twice, for its
// tap handler and for its menu item, so a rename must suit both.
const wchar_t kTwoPlayerOptionsIcon[] = L"ICON_OPTIONS";
const wchar_t kTwoPlayerQuitIcon[] = L"ICON_QUIT";
const wchar_t kTwoPlayerHelpIcon[] = L"ICON_HELP";
const wchar_t kTwoPlayerBackSound[] = L"ui/generic/back";
const wchar_t kTwoPlayerPopupSound[] = L"ui/generic/popup";
const wchar_t kTwoPlayerSelectSound[] = L"ui/generic/select";
// Text ids for InternalText. MULTI_WAITING is asked for with the opponent's name filled in,
// MULTI_SYNCHRONISING and MULTI_ERROR without it.
const wchar_t kWaitingText[] = L"MULTI_WAITING";
const wchar_t kSynchronisingText[] = L"MULTI_SYNCHRONISING";
const wchar_t kErrorText[] = L"MULTI_ERROR";
const wchar_t kQuitPrompt[] = L"UI_QUIT_RACE_PROMPT_ALT2";

// The info boxes' entities: the name line, the status lights and the
// connection lights (good, then bad).
struct BoxEntities {
    // Filled by position in kHostBox and kClientBox. All five fields have the same type, so a
    // swapped pair still compiles and simply lights the wrong entity.
    const wchar_t* text;
    const wchar_t* statusGood;
    const wchar_t* statusBad;
    const wchar_t* connectionGood;
    const wchar_t* connectionBad;
};
const BoxEntities kHostBox = {L"HOST", L"HOST_STATUS", L"HOST_STATUS_BAD", L"HOST_CONNECTION",
                              L"HOST_CONNECTION_BAD"};
const BoxEntities kClientBox = {L"CLIENT", L"CLIENT_STATUS", L"CLIENT_STATUS_BAD", L"CLIENT_CONNECTION",
                                L"CLIENT_CONNECTION_BAD"};

// The box recolours what it is given, so the layout passed in must be the panel's own copy, as the
// InfoPanel constructor arranges.
boost::shared_ptr<OpponentInfoBox> MakeBox(qx::layout::Layout& layout, const BoxEntities& entities)
{
    return OpponentInfoBox::Create(layout.GetTextEntity(entities.text), layout.GetColoredEntity(entities.statusGood),
                                   layout.GetColoredEntity(entities.statusBad),
                                   layout.GetColoredEntity(entities.connectionGood),
                                   layout.GetColoredEntity(entities.connectionBad));
}


}  // namespace

// The info panel ----------------------------------------------------------------

MultiplayerPauseLayoutLayer::InfoPanel::InfoPanel(const boost::shared_ptr<qx::layout::SubLayout>& subLayout)
{
    // With no sub-layout both boxes stay null, and Update then skips them; the screen works on
    // without the panel.
    if (!subLayout)
        return;
    // The lights are recoloured: on a copy, so other users of the layout
    // keep theirs.
    subLayout->CloneReferencedLayout();
    // Read after the clone, so that the boxes are built on the copy and not on the layout shared
    // with others.
    panelLayout = subLayout->referencedLayout();
    if (!panelLayout)
        return;
    hostInfoBox = MakeBox(*panelLayout, kHostBox);
    clientInfoBox = MakeBox(*panelLayout, kClientBox);
}

MultiplayerPauseLayoutLayer::InfoPanel::~InfoPanel() {}

// Each side is updated on its own. A null opponent leaves its box showing what it showed before.
void MultiplayerPauseLayoutLayer::InfoPanel::Update(const multiplayer::Opponent* host,
                                                    const multiplayer::Opponent* client)
{
    if (hostInfoBox && host)
        hostInfoBox->Update(*host);
    if (clientInfoBox && client)
        clientInfoBox->Update(*client);
}

// Construction ------------------------------------------------------------------

void MultiplayerPauseLayoutLayer::Register(LayoutLayerFactory& factory, const Services& services)
{
    // The lambda keeps its own copy of the services, as the reference passed in may be gone when a
    // screen is made. Creation through make_shared matters too: weak_from_this yields a usable
    // pointer only for a screen owned by a shared_ptr.
    factory.RegisterLayoutLayerCreator(kMultiplayerPauseScreen,
                                       [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
                                           return boost::make_shared<MultiplayerPauseLayoutLayer>(screenId, services);
                                       });
}

// The race is paused here, before the screen is on the stack, and also when there is no session.
// The session callbacks cannot be bound yet: during construction weak_from_this is still empty, so
// a callback made by InternalBind would do nothing for good. They are cleared here and bound on
// the insert event.
MultiplayerPauseLayoutLayer::MultiplayerPauseLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services)
{
    if (m_Services.m_GetMultiplayer)
        m_multiplayerFlow = m_Services.m_GetMultiplayer();
    if (!m_multiplayerFlow)
        QX_LOG(g_UIWarn) << "multiplayer pause: no two-player session; the screen only pauses the race\n";
    PauseGame(true);
    // Until the insertion, session events are only remembered.
    if (multiplayer::SessionHelper* session = InternalSessionHelper())
        session->ClearCallbacks();
}

MultiplayerPauseLayoutLayer::~MultiplayerPauseLayoutLayer()
{
    m_infoPanel.reset();
    m_multiplayerFlow.reset();
    m_radialMenu.reset();
}

// A plain pointer that owns nothing, null without a flow or a helper. It suits a single call; code
// that may end the session while using the helper needs a shared_ptr, as in SetupSessionHelper.
multiplayer::SessionHelper* MultiplayerPauseLayoutLayer::InternalSessionHelper() const
{
    return m_multiplayerFlow ? m_multiplayerFlow->m_SessionHelper.get() : nullptr;
}

// Wraps a method as a callback that does not keep the screen alive. The lock holds the screen for
// the length of the call, so the method may take it off the stack. The cast is valid because the
// weak pointer was taken from this same object.
boost::function<void()> MultiplayerPauseLayoutLayer::InternalBind(void (MultiplayerPauseLayoutLayer::*call)())
{
    const boost::weak_ptr<LayoutLayer> self = weak_from_this();
    return [self, call] {
        if (const boost::shared_ptr<LayoutLayer> screen = self.lock())
            (static_cast<MultiplayerPauseLayoutLayer*>(screen.get())->*call)();
    };
}

// Gives each dialog the next number, and the dialog closes once m_closedTokens has reached it.
// With m_dialogTokens at 4, the new dialog gets 5 and stays while the mark is 4; a close request
// sets the mark to 5 and 5 <= 5 closes it. Later dialogs get 6 and up, so an old request does not
// touch them.
DialogOptions::UpdateCallback MultiplayerPauseLayoutLayer::InternalUpdateCallback()
{
    const boost::weak_ptr<LayoutLayer> self = weak_from_this();
    const uint32_t token = ++m_dialogTokens;
    return [self, token](const qx::Timestep&) {
        const boost::shared_ptr<LayoutLayer> screen = self.lock();
        // A dialog left without its screen closes.
        return !screen || token <= static_cast<MultiplayerPauseLayoutLayer*>(screen.get())->m_closedTokens;
    };
}

// Asks in two ways. The flag is what OnUpdateDialog answers for the dialog now shown, and
// ReturnFromDialog clears it; the token mark outlasts that return.
void MultiplayerPauseLayoutLayer::InternalRequestClose()
{
    m_closeDialogRequested = true;
    // Also the dialog asked for that has not come up yet: a request made
    // before it shows is not lost as the screen returns from the one shown.
    m_closedTokens = m_dialogTokens;
}

// The race and the sounds ---------------------------------------------------------

void MultiplayerPauseLayoutLayer::InternalFade(const wchar_t* category, float volume) const
{
    if (m_Services.m_FadeSoundCategory)
        m_Services.m_FadeSoundCategory(category, volume);
}

// A missing service counts as no race layer, so the calls that depend on one are skipped.
bool MultiplayerPauseLayoutLayer::InternalHasRaceLayer() const
{
    return m_Services.m_HasRaceLayer && m_Services.m_HasRaceLayer();
}

// Not symmetrical: pausing also resets the driving input and fades both sound categories to 0,
// while unpausing only restarts the race. Whoever passes false must bring the volumes back, as
// OnRemovedTransition does.
void MultiplayerPauseLayoutLayer::PauseGame(bool pause)
{
    if (InternalHasRaceLayer() && m_Services.m_SetRacePaused)
        m_Services.m_SetRacePaused(pause);
    if (!pause)
        return;
    if (InternalHasRaceLayer() && m_Services.m_ResetDrivingInput)
        m_Services.m_ResetDrivingInput();
    InternalFade(kInGameCategory, 0.0f);
    InternalFade(kCinematicCategory, 0.0f);
}

// The session -----------------------------------------------------------------------

void MultiplayerPauseLayoutLayer::SetupSessionHelper()
{
    if (!m_multiplayerFlow || !m_multiplayerFlow->m_SessionHelper)
        return;
    // Held across the setters: a replayed failure may end the session.
    const boost::shared_ptr<multiplayer::SessionHelper> session = m_multiplayerFlow->m_SessionHelper;
    // A plain field, so setting it replays nothing, unlike the failure setters below. It goes
    // first, and the status callback is in place before a replayed failure can run.
    session->m_PeerStatusCallback = InternalBind(&MultiplayerPauseLayoutLayer::OnPeerStatusChanged);
    session->SetDisconnectedCallback(InternalBind(&MultiplayerPauseLayoutLayer::OnDisconnected));
    session->SetErrorCallback(InternalBind(&MultiplayerPauseLayoutLayer::OnMultiplayerError));
    session->SetPeerLostCallback(InternalBind(&MultiplayerPauseLayoutLayer::OnPeerLost));
}

// Called when the layer is inserted. A connected flow in Starting enters the start barrier once,
// one in Racing is told of the pause, and in other states nothing happens.
void MultiplayerPauseLayoutLayer::PauseMultiplayer()
{
    // Must come before the connection check: a failure remembered since the constructor is
    // reported here, and its handling can change the answer below.
    SetupSessionHelper();
    // A remembered failure may have quit the session meanwhile.
    const boost::shared_ptr<ZARNMultiplayer> flow = m_multiplayerFlow;
    if (!flow || !flow->IsConnected())
        return;
    if (flow->GetState() == multiplayer::ZARNState::Starting && !flow->m_StartReadyBegun) {
        // The start barrier: no menu, ready at once.
        SetCurrentScreenState(kScreenOff);
        // InternalBind does not fit here, as this callback takes the ready state; the weak hold
        // follows the same rule.
        const boost::weak_ptr<LayoutLayer> self = weak_from_this();
        flow->ReadyUp(
            [self](const multiplayer::ReadyState::ReadyState& state) {
                if (const boost::shared_ptr<LayoutLayer> screen = self.lock())
                    static_cast<MultiplayerPauseLayoutLayer*>(screen.get())->OnReadyStateChanged(state);
            },
            kProceedDelayMs);
        // If the ready callback has already asked for the waiting dialog during ReadyUp, it is
        // brought up now, as the screen itself has just been put to kScreenOff.
        if (GetPendingTransition() == kTransitionToDialog)
            ScreenTransition();
        // Set after ReadyUp, not before. A WaitingForPeer reported during that call still finds it
        // false, so its dialog gets no decline callback; set earlier, the first waiting could be
        // cancelled. It also keeps a second insertion from starting the barrier again.
        flow->m_StartReadyBegun = true;
    } else if (flow->GetState() == multiplayer::ZARNState::Racing) {
        // The flow hears of the pause at insertion, before the transition in has run;
        // OnFinishedTransitionIn tells it once more.
        flow->PauseMultiplayer();
    }
}

// Frame, draw and input -----------------------------------------------------------

void MultiplayerPauseLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    LayoutLayer::OnDraw(graphics);
    const int32_t state = GetCurrentScreenState();
    // Drawn after the base class, so the menu lies on top. The start barrier sets kScreenOff,
    // which keeps the menu hidden while the players wait.
    if (m_radialMenu && IsEnabled() && state != kScreenOff && state != kScreenClosed)
        m_radialMenu->Draw(graphics);
}

// Returns true for every event, whether or not the menu took it.
bool MultiplayerPauseLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    if (event.GetEventId() == qx::kLayerInsertEventId)
        PauseMultiplayer();
    // The menu gets input only when the screen is fully in, the menu is at rest and the pause
    // screen itself is showing, not the options or the help opened from it.
    if (GetCurrentScreenState() == kScreenActive && m_radialMenu && !m_radialMenu->IsAnimating() &&
        GetCurrentScreen() == kMultiplayerPauseScreen) {
        const boost::shared_ptr<RadialMenu> menu = m_radialMenu;
        // The menu sees each event first. A release it does not take, such as a tap beside its
        // items, counts as a tap on resume.
        if (!menu->OnEvent(event) && event.GetEventId() == qx::kPointerReleaseEventId)
            OnResumePressed();
    }
    return true;
}

bool MultiplayerPauseLayoutLayer::OnLayoutUpdate(const qx::Timestep& step)
{
    // Advances the clock agreement each frame. The local hold keeps the flow alive for the call
    // even if a callback run from it resets m_multiplayerFlow.
    if (const boost::shared_ptr<ZARNMultiplayer> flow = m_multiplayerFlow)
        flow->SynchroniseUpdate(step);
    return true;
}

bool MultiplayerPauseLayoutLayer::OnUpdateDialog()
{
    return m_closeDialogRequested;
}

// The flag is cleared before the base class goes on; left set, it would close the next dialog as
// soon as that one was shown.
void MultiplayerPauseLayoutLayer::ReturnFromDialog()
{
    m_closeDialogRequested = false;
    LayoutLayer::ReturnFromDialog();
}

void MultiplayerPauseLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    if (m_radialMenu)
        m_radialMenu->InitTransitionIn();
    // The options and help screens run in this same layer, so the title and the info panel are
    // touched only when the pause screen itself comes in.
    if (GetCurrentScreen() == kMultiplayerPauseScreen) {
        UpdateTitle(kTwoPlayerPauseTitle);
        InternalUpdateInfoPanel();
    }
}

void MultiplayerPauseLayoutLayer::OnFinishedTransitionIn()
{
    LayoutLayer::OnFinishedTransitionIn();
    // This is the flow's PauseMultiplayer, not this class's method of the same name, so the
    // session callbacks are not bound again here.
    if (m_multiplayerFlow)
        m_multiplayerFlow->PauseMultiplayer();
}

void MultiplayerPauseLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
    if (m_radialMenu)
        m_radialMenu->InitTransitionOut();
}

void MultiplayerPauseLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    LayoutLayer::UpdateCurrentScreen(step);
    if (!m_radialMenu)
        return;
    // The menu's action may take the screen down: the menu is held for the
    // call.
    const boost::shared_ptr<RadialMenu> menu = m_radialMenu;
    // Makes the play button glow in step with the menu. The alpha is the one left by the previous
    // update, because menu->Update has to come last: after it the screen may be on its way out.
    if (const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout())
        layout->SetColoredEntityAlpha(kTwoPlayerPlayButton, menu->GetGlowAlpha());
    menu->Update(step);
}

// The three pointer handlers are empty because the menu is fed from OnLayoutEvent; handling a
// release here as well would act on one tap twice.
void MultiplayerPauseLayoutLayer::OnPointerPress(const qx::Event&) {}

void MultiplayerPauseLayoutLayer::OnPointerMove(const qx::Event&) {}

void MultiplayerPauseLayoutLayer::OnPointerRelease(const qx::Event&) {}

// The boxes go by role, host and client, not by local and remote, so both devices fill them alike.
// Either pointer may be null, which InfoPanel::Update allows for.
void MultiplayerPauseLayoutLayer::InternalUpdateInfoPanel()
{
    if (!m_infoPanel || !m_multiplayerFlow)
        return;
    const multiplayer::ZARNSessionData& data = m_multiplayerFlow->m_SessionData;
    m_infoPanel->Update(data.GetHostOpponentData(), data.GetClientOpponentData());
}

// Buttons and the menu ----------------------------------------------------------------

void MultiplayerPauseLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (layout)
        AddButton(new LayoutButton(layout, kTwoPlayerResumeButton, [this] { return OnResumePressed(); }, kTwoPlayerBackSound, true));

    // The handlers hang on the same image regions that CreateRadialMenu puts into its items; the
    // items themselves carry just a picture, a text and a sound.
    if (const boost::shared_ptr<qx::layout::Layout> icons = PauseLayoutLayer::FindRadialButtonLayout()) {
        const auto add = [this, &icons](const wchar_t* icon, const LayoutButton::TapCallback& handler,
                                        const wchar_t* sound) {
            const boost::shared_ptr<qx::layout::ImageRegion> region = icons->GetImageRegion(icon);
            // A missing icon costs its own button only; the other two are still added.
            if (!region) {
                QX_LOG(g_UIWarn) << "multiplayer pause: UI_RADIAL_BUTTON has no " << qx::StringToStdString(icon)
                                 << "\n";
                return;
            }
            AddButton(new LayoutButton(region, handler, sound, true));
        };
        add(kTwoPlayerOptionsIcon, [this] { return OnOptionsPressed(); }, L"");
        add(kTwoPlayerHelpIcon, [this] { return OnHelpPressed(); }, L"");
        add(kTwoPlayerQuitIcon, [this] { return OnQuitPressed(); }, kTwoPlayerPopupSound);
    }

    // Without a session there is no menu. The colour follows the side the local player drives, cop
    // or racer, not whether this device is the host.
    if (m_multiplayerFlow) {
        if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
            CreateRadialMenu(m_multiplayerFlow->IsLocalPlayerCop() ? factory->GetCopUIEntityColour()
                                                                   : factory->GetRacerUIEntityColour());
    }

    // Fetched by screen id and not as the current layout, since the panel belongs to the pause
    // screen alone. A new InfoPanel replaces the former one each time the callbacks are set up.
    if (const boost::shared_ptr<qx::layout::Layout> pause = GetLayout(kMultiplayerPauseScreen)) {
        pause->SetEntityVisible(kInfoPanelEntity, true);
        m_infoPanel.reset(new InfoPanel(pause->GetSubLayout(kInfoPanelEntity)));
    }
}

void MultiplayerPauseLayoutLayer::CreateRadialMenu(qx::Color colour)
{
    const boost::shared_ptr<qx::layout::Layout> icons = PauseLayoutLayer::FindRadialButtonLayout();
    if (!icons) {
        QX_LOG(g_UIWarn) << "multiplayer pause: no layout UI_RADIAL_BUTTON; no menu\n";
        return;
    }
    // The order counts: options, quit, help. SetCurrentIndex below selects by kOptionsItem or
    // kHelpItem, so moving an item means changing those constants too.
    std::vector<RadialMenuItem> items;
    items.push_back(RadialMenuItem(icons->GetImageRegion(kTwoPlayerOptionsIcon), L"UI_OPTIONS", kTwoPlayerSelectSound));
    items.push_back(RadialMenuItem(icons->GetImageRegion(kTwoPlayerQuitIcon), L"UI_QUIT", kTwoPlayerSelectSound));
    items.push_back(RadialMenuItem(icons->GetImageRegion(kTwoPlayerHelpIcon), L"UI_HELP", kTwoPlayerSelectSound));
    boost::shared_ptr<qx::TexturePack> pack = GetCurrentTexturePack();
    m_radialMenu = boost::make_shared<RadialMenu>(kTwoPlayerMenuTitle, pack, items, colour);
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // Coming back from the help screen, the menu opens on help again; in other cases, and with no
    // factory, it opens on options.
    m_radialMenu->SetCurrentIndex(factory && factory->GetLastScreen() == kPauseAboutScreen ? kHelpItem : kOptionsItem);
}

// Animations ------------------------------------------------------------------------

void MultiplayerPauseLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    CreateFadeInPlace(*this, kMultiplayerPauseScreen, {kTwoPlayerPlayButton, kTwoPlayerPlayBack, kTwoPlayerVignette, kInfoPanelEntity});
}

void MultiplayerPauseLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const int32_t state = GetCurrentScreenState();
    InitializeCommonAnimations(true, static_cast<ScreenState>(state), 0.0f);
    // The panel is left out although CreateAnimations made a fade for it: it slides in from the
    // right and out again below, using the same fade flags.
    AnimateFadeInPlace(*this, {kTwoPlayerPlayButton, kTwoPlayerPlayBack, kTwoPlayerVignette}, 0.0f);
    if (const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout()) {
        const TransitionType slide = state == kScreenTransitioningIn    ? kSlideInFromRight
                                     : state == kScreenTransitioningOut ? kSlideOutToRight
                                                                        : kNoSlide;
        AnimateEntity(layout->GetEntity(kInfoPanelEntity), slide, GetFadeInPlaceFlags(state), 0.0f, 0.0f);
    }
}

// Resuming ----------------------------------------------------------------------------

bool MultiplayerPauseLayoutLayer::OnResumePressed()
{
    // False means the tap was not acted on. Unless the result has been exchanged, a resume needs a
    // live connection and a good link to each remote player, and even then the screen stays until
    // the clocks agree.
    const boost::shared_ptr<ZARNMultiplayer> flow = m_multiplayerFlow;
    // The race is decided: nothing to start together.
    if (flow && flow->m_ResultExchanged) {
        TransitionAndRemove();
        return true;
    }
    if (!flow || !flow->IsConnected())
        return false;
    // A remote player with no peer object is passed over; a single peer below kGood is enough to
    // refuse.
    for (const multiplayer::Opponent& remote : flow->m_SessionData.m_RemotePlayers)
        if (remote.peer && remote.peer->GetStatus().GetLevel() != ::multiplayer::data::Status::kGood)
            return false;
    const boost::weak_ptr<LayoutLayer> self = weak_from_this();
    flow->ReadyUp(
        [self](const multiplayer::ReadyState::ReadyState& state) {
            if (const boost::shared_ptr<LayoutLayer> screen = self.lock())
                static_cast<MultiplayerPauseLayoutLayer*>(screen.get())->OnReadyStateChanged(state);
        },
        kProceedDelayMs);
    return true;
}

// Steps the screen through the ready handshake, for the race start and for each resume. A value
// not listed is ignored.
void MultiplayerPauseLayoutLayer::OnReadyStateChanged(multiplayer::ReadyState::ReadyState state)
{
    const boost::shared_ptr<ZARNMultiplayer> flow = m_multiplayerFlow;
    switch (state) {
    case multiplayer::ReadyState::WaitingForPeer: {
        // The first waiting at the race start cannot be cancelled.
        m_readyCancellable =
            flow && (flow->GetState() == multiplayer::ZARNState::Racing || flow->m_StartReadyBegun);
        const boost::shared_ptr<DialogOptions> options = InternalDialog(InternalText(kWaitingText, true), true);
        options->updateCallback = InternalUpdateCallback();
        // With no decline callback the dialog has nothing to call on a cancel, so the waiting goes
        // on until the handshake moves or fails.
        if (m_readyCancellable) {
            const boost::weak_ptr<LayoutLayer> self = weak_from_this();
            options->declineCallback = [self] {
                if (const boost::shared_ptr<LayoutLayer> screen = self.lock())
                    static_cast<MultiplayerPauseLayoutLayer*>(screen.get())->OnReadyCancelled(false);
            };
        }
        TransitionToDialog(options);
        break;
    }
    case multiplayer::ReadyState::AllReady:
        // The dialog may still be up at this point; clearing the flag makes
        // OnReadyCancelled(false) return early, so a late cancel cannot stop a start that all have
        // agreed to.
        m_readyCancellable = false;
        break;
    case multiplayer::ReadyState::NotReady:
        InternalRequestClose();
        break;
    case multiplayer::ReadyState::Go:
        // The handshake is finished before the clock agreement begins. The flow is checked because
        // a quit resets m_multiplayerFlow.
        if (flow)
            flow->ReadyFinished();
        StartSynchronising();
        break;
    }
}

// Withdraws the ready and stops a clock agreement that may be running. With force set it does so
// even when the waiting is not cancellable.
void MultiplayerPauseLayoutLayer::OnReadyCancelled(bool force)
{
    const boost::shared_ptr<ZARNMultiplayer> flow = m_multiplayerFlow;
    if (!flow || (!force && !m_readyCancellable))
        return;
    flow->UnreadyUp();
    flow->SynchroniseStop();
}

// Goes by the last transition made. A dialog that has been asked for but is not up yet shows in
// GetPendingTransition instead.
bool MultiplayerPauseLayoutLayer::InternalDialogShown() const
{
    return GetLastTransition() == kTransitionToDialog;
}

void MultiplayerPauseLayoutLayer::StartSynchronising()
{
    // The close request must come before the new dialog takes its token. If the waiting dialog has
    // token 1, the mark becomes 1 and the synchronising dialog then gets 2, so the first closes
    // and the second stays. In the other order both would close.
    if (InternalDialogShown())
        InternalRequestClose();
    // The layers beneath go on: this screen's update drives the clocks.
    const boost::shared_ptr<DialogOptions> options = InternalDialog(InternalText(kSynchronisingText, false), false);
    options->updateCallback = InternalUpdateCallback();
    TransitionToDialog(options);
    const boost::shared_ptr<ZARNMultiplayer> flow = m_multiplayerFlow;
    if (!flow)
        return;
    // An empty callback makes the session remember a failed attempt instead of telling it at once;
    // EndSynchronising sets the callback again and so hears of it. This has to be done before
    // Synchronise starts.
    if (multiplayer::SessionHelper* session = InternalSessionHelper())
        session->SetSyncFailedCallback(multiplayer::SessionHelper::Callback());
    flow->Synchronise(InternalBind(&MultiplayerPauseLayoutLayer::EndSynchronising),
                      InternalBind(&MultiplayerPauseLayoutLayer::SyncFailed));
}

void MultiplayerPauseLayoutLayer::EndSynchronising()
{
    // A failed attempt of this series, remembered meanwhile, is told to
    // OnPeerLost now, before the removal below, which it leaves alone.
    if (multiplayer::SessionHelper* session = InternalSessionHelper())
        session->SetSyncFailedCallback(InternalBind(&MultiplayerPauseLayoutLayer::OnPeerLost));
    InternalRequestClose();
    // A synchronising dialog still to come up (the clocks agreed before the
    // waiting dialog had closed) is dropped: opened, it would take the
    // place of the removal asked for here.
    if (GetPendingTransition() == kTransitionToDialog)
        TransitionToDialog(boost::shared_ptr<DialogOptions>());
    // The removal is asked for last, so nothing above can replace it. The race itself starts again
    // in OnRemovedTransition.
    TransitionAndRemove();
}

// Closes the synchronising dialog and leaves the screen up with the race still paused, so the
// player can tap resume again.
void MultiplayerPauseLayoutLayer::SyncFailed()
{
    InternalRequestClose();
}

void MultiplayerPauseLayoutLayer::OnRemovedTransition()
{
    if (const boost::shared_ptr<ZARNMultiplayer> flow = m_multiplayerFlow) {
        // Events remembered during this pause are dropped, so they are not replayed to whoever
        // binds callbacks next.
        if (multiplayer::SessionHelper* session = InternalSessionHelper())
            session->ClearRemembered();
        // One removal serves two cases: out of the start barrier the flow moves on to Racing, and
        // after a pause in the race its state is left as it is.
        if (flow->GetState() == multiplayer::ZARNState::Starting)
            flow->SetState(multiplayer::ZARNState::Racing);
        else
            flow->SetSessionHelperToPause();
    }
    // A missing m_IsAutoAccelerate counts as manual control, so m_ManualControlSet is then called
    // if a race layer exists.
    if (!(m_Services.m_IsAutoAccelerate && m_Services.m_IsAutoAccelerate()) && InternalHasRaceLayer() &&
        m_Services.m_ManualControlSet)
        m_Services.m_ManualControlSet();
    PauseGame(false);
    // Undoes the two fades to 0 made on pausing, which PauseGame(false) leaves alone.
    InternalFade(kInGameCategory, kResumeInGameVolume);
    InternalFade(kCinematicCategory, kResumeCinematicVolume);
}

// Failures ------------------------------------------------------------------------------

void MultiplayerPauseLayoutLayer::InternalAbandonResume()
{
    // Calls off a resume at whatever step it has reached: ready given, clocks being agreed, or a
    // dialog showing. Shared by the lost peer and by the end of the session.
    if (const boost::shared_ptr<ZARNMultiplayer> flow = m_multiplayerFlow) {
        flow->UnreadyUp();
        flow->SynchroniseStop();
    }
    if (InternalDialogShown())
        InternalRequestClose();
}

// Also serves as the callback for a failed synchronisation. The session is not ended and no
// message is shown; the resume is dropped and the info panel shows the link's new state.
void MultiplayerPauseLayoutLayer::OnPeerLost()
{
    InternalAbandonResume();
    // A screen on its way out to resume the race stays.
    if (GetPendingTransition() == kTransitionAndRemove)
        TransitionToScreen(GetCurrentScreen());
    InternalUpdateInfoPanel();
}

void MultiplayerPauseLayoutLayer::OnPeerStatusChanged()
{
    InternalUpdateInfoPanel();
}

void MultiplayerPauseLayoutLayer::InternalShowSessionEnded(const qx::String& text)
{
    // Comes before the new dialog is made, so that the close request is meant for the old one. The
    // new dialog has no update callback, and so the token mark does not close it.
    InternalAbandonResume();
    const boost::shared_ptr<DialogOptions> options = InternalDialog(text, true);
    options->confirmCallback = InternalBind(&MultiplayerPauseLayoutLayer::OnQuitConfirmed);
    TransitionToDialog(options);
    // A failure replayed at insertion finds the screen still coming in. The screen is put to
    // kScreenOff and the dialog brought up at once, as PauseMultiplayer does for its waiting
    // dialog.
    if (GetCurrentScreenState() == kScreenTransitioningIn && GetPendingTransition() == kTransitionToDialog) {
        SetCurrentScreenState(kScreenOff);
        ScreenTransition();
    }
}

void MultiplayerPauseLayoutLayer::OnMultiplayerError()
{
    if (InternalHasRaceLayer() && m_Services.m_PostDisconnectTelemetry)
        m_Services.m_PostDisconnectTelemetry();
    InternalShowSessionEnded(InternalText(kErrorText, false));
}

void MultiplayerPauseLayoutLayer::OnDisconnected()
{
    // The flow's own message key wins when it has one; with no flow or an empty key the general
    // one is used. Either text gets the opponent's name.
    const qx::String key = m_multiplayerFlow && !m_multiplayerFlow->m_DisconnectMessageKey.empty()
                               ? m_multiplayerFlow->m_DisconnectMessageKey
                               : qx::String(ZARNMultiplayer::kDisconnectedKey);
    InternalShowSessionEnded(InternalText(key, true));
}

// Options, help and quitting ---------------------------------------------------------------

bool MultiplayerPauseLayoutLayer::OnOptionsPressed()
{
    if (m_multiplayerFlow)
        m_multiplayerFlow->SetSessionHelperToRecord();
    TransitionToScreen(kPauseOptionsScreen);
    return true;
}

bool MultiplayerPauseLayoutLayer::OnHelpPressed()
{
    if (m_multiplayerFlow)
        m_multiplayerFlow->SetSessionHelperToRecord();
    // CreateRadialMenu looks for this screen as the last one shown and then selects the help item.
    TransitionToScreen(kPauseAboutScreen);
    return true;
}

bool MultiplayerPauseLayoutLayer::OnQuitPressed()
{
    // Nothing is changed until the player confirms: the session runs on behind the prompt, which
    // is why declining has nothing to undo.
    const boost::shared_ptr<DialogOptions> options = InternalDialog(InternalText(kQuitPrompt, false), true);
    options->confirmCallback = InternalBind(&MultiplayerPauseLayoutLayer::OnQuitConfirmed);
    options->declineCallback = InternalBind(&MultiplayerPauseLayoutLayer::OnDismissDialog);
    TransitionToDialog(options);
    return true;
}

void MultiplayerPauseLayoutLayer::OnDismissDialog() {}

// Also confirms the dialogs for an error and a disconnection, so it must cope with a session that
// has already failed. From the reset on, m_multiplayerFlow is null, and methods called later have
// to check it.
void MultiplayerPauseLayoutLayer::OnQuitConfirmed()
{
    // Held for the call: leaving the stack may drop the last other holder.
    const boost::shared_ptr<LayoutLayer> keep = weak_from_this().lock();
    if (m_Services.m_ClearSpecialObjects)
        m_Services.m_ClearSpecialObjects();
    if (m_Services.m_ResetAchievements)
        m_Services.m_ResetAchievements();
    // The session ends with its last holder, which shuts the connection:
    // the other player sees a disconnection.
    m_multiplayerFlow.reset();
    // This screen's hold is released above and the service drops its own here; while either
    // remained, the session would live on.
    if (m_Services.m_DropMultiplayer)
        m_Services.m_DropMultiplayer();
    if (m_Services.m_LoadMenus)
        m_Services.m_LoadMenus(kReturnToMultiplayer);
    // Just the cinematic category is brought back; the in-game sounds stay at the 0 set on
    // pausing, as the race is being left.
    InternalFade(kCinematicCategory, kResumeCinematicVolume);
    TransitionToScreenState(kScreenClosed);
    // The race layer may be gone by now.
    if (InternalHasRaceLayer() && m_Services.m_PostQuitTelemetry)
        m_Services.m_PostQuitTelemetry();
}

// Texts and dialogs ---------------------------------------------------------------------------

qx::String MultiplayerPauseLayoutLayer::InternalText(const qx::String& id, bool withName) const
{
    // With no text manager the result starts out empty. The name goes into placeholder 0 of the
    // text, and is itself empty once the flow has been released.
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    qx::String text = texts ? texts->GetString(id) : qx::String();
    if (withName) {
        const qx::String name = m_multiplayerFlow ? m_multiplayerFlow->GetOpponentName() : qx::String();
        qx::internal::Replace(qx::FormatOptions::Default, text, 0, name);
    }
    return text;
}

// The holds flag says whether the layers beneath stop while the dialog is up. Synchronising passes
// false, since OnLayoutUpdate must go on running to advance the clocks; the other dialogs here
// pass true.
boost::shared_ptr<DialogOptions> MultiplayerPauseLayoutLayer::InternalDialog(const qx::String& text,
                                                                             bool holds) const
{
    return boost::make_shared<DialogOptions>(text, holds);
}

}  // namespace ui
}  // namespace zarn
