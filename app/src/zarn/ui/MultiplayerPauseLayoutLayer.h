#pragma once
// The pause screen of a two-player race (screen 42, layout "HUD_PAUSE"):
// it halts the local race and brings both players back into it together.
// A resume takes effect only once both players have asked for it (the
// session's ready exchange) and their race clocks have been synchronised
// again.
//
// It opens three ways: the HUD's pause button during a two-player race;
// the session itself at the race start (flow state Starting), where the
// screen is the start barrier (no menu, the player ready at once, the
// race starting as the screen leaves); and the session's failure callbacks
// during the race (a disconnection, a failed clock synchronisation, a lost
// peer, a session error). Inserted during the race, the screen fails the
// session's clock synchronisation, which reaches the other device and
// opens its pause screen too.
//
//     paused --resume--> "MULTI_WAITING" --both ready, 500 ms--> "MULTI_SYNCHRONISING"
//            --synchronised--> the screen leaves, the race resumes
//            --failed--> paused again
//     paused --options/help--> 48 / 50 (failures only remembered) --back--> new 42
//     paused --quit, yes--> the session ends, fade and loading, the menus (6)
//     lost peer: ready withdrawn, lights bad; error, disconnection: a
//     tap-to-continue dialog whose tap quits
//
// What the screen asks of the race and the game goes through Services, read
// when each is called (the application hands in its own when it registers
// the screen, ApplicationScreens.h); an empty service does nothing. The
// screen works without a session (no menu, no resume) and over no race.
// Callbacks the screen hands to the session and its dialogs do nothing
// once the screen is gone.
//
// Made by the screen factory (Register); game thread only.

#include <cstdint>
#include <memory>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "zarn/multiplayer/ReadyState.h"
#include "zarn/ui/LayoutLayer.h"

namespace qx {
namespace layout {
class Layout;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace multiplayer {
struct Opponent;
class SessionHelper;
class ZARNMultiplayer;
}  // namespace multiplayer
namespace ui {

class DialogOptions;
class LayoutLayerFactory;
class OpponentInfoBox;
class RadialMenu;

class MultiplayerPauseLayoutLayer : public LayoutLayer {
public:
    struct Services {
        // The application's two-player session (empty outside one), and
        // the application's reference to it dropped.
        boost::function<boost::shared_ptr<multiplayer::ZARNMultiplayer>()> m_GetMultiplayer;
        boost::function<void()> m_DropMultiplayer;
        // The race layer of the application (every race call below does
        // nothing without one).
        boost::function<bool()> m_HasRaceLayer;
        // RaceLayer::SetPaused.
        boost::function<void(bool)> m_SetRacePaused;
        // The race layer's driving input: forget the touches held
        // (DrivingPointerInputLayer::Reset), and re-post the throttle from
        // the touches held now (DeviceInputLayer::ManualControlSet).
        boost::function<void()> m_ResetDrivingInput;
        boost::function<void()> m_ManualControlSet;
        // The race's usage records: PostTelemetryEventQuit and
        // PostTelemetryEventDisconnect.
        boost::function<void()> m_PostQuitTelemetry;
        boost::function<void()> m_PostDisconnectTelemetry;
        // SoundManager::StartCategoryFade at fade speed 1.
        boost::function<void(const qx::String& category, float volume)> m_FadeSoundCategory;
        // The user option "AutoAccelerate".
        boost::function<bool()> m_IsAutoAccelerate;
        // The track's special objects cleared; every achievement reset.
        boost::function<void()> m_ClearSpecialObjects;
        boost::function<void()> m_ResetAchievements;
        // A main-menu loader task of the return target behind a loading
        // screen that clears the game's layers, pushed behind a fade.
        boost::function<void(int target)> m_LoadMenus;
    };

    // The two players' lines: the boxes of the sub-layout
    // "HUD_PAUSE_MULTIPLAYER", on a copy of its layout of their own.
    class InfoPanel {
    public:
        // Without a layout the panel has no boxes.
        explicit InfoPanel(const boost::shared_ptr<qx::layout::SubLayout>& subLayout);
        virtual ~InfoPanel();
        // Each box from its record; a missing record leaves its box alone.
        void Update(const multiplayer::Opponent* host, const multiplayer::Opponent* client);

        boost::shared_ptr<qx::layout::Layout> panelLayout;
        boost::shared_ptr<OpponentInfoBox> hostInfoBox;
        boost::shared_ptr<OpponentInfoBox> clientInfoBox;
    };

    static const wchar_t* const kInGameCategory;     // "sounds/in_game"
    static const wchar_t* const kCinematicCategory;  // "sounds/vo_cinematic"
    static constexpr float kResumeInGameVolume = 1.0f;
    static constexpr float kResumeCinematicVolume = 0.5f;
    // The proceed delay of both ready exchanges (ms).
    static constexpr int32_t kProceedDelayMs = 500;
    static const wchar_t* const kRadialButtonLayout;  // "UI_RADIAL_BUTTON"
    static const wchar_t* const kInfoPanelEntity;     // "HUD_PAUSE_MULTIPLAYER"
    // The radial menu's items, in order.
    enum MenuItem : int32_t {
        kOptionsItem = 0,
        kQuitItem = 1,
        kHelpItem = 2,
    };

    // Screen 42 on the factory, built with the services.
    static void Register(LayoutLayerFactory& factory, const Services& services);

    // Takes the application's session, pauses the race at once and clears
    // the session helper's callbacks (events until the insertion are only
    // remembered); without a session, with a log line, it pauses only.
    MultiplayerPauseLayoutLayer(int screenId, const Services& services);
    ~MultiplayerPauseLayoutLayer() override;

    using LayoutLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override;
    bool OnLayoutEvent(const qx::Event& event) override;
    bool OnLayoutUpdate(const qx::Timestep& step) override;
    void ReturnFromDialog() override;
    void OnTransitionIn() override;
    void OnFinishedTransitionIn() override;
    void OnTransitionOut() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;
    void OnRemovedTransition() override;

    void PauseGame(bool pause);
    void SetupSessionHelper();
    void PauseMultiplayer();
    void CreateRadialMenu(qx::Color colour);

    bool OnResumePressed();
    bool OnOptionsPressed();
    bool OnHelpPressed();
    bool OnQuitPressed();
    void OnQuitConfirmed();
    void OnDismissDialog();
    bool OnUpdateDialog();
    void OnReadyStateChanged(multiplayer::ReadyState::ReadyState state);
    void OnReadyCancelled(bool force);
    void StartSynchronising();
    void EndSynchronising();
    void SyncFailed();
    void OnPeerLost();
    void OnPeerStatusChanged();
    void OnMultiplayerError();
    void OnDisconnected();

    const boost::shared_ptr<RadialMenu>& GetRadialMenu() const { return m_radialMenu; }
    const boost::shared_ptr<multiplayer::ZARNMultiplayer>& GetMultiplayerFlow() const { return m_multiplayerFlow; }
    bool IsCloseDialogRequested() const { return m_closeDialogRequested; }
    bool IsReadyCancellable() const { return m_readyCancellable; }
    const InfoPanel* GetInfoPanel() const { return m_infoPanel.get(); }

private:
    // The session's helper, or null.
    multiplayer::SessionHelper* InternalSessionHelper() const;
    void InternalFade(const wchar_t* category, float volume) const;
    bool InternalHasRaceLayer() const;
    // A call of the screen's that does nothing once the screen is gone.
    boost::function<void()> InternalBind(void (MultiplayerPauseLayoutLayer::*call)());
    // The update callback of a new self-closing dialog, with a token of its
    // own: true once a close request came after the dialog was asked for
    // (or once the screen is gone).
    boost::function<bool(const qx::Timestep&)> InternalUpdateCallback();
    // Sets closeDialogRequested: every self-closing dialog asked for so far
    // closes, whether it shows yet or not.
    void InternalRequestClose();
    // The text of the id, "{0}" replaced by the other player's name when
    // asked.
    qx::String InternalText(const qx::String& id, bool withName) const;
    // A dialog over the screen with the text; holds the layers beneath.
    boost::shared_ptr<DialogOptions> InternalDialog(const qx::String& text, bool holds) const;
    // The ready state withdrawn and a synchronisation stopped; an open
    // dialog closed.
    void InternalAbandonResume();
    // The tap-to-continue dialog of a session that ended.
    void InternalShowSessionEnded(const qx::String& text);
    void InternalUpdateInfoPanel();
    // Whether a dialog is shown over the screen now.
    bool InternalDialogShown() const;

    boost::shared_ptr<RadialMenu> m_radialMenu;
    boost::shared_ptr<multiplayer::ZARNMultiplayer> m_multiplayerFlow;
    bool m_closeDialogRequested = false;
    bool m_readyCancellable = false;
    std::unique_ptr<InfoPanel> m_infoPanel;
    Services m_Services;
    // The tokens of the self-closing dialogs: the last handed out, and the
    // last a close request covers.
    uint32_t m_dialogTokens = 0;
    uint32_t m_closedTokens = 0;
};

}  // namespace ui
}  // namespace zarn
